#pragma once
// The part of a session that says what to read: which columns of the source take part (by number
// and by name), the first sample rows, the structure inferred from them, and the data reader.
// The reader is made by the subclass (CreateDataReader) on first use and owned here, as are the
// table structure and the column-subset reader handed to a conversion.
//
// Keys (written in this order, before those of the subclasses):
//   Columns              SelectedIndexes, each plus 1, joined by "|"; empty when none
//   SelectedColumnNames  SelectedColumnNames joined by "|"
//   MapColumns           "1" / "0"; default 0
// Reading splits at "|" after trimming the whole text and keeps empty pieces; an empty value means
// no selection. A "Columns" piece that is not an integer throws EConvertError
// "'<piece>' is not a valid integer value".

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "model/UDataConvertModel.h"
#include "reading/UDataReader.h"
#include "typing/UDateFormatDetector.h"

class TConvertFeedback;
class TTableStruct;

class TSourceOptions : public TDataConvertModel {
 public:
  static inline const QString SetType1To1 = QStringLiteral("SetType1To1");
  static inline const QString SetTypeNTo1 = QStringLiteral("SetTypeNTo1");
  static inline const QString SetTypeNToN = QStringLiteral("SetTypeNToN");
  static constexpr int SampleRowCount = 10;

  TSourceOptions();
  ~TSourceOptions() override;

  QString SetType = SetType1To1;     // set by a source set holding several files
  QString ItemName;                  // the data file's name without folder and extension
  QString SuggestedDestName;         // proposed destination name; ItemName unless the data item gives a better one
  bool MapColumns = false;           // the columns were chosen in the field mapping step
  QList<int> SelectedIndexes;        // 0-based source columns that take part, in destination order
  QStringList SelectedColumnNames;   // their names, same order
  QStringList OriginColumns;         // every column of the source, from the last Prepare
  // Names the session gives the source's columns when it selects none (the destination fields of
  // a session that maps by position). Not saved: the convert item sets them before every run.
  // With the selection, they are read by name from every record, also when the records that
  // name the columns lack them.
  QStringList NamedColumns;
  TSampleRows SampleRows;            // up to SampleRowCount first rows, from the last Prepare
  // The sample rows with the selected columns only, in the order of the selection (all columns
  // without a selection).
  TSampleRows SelectedSampleRows() const;

  int SelectedColumnCount() const { return static_cast<int>(SelectedIndexes.size()); }
  int OriginColumnCount() const { return static_cast<int>(OriginColumns.size()); }
  // The inferred structure of the source; owned, made on first use.
  TTableStruct* TableStruct() const;
  // The source's own reader; owned, made on first use by CreateDataReader.
  TDataReader* Reader() const;
  // The feedback of whoever loads and runs these options (not owned); none runs unattended.
  void SetFeedback(TConvertFeedback* feedback) { FFeedback = feedback; }
  TConvertFeedback* Feedback() const { return FFeedback; }

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  // Same class, same SelectedIndexes, SelectedColumnNames and MapColumns.
  bool IsSameAs(const TDataConvertModel& other) const override;
  // Reads OriginColumns and SampleRows afresh and clears TableStruct. Throws what configuring and
  // opening the reader throw ("Can not find file: ...", parse errors).
  void Prepare() override;
  // + CR LF + "Source:" + GetLocation.
  QString GetDescription() const override;

  // Right before a conversion: Prepare, ValidateSelection, all columns when none is selected,
  // ApplySelection, ConfigDataReader. Throws what Prepare throws.
  void PrepareConvert();

  virtual std::unique_ptr<TTableStruct> CreateTableStruct() const;
  // The reader a conversion reads: the source's reader when every column is selected in source
  // order, otherwise a column-subset reader over it (valid until the next call). Selected names
  // that the source no longer has, and numbers outside its columns, become always-empty columns.
  virtual TDataReader* DataReader();
  virtual std::unique_ptr<TDataReader> CreateDataReader() const = 0;
  virtual void ConfigDataReader() {}
  virtual void PrepareDataReader() { ConfigDataReader(); }
  // SelectedColumnNames become the field names of TableStruct.
  virtual void ApplySelection();
  // Empties SelectedIndexes when one lies beyond the last origin column.
  virtual void ValidateSelection();
  // After Prepare: why the source cannot be read as the options say although it opened (empty
  // when nothing is wrong).
  virtual QString ReadProblem() const { return QString(); }
  virtual bool SelectsByName() const { return true; }
  virtual void BeforePrepareConvert() {}
  // Position of the name in OriginColumns (letter case ignored), or -1.
  virtual int IndexOfColumn(const QString& name) const;
  virtual void DetectFieldTypes() { ApplySelection(); }
  virtual QString GetLocation() const = 0;
  virtual QString GetItemDisplayName() const = 0;
  virtual void SetSourceItem(const QString& item) = 0;
  // Command-line parameters; names are compared in lower case. Unknown names are ignored / empty.
  virtual void SetParameter(const QString& name, const QString& value);
  virtual QString GetParameter(const QString& name) const;

  // Column selection of the field mapping step.
  void ClearSelection();
  void AddSelectedColumn(int index, const QString& name);
  bool IsColumnSelected(int index) const { return SelectedIndexes.contains(index); }
  // Position of the column number in the selection, or -1.
  int SelectedPosition(int index) const { return static_cast<int>(SelectedIndexes.indexOf(index)); }
  void SelectAllColumns();
  // The selection is every column in source order: by name when names are known, else by number.
  bool SelectsAllColumnsInOrder() const;

 private:
  TConvertFeedback* FFeedback = nullptr;  // not owned
  mutable std::unique_ptr<TTableStruct> FTableStruct;
  mutable std::unique_ptr<TDataReader> FReader;
  TPartColumnDataReaderAdapter FColumnAdapter;
  QStringList FColumnMap;  // read by the column-subset reader on every call
};
