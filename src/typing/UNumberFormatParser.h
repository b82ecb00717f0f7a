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

// A number value with round brackets, split into the text the number parser reads and the sign
// the brackets give it. A whole value in brackets, a sign allowed before them, is a signed number:
// "(12.50)" is the accounting form of -12.50, and a sign written before or inside the brackets is
// the number's own ("-(12.50)" and "(-12.50)" are -12.50, "(+3)" is 3). Any other text with "(" is
// read from the part between the first "(" and the ")" after it, sign unchanged ("NumberLong(42)"
// gives 42, "12 (approx)" gives "approx"); a text without "(" is read whole.
struct TBracketedNumber {
  QString Text;         // the text the number parser reads
  bool Negate = false;  // the number is the negative of what Text converts to
};

// Throws EConvertError for a value signed both before and inside its brackets ("-(-12.50)"): a
// double negative is no accounting form, and reading it either way would guess the sign.
TBracketedNumber ReadBracketedNumber(const QString& value);

// The converted number text with a minus in front ("+5" gives "-5"). Throws EConvertError for a
// number that already carries a minus, which would make the value positive by accident.
QString NegateNumberText(const QString& number);
