#pragma once
// Rows read from the database: the current row's fields of a forward-only result (a query) or
// of a catalogue listing (metadata). Values are copied out of the driver as the row is fetched.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/UFieldTypes.h"

// One column of a result and its value in the current row.
class TField {
 public:
  QString Name;
  TFieldType DataType = ftUnknown;  // mapped from the ODBC type code
  int SqlType = 0;                  // the ODBC type code as the driver reports it
  qint64 Size = 0;                  // column size: characters, bytes or digits
  int Scale = 0;                    // decimal digits
  bool Nullable = true;
  // The value in the current row: QString for text, decimals and GUIDs, qint64 for integers,
  // double, bool, QDate, QTime, QDateTime, QByteArray for binary data; a null QVariant for NULL.
  QVariant Value;

  bool IsNull() const { return Value.isNull(); }
  // Texts as they are; integers and decimals in digits; dates "yyyy-MM-dd", times "hh:mm:ss",
  // timestamps "yyyy-MM-dd hh:mm:ss" (with ".zzz" when there are milliseconds); booleans "True"
  // or "False"; binary data byte for byte (Latin-1); NULL as empty text.
  QString AsString() const;
  // Numbers of any kind, booleans (1/0) and texts that read as numbers; 0 otherwise.
  qint64 AsLargeInt() const;
  int AsInteger() const { return static_cast<int>(AsLargeInt()); }
  double AsFloat() const;
  // Booleans; numbers other than 0; texts "true", "t", "yes", "y" (any case) or a non-zero integer.
  bool AsBoolean() const;
};

// A truth value held as text, the way catalogue listings and name=value lists hold them: "true",
// "t", "yes", "y" (any case) or a non-zero integer ("-1", "1") read as true; anything else false.
bool TextToBool(const QString& text);

class TUniDataSet {
 public:
  TUniDataSet() = default;
  TUniDataSet(const TUniDataSet&) = delete;
  TUniDataSet& operator=(const TUniDataSet&) = delete;
  virtual ~TUniDataSet();

  bool Active() const { return FActive; }
  // True when there is no current row (an empty result, or Next moved past the last row).
  bool Eof() const { return FEof; }
  // Moves to the next row. Throws EDatabaseError.
  virtual void Next() = 0;

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  const TField& Fields(int index) const { return FFields.at(index); }
  QStringList FieldNames() const;
  // The field of that name (letter case ignored), or nullptr.
  const TField* FindField(const QString& name) const;
  // Throws Exception "Field '<name>' not found".
  const TField& FieldByName(const QString& name) const;

 protected:
  std::vector<TField> FFields;
  bool FActive = false;
  bool FEof = true;
};
