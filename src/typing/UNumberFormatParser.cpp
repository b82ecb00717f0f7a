/*
 * Detects the form a number text is written in and converts it to plain number text, either for
 * the database or in the regional form. DetectNumberFormat tests the forms in a fixed order, so a
 * value that fits several takes the first. ConvertNumber hands the value and its form to
 * ConvertByForm, then puts in the regional decimal separator and strips quotes. The decimal
 * separator read at construction is the only state the methods share. ReadBracketedNumber and
 * NegateNumberText handle accounting brackets apart from the parser.
 */
#include "typing/UNumberFormatParser.h"

#include <QRegularExpression>

#include "platform/UException.h"
#include "platform/URegionalSettings.h"
#include "platform/UStringUtils.h"

namespace {

bool IsBooleanWord(const QString& value) {
  static const QStringList words{QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("y"), QStringLiteral("n"),
                                 QStringLiteral("yes"),  QStringLiteral("no"),    QStringLiteral("是"), QStringLiteral("否")};
  // Trimmed and lower-cased first, so " YES" counts as a yes/no word.
  return words.contains(value.trimmed().toLower());
}

bool IsTrueWord(const QString& value) {
  // A yes/no word missing from this list converts to "0".
  static const QStringList words{QStringLiteral("true"), QStringLiteral("y"), QStringLiteral("yes"), QStringLiteral("是")};
  return words.contains(value.trimmed().toLower());
}

// 1E5 and 2.5E-3 are numbers in scientific notation, not hexadecimal codes: read as hexadecimal,
// 1E5 would silently become 485.
bool IsScientific(const QString& value) {
  static const QRegularExpression scientific(QStringLiteral("^[0-9]+(\\.[0-9]+)?E[+-]?[0-9]+$"));
  return scientific.match(value).hasMatch();
}

// Needs at least one letter A-F: "123" is no hex code, "ff" is none either (lower case), and "1E5"
// is rejected by IsScientific.
bool IsUpperHex(const QString& value) {
  if (value.isEmpty()) return false;
  bool hasLetter = false;
  for (const QChar ch : value) {
    const bool digit = ch >= u'0' && ch <= u'9';
    const bool letter = ch >= u'A' && ch <= u'F';
    if (!digit && !letter) return false;
    hasLetter = hasLetter || letter;
  }
  return hasLetter && !IsScientific(value);
}

QString WrappedValue(const QString& value, const QString& opening) {
  // "NumberInt(42)" gives "42)" after the opening, then "42" once the trailing ")" is removed.
  return RemoveTrailingChar(TextAfter(value, opening), u')');
}

}  // namespace

TNumberFormatParser::TNumberFormatParser() : FDecimalSeparator(TRegionalSettings::Current().DecimalSeparator) {}

bool TNumberFormatParser::IsNethedland(const QString& value) const {
  if (value.endsWith(u'-')) return true;
  const qsizetype comma = value.indexOf(u',');
  if (comma < 0) return false;
  const QStringView before = QStringView(value).left(comma);
  const QStringView after = QStringView(value).mid(comma + 1);
  // Exactly three digits after the comma is ambiguous: "0,123" is decimal, but "1,234" is decimal
  // only when the region's separator is a comma.
  if (after.size() == 3) return before == u"0" || FDecimalSeparator == u",";
  // A point after the comma makes the comma a thousands separator (1,234.5 is 1234.5), not a
  // decimal comma.
  return !after.contains(u',') && !after.contains(u'.');
}

TNumberFormat TNumberFormatParser::DetectNumberFormat(const QString& value) const {
  // Tested first, so "1,5" is a decimal comma even though it would also pass as a normal number.
  if (IsNethedland(value)) return nfNethedland;
  if (IsBooleanWord(value)) return nfBoolean;
  if (IsUpperHex(value)) return nfHex;
  const QString trimmed = value.trimmed();
  if (trimmed.startsWith(u'$') || trimmed.startsWith(QStringLiteral("US$"))) return nfDollar;
  if (trimmed.startsWith(QStringLiteral("NumberInt"))) return nfNumberInt;
  if (trimmed.startsWith(QStringLiteral("NumberLong"))) return nfNumberLong;
  return nfNormal;
}

