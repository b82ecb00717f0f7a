#pragma once
// The one conversion of a field value on its way into a table. Readers hand every value over as
// text; the column's field type decides whether the text stands for NULL and which typed value it
// is. The write executors bind the result to their statements and the SQL script writer puts it
// into its statements as a literal (TSqlCreator::FillValue), so a value is stored alike whether it
// is loaded or run from a script, and a value a load refuses is refused by the script for the same
// reason.
//
// By the field type of the column (TSqlCreator::FieldType; ftUnknown counts as text):
// - every type: "null" and "(null)" (exactly as written) and the column's NULLIF value (letter
//   case ignored) are NULL;
// - text large objects and ftVarBytes: the text as it is; other binary large objects: the text's
//   bytes in the system's ANSI code page;
// - integers (ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint) and floats (ftFloat,
//   ftCurrency, ftBCD): trimmed; empty, "-", "--" and "N/A" (any case) are NULL; any other text is
//   read by the builder's number parser (TSqlCreator::ParseBracketedNumber, so "1.234,5", "12,5-"
//   and "(12.50)" read) and must then be a number of the column's kind;
// - ftBoolean: empty and "N/A" (any case) are NULL; any other text is read by ReadBooleanValue;
// - dates and times: trimmed; the texts of TSqlCreator::IsNullValue are NULL; any other text is
//   read by the builder's date parser with the field's format, into the date text the database
//   reads or, with datesAsTimestamps, into its timestamp;
// - every other type: the text as it is.
// A text the kind's text columns cannot hold exactly (a NUL character in PostgreSQL, an unpaired
// surrogate in a UTF-8 database; TDBHelper::TextValueProblem) is refused rather than stored altered.

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/UFieldTypes.h"
#include "platform/UTimestamp.h"

class TDBHelper;
class TSqlCreator;

enum class TValueKind : quint8 {
  Null,
  Integer,    // Integer
  Float,      // Float; Text: the number text it was read from, in the database's form ("1234.5")
  Number,     // Text: a number the client's types would not carry exactly, for the server to read:
              // an integer of more than 9 characters, a decimal of more than 15 significant digits
  Boolean,    // Boolean
  Timestamp,  // Moment
  Text,       // Text: the value itself, or for a date column the date text the database reads
  Bytes       // Bytes
};

struct TFieldValue {
  TValueKind Kind = TValueKind::Null;
  qint64 Integer = 0;
  double Float = 0;
  bool Boolean = false;
  QString Text;
  TTimestamp Moment;
  QByteArray Bytes;
};

class TValueConverter {
 public:
  // Borrows the builder, which has run PrepareFields and outlives the converter (its number and
  // date formats are the fields' formats of the run), and the helper whose TextValueProblem
  // refuses texts (null: every text is taken as it is). The field types are read now, once.
  TValueConverter(TSqlCreator& builder, const TDBHelper* textHelper, bool datesAsTimestamps);

  // The type of the builder's field at index, as it was when the converter was made.
  TFieldType FieldType(int fieldIndex) const { return FTypes.at(size_t(fieldIndex)); }
  int FieldCount() const { return int(FTypes.size()); }

  // From now on every date value that is read (not NULL by a null text) is appended to log as
  // field name + "=>" + the trimmed value in double quotes + four blanks; null: none is.
  void SetDateLog(QString* log) { FDateLog = log; }

  // The value of the builder's field at index. Throws EConvertError with the reason ("'x' is not
  // a valid integer value", the text problem, ...) and the errors of the date parser.
  TFieldValue Convert(int fieldIndex, const QString& value);

 private:
  TFieldValue ReadNumber(int fieldIndex, TFieldType type, const QString& value);
  TFieldValue ReadDate(int fieldIndex, const QString& value);
  // The value as a text, refused when the kind's text columns cannot hold it exactly.
  TFieldValue StorableText(const QString& value) const;

  TSqlCreator& FBuilder;
  const TDBHelper* FTextHelper;  // not owned; may be null
  bool FDatesAsTimestamps;
  std::vector<TFieldType> FTypes;  // one per field of the builder
  QString* FDateLog = nullptr;     // not owned
};

// A truth value of a record: "true", "yes", "y", "是" / "false", "no", "n", "否" (any case,
// blanks around ignored) or an integer (0 is false). Throws EConvertError naming the value for
// any other text, so a value nobody can read is never stored as false.
bool ReadBooleanValue(const QString& value);
