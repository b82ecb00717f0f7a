#pragma once
// Number texts in the forms JSON exports carry (decimal commas, a trailing minus, yes/no words,
// hexadecimal codes, dollar amounts, NumberInt(...) / NumberLong(...)) and their conversion to plain
// number text. The SQL statement builder detects the form of a column once, from its first value,
// and converts every value of the column with it.

#include <QString>

enum TNumberFormat : quint8 {
  nfUndefined,   // not detected yet
  nfNethedland,  // decimal comma, or a trailing minus
  nfBoolean,     // a yes/no word
  nfHex,         // upper-case hexadecimal digits
  nfDollar,      // a dollar amount
  nfNumberInt,   // NumberInt(...)
  nfNumberLong,  // NumberLong(...)
  nfNormal       // anything else
};

class TNumberFormatParser {
 public:
  // Reads the decimal separator of the regional settings once, now.
  TNumberFormatParser();

  // Never nfUndefined.
  TNumberFormat DetectNumberFormat(const QString& value) const;
  // target "DB": the text the database reads; any other target (the statement builder passes
  // "SQL"): the regional form. A value that does not fit the form is converted by the form's rules
  // anyway. Throws EConvertError for an nfHex value that is no 64-bit hexadecimal number.
  QString ConvertNumber(const QString& value, TNumberFormat format, const QString& target) const;

  const QString& DecimalSeparator() const { return FDecimalSeparator; }

 private:
  bool IsNethedland(const QString& value) const;
  QString ConvertByForm(const QString& value, TNumberFormat format, bool toDatabase) const;

  QString FDecimalSeparator;
};