QString TNumberFormatParser::ConvertByForm(const QString& value, TNumberFormat format, bool toDatabase) const {
  switch (format) {
    case nfNethedland: {
      // Reading back to a region that already uses a comma leaves the text as it is.
      if (!toDatabase && FDecimalSeparator == u",") return value;
      QString text = value;
      // The minus moves to the front and everything from the first minus on is dropped: "1.234,5-"
      // becomes "-1.234,5", then "-1234.5".
      if (text.endsWith(u'-')) text = u'-' + text.left(text.indexOf(u'-'));
      return text.remove(u'.').replace(u',', u'.');
    }
    case nfBoolean:
      return IsTrueWord(value) ? QStringLiteral("1") : QStringLiteral("0");
    case nfHex: {
      bool ok = false;
      // A value beyond 64 bits leaves ok false and raises the error below.
      const qlonglong number = value.toLongLong(&ok, 16);
      if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
      return QString::number(number);
    }
    case nfDollar: {
      // Thousands separators of a dollar amount would make the database reject the number.
      const QString amount = TextAfter(value, QStringLiteral("$"));
      return toDatabase ? QString(amount).remove(u',') : amount;
    }
    case nfNumberInt:
      return WrappedValue(value, QStringLiteral("NumberInt("));
    case nfNumberLong:
      return WrappedValue(value, QStringLiteral("NumberLong("));
    case nfUndefined:
    case nfNormal:
      break;
  }
  // "1,234.5" becomes "1234.5" for the database; for a comma region, "1234.5" becomes "1234,5".
  if (toDatabase || FDecimalSeparator != u",") return QString(value).remove(u',');
  return QString(value).replace(u'.', u',');
}

QString TNumberFormatParser::ConvertNumber(const QString& value, TNumberFormat format, const QString& target) const {
  const bool toDatabase = target == QStringLiteral("DB");
  QString text = ConvertByForm(value, format, toDatabase);
  // Runs after ConvertByForm, so any point it produced takes the regional separator.
  if (!toDatabase && !FDecimalSeparator.isEmpty() && FDecimalSeparator != u",") text.replace(u'.', FDecimalSeparator);
  text = RemoveQuotes(text, u'\'');
  text = RemoveQuotes(text, u'"');
  return text.trimmed();
}

TBracketedNumber ReadBracketedNumber(const QString& value) {
  const QString text = value.trimmed();
  const qsizetype open = text.indexOf(u'(');
  if (open < 0) return {text, false};
  const QString before = text.left(open).trimmed();
  const bool signBefore = before == u"-" || before == u"+";
  // Whole only when a single ")" closes the text and no second "(" follows: "-(12.50)" and
  // "(-12.50)" are whole, "(1)(2)" is not.
  const bool whole = (before.isEmpty() || signBefore) && text.endsWith(u')') && text.indexOf(u')') == text.size() - 1 &&
                     text.indexOf(u'(', open + 1) < 0;
  if (!whole) {
    const qsizetype close = text.indexOf(u')', open + 1);
    return {close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1), false};
  }
  const QString inside = text.mid(open + 1, text.size() - open - 2).trimmed();
  // "(-12.50)" keeps its minus in Text and is not negated again; "(12.50)" is negated.
  const bool signInside = inside.startsWith(u'-') || inside.startsWith(u'+');
  if (signBefore && signInside)
    throw EConvertError(QStringLiteral("'%1' carries a sign both before and inside its brackets").arg(value));
  if (signBefore) return {inside, before == u"-"};
  return {inside, !signInside};
}

QString NegateNumberText(const QString& number) {
  if (number.startsWith(u'-'))
    throw EConvertError(QStringLiteral("'%1' is negative inside brackets that make it negative: a double negative is no "
                                       "accounting form")
                            .arg(number));
  // A leading "+" is dropped before the minus goes on, so "+5" gives "-5" and not "-+5".
  return u'-' + (number.startsWith(u'+') ? number.mid(1) : number);
}
