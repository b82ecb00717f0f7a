#pragma once
// The row source contract and the filter readers that wrap another reader.
//
// Readers are pull-based and forward-only: Open; then ColumnCount, ColumnName, RowCount may be
// asked; GotoIndex(1) positions on the first record; then HasNext, FilteredValue / ColumnValue for
// each column, Next, until HasNext is false; Close. Record numbers are 1-based, column indexes
// 0-based, and every value is text. FilteredValue is what a writer receives, ColumnValue what
// diagnostics and the bad-rows file show.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/UObject.h"
#include "platform/UChildRows.h"

// Enough of one record to file it in the bad-rows file after the reader has moved on.
struct TRecordCopy {
  QString Text;                  // the record's source text, when the reader took it at once
  const void* Source = nullptr;  // what the reader makes the text from on demand (its own business)
  QStringList Values;            // ColumnValue of every column, from readers without source texts
};

class TDataReader : public TObject {
 public:
  // The 1-based number of the current record.
  virtual int RecordIndex() const { return FRecordCounter; }
  // " Row " + RecordIndex (note the leading blank); used to place a record in messages.
  virtual QString PositionText() const;
  virtual bool HasFieldNames() const { return FHasFieldNames; }
  // "DataReader class <class>" CR LF " Desc: " + Description.
  virtual QString DebugInfo() const;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void OpenForRead() { Open(); }
  // Opens so that at least the first count records can be read.
  virtual void OpenFirst(int count) {
    Q_UNUSED(count);
    Open();
  }
  virtual void GotoIndex(int recordNo) = 0;
  virtual bool HasNext() const = 0;
  virtual void Next() = 0;
  virtual QString ColumnName(int index) const = 0;
  virtual QString ColumnValue(int index) const = 0;
  virtual QString FilteredValue(int index) const { return ColumnValue(index); }
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  virtual bool IsRowCountUnknown() const { return false; }
  // One line naming the source, such as "From File: " + path.
  virtual QString Description() const = 0;
  // Full path of the bad-rows file of this source.
  virtual QString BadFileName() const = 0;

  // Throws why the current record cannot be read (a record that does not parse, say); the
  // conversion counts it as a failed record and goes on with the next.
  virtual void CheckRecord() const {}
  // Whether records have a source text of their own (a JSON record's text); the bad-rows file then
  // holds those texts, exactly as the source had them, instead of the column values.
  virtual bool HasRecordText() const { return false; }
  // The current record, kept for the bad-rows file: here the column values.
  virtual TRecordCopy CopyRecord() const;
  // The source text of a copied record of this reader (valid while the reader stays open).
  virtual QString RecordText(const TRecordCopy& copy) const { return copy.Text; }

  // The child tables of the records, after Open; none here.
  virtual QList<TChildTable> ChildTables() const { return {}; }
  // The current record's rows of each child table, a value per column as FilteredValue gives them.
  // A record whose rows cannot be made fails CheckRecord.
  virtual TChildRows ChildRows() const { return {}; }

 protected:
  bool FHasFieldNames = false;
  int FRecordCounter = 0;
};

// Forwards everything to the inner reader, which it neither owns nor opens by itself: its own
// Open opens the inner reader. The inner reader must outlive the filter.
class TFilterDataReader : public TDataReader {
 public:
  explicit TFilterDataReader(TDataReader* innerReader) : FInnerReader(innerReader) {}
  TDataReader* InnerReader() const { return FInnerReader; }

  int RecordIndex() const override { return FInnerReader->RecordIndex(); }
  QString PositionText() const override { return FInnerReader->PositionText(); }
  bool HasFieldNames() const override { return FInnerReader->HasFieldNames(); }
  // "FilterDataReader class <class>" CR LF " " + the inner reader's DebugInfo.
  QString DebugInfo() const override;
  void Open() override { FInnerReader->Open(); }
  void Close() override { FInnerReader->Close(); }
  void GotoIndex(int recordNo) override { FInnerReader->GotoIndex(recordNo); }
  bool HasNext() const override { return FInnerReader->HasNext(); }
  void Next() override { FInnerReader->Next(); }
  QString ColumnName(int index) const override { return FInnerReader->ColumnName(index); }
  QString ColumnValue(int index) const override { return FInnerReader->ColumnValue(index); }
  QString FilteredValue(int index) const override { return FInnerReader->FilteredValue(index); }
  int RowCount() const override { return FInnerReader->RowCount(); }
  int ColumnCount() const override { return FInnerReader->ColumnCount(); }
  QString Description() const override { return FInnerReader->Description(); }
  QString BadFileName() const override { return FInnerReader->BadFileName(); }
  void CheckRecord() const override { FInnerReader->CheckRecord(); }
  bool HasRecordText() const override { return FInnerReader->HasRecordText(); }
  // The inner reader's copy; without source texts, the values of this reader's own columns.
  TRecordCopy CopyRecord() const override;
  QString RecordText(const TRecordCopy& copy) const override { return FInnerReader->RecordText(copy); }
  QList<TChildTable> ChildTables() const override { return FInnerReader->ChildTables(); }
  TChildRows ChildRows() const override { return FInnerReader->ChildRows(); }

 private:
  TDataReader* FInnerReader;  // not owned
};

// Shows a chosen list of the inner reader's columns. Entry k of the column map is the decimal
// index of the inner column shown as column k, or -1 for a column without source (always empty).
// The map belongs to the caller and is read on every call; an entry that is not an integer
// throws EConvertError from the column access.
class TPartColumnDataReader : public TFilterDataReader {
 public:
  TPartColumnDataReader(TDataReader* innerReader, const QStringList* columnMap)
      : TFilterDataReader(innerReader), FColumnMap(columnMap) {}

  int ColumnCount() const override { return static_cast<int>(FColumnMap->size()); }
  QString ColumnName(int index) const override;
  QString ColumnValue(int index) const override;
  QString FilteredValue(int index) const override;

 private:
  // The inner column of column index, or -1.
  int InnerIndex(int index) const;

  const QStringList* FColumnMap;  // not owned
};

// Holds the one column-subset reader of a source; making a new one frees the previous one.
class TPartColumnDataReaderAdapter {
 public:
  // The returned reader stays valid until the next call or the adapter's end.
  TPartColumnDataReader* CreateReader(TDataReader* innerReader, const QStringList* columnMap);

 private:
  std::unique_ptr<TPartColumnDataReader> FReader;
};

// A window of the inner reader's records: inner record firstRecordNo is shown as record 1, and at
// most maxCount records are shown. HasNext is the inner reader's: the conversion loop stops once
// RecordIndex exceeds RowCount. PositionText stays the inner reader's, so messages name the record
// number in the whole source.
class TPartRowDataReader : public TFilterDataReader {
 public:
  TPartRowDataReader(TDataReader* innerReader, int firstRecordNo, int maxCount)
      : TFilterDataReader(innerReader), FFirstRecordNo(firstRecordNo), FMaxCount(maxCount) {}

  int RecordIndex() const override { return InnerReader()->RecordIndex() - (FFirstRecordNo - 1); }
  void GotoIndex(int recordNo) override { InnerReader()->GotoIndex(recordNo + FFirstRecordNo - 1); }
  int RowCount() const override;

 private:
  int FFirstRecordNo;
  int FMaxCount;
};
