#pragma once
// The destination side of a convert item: the destination field list (for each written column its
// field name, its date or number format and its NULLIF value), the writer chosen for the run and
// the matcher that tells date fields apart. TTableDestOptions is the one kind this system has.
//
// The field list is positional: destination field i receives the reader's column i. Names may
// repeat in FieldNames; Formats and NullIfs are keyed by name (letter case ignored), so repeated
// names share one format and one NULLIF value.

#include <QString>
#include <QStringList>

#include "model/UDataConvertModel.h"
#include "platform/UNameValueList.h"

class TDataWriter;
class TDateFormatMatcher;
class TSourceOptions;

// One destination field. Table maps always store IsKey as false.
struct TDestItemInfo {
  QString FieldName;
  QString Format;  // a date or number format, "auto detect", or empty
  QString NullIf;  // a value that is written as null; empty for none
  bool IsKey = false;
};

class TDestOptions : public TDataConvertModel {
 public:
  static inline const QString AutoDetectFormat = QStringLiteral("auto detect");

  QStringList FieldNames;  // destination fields in write order; duplicates allowed
  TNameValueList Formats;  // field name = format, only for fields that have one
  TNameValueList NullIfs;  // field name = NULLIF value, only non-empty ones
  QStringList KeyFields;   // fields marked as key

  // Set by a multi-item (N To 1) run before each item and read by the conversion loop: the shared
  // writer sees one run, emptied and begun with the first item and finished with the last. A
  // single-item run never sets them.
  bool MultiItem = false;
  bool FirstItem = false;
  bool LastItem = false;

  // The writer chosen by the last SelectWriter (owned by the subclass); null before.
  TDataWriter* DataWriter() const { return FDataWriter; }
  // Owned by the subclass; null when the subclass has none.
  TDateFormatMatcher* DateFormatMatcher() const { return FDateFormatMatcher; }

  // Appends the name; sets Format and NullIf when not empty; adds the name to KeyFields when IsKey.
  void AddDestItem(const TDestItemInfo& item);
  // As AddDestItem, but Format is kept only for a named field that the matcher calls a date field.
  void AddDestItemWithDetect(const TDestItemInfo& item);
  // The values of field i; empty text when none is stored or i is out of range.
  QString GetFieldName(int i) const;
  QString GetFormat(int i) const;
  QString GetNullIf(int i) const;
  // KeyFields holds the name of field i (letter case ignored).
  bool IsKey(int i) const;
  void ClearFields();
  int FieldCount() const { return static_cast<int>(FieldNames.size()); }

  // Before a run: Prepare, then SelectWriter; afterwards DataWriter is the writer of the run.
  // Throws what they throw.
  void PrepareConvert();

  virtual void CreateWriters() = 0;
  virtual void FreeWriters() = 0;
  // Chooses DataWriter for the run and hands it what it writes to.
  virtual void SelectWriter() = 0;
  // False when the destination is to receive no records at all.
  virtual bool NeedConvert() const = 0;
  // Where the records go, for the log and the summary ("DB: host:1433:sales, Table: dbo.orders").
  virtual QString GetLocation() const = 0;
  virtual QString GetItemName() const = 0;
  // One field per destination column with the format "auto detect" on its date fields.
  virtual void AddAllFieldsAutoDetect() = 0;
  // Before a run, once the source is prepared: makes the destination when it is to be made from
  // the source's structure (nothing here). Throws what making it throws.
  virtual void EnsureDestination(const TSourceOptions& source) { Q_UNUSED(source); }

 protected:
  TDataWriter* FDataWriter = nullptr;                // not owned
  TDateFormatMatcher* FDateFormatMatcher = nullptr;  // not owned here; the subclass owns it
};
