#include "writing/UValueConverter.h"

#include <QStringList>
#include <charconv>
#include <cmath>

#include "catalogue/UDBHelper.h"
#include "platform/UException.h"
#include "platform/URegionalSettings.h"
#include "platform/UTextCodec.h"
#include "typing/UDateFormatParser.h"
#include "writing/USqlCreator.h"

namespace {

// Integer texts longer than this go to the server as text, so that it reads numbers beyond 32 bits
// without the client narrowing them.
constexpr int IntegerTextLength = 9;
// A double keeps 15 significant digits; longer decimals go as text, which the server converts
// exactly.
constexpr int DoubleDigits = 15;

bool IsIntegerType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

bool IsFloatType(TFieldType type) { return type == ftFloat || type == ftCurrency || type == ftBCD; }

bool IsNumberNull(const QString& trimmed) {
  return trimmed.isEmpty() || trimmed == QStringLiteral("-") || trimmed == QStringLiteral("--") ||
         trimmed.compare(QStringLiteral("N/A"), Qt::CaseInsensitive) == 0;
}

bool IsIntegerText(const QString& text) {
  qsizetype i = 0;
  if (!text.isEmpty() && (text.at(0) == u'-' || text.at(0) == u'+')) i = 1;
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i)
    if (text.at(i) < u'0' || text.at(i) > u'9') return false;
  return true;
}

qsizetype SignificantDigits(const QString& text) {
  qsizetype digits = 0;
  bool leading = true;
  for (const QChar ch : text) {
    if (ch.unicode() == u'e' || ch.unicode() == u'E') break;
    if (ch < u'0' || ch > u'9') continue;
    if (leading && ch == u'0') continue;
    leading = false;
    ++digits;
  }
  return digits;
}

// The number text of the database form ("1234.5") as a double. The form always carries a point,
// so it is read with a point first: read with a decimal comma alone, every decimal of a German or
// French user would fail.
double ReadFloat(const QString& number) {
  // Plain decimals, the form nearly every number comes in, without the locale machinery of
  // QString::toDouble; both round correctly, so they give the same double.
  if (number.size() <= 64) {
    char ascii[64];
    qsizetype length = 0;
    bool plain = !number.isEmpty();
    for (const QChar ch : number) {
      const char16_t unit = ch.unicode();
      if (!((unit >= u'0' && unit <= u'9') || unit == u'.' || (unit == u'-' && length == 0))) {
        plain = false;
        break;
      }
      ascii[length++] = char(unit);
    }
    double value = 0;
    if (plain) {
      const auto [end, error] = std::from_chars(ascii, ascii + length, value);
      if (error == std::errc() && end == ascii + length) return value;
    }
  }
  bool ok = false;
  double value = number.toDouble(&ok);
  if (ok && std::isfinite(value)) return value;
  if (TextToFloat(number, QStringLiteral("."), &value) ||
      TextToFloat(number, TRegionalSettings::Current().DecimalSeparator, &value))
    return value;
  throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(number));
}

TFieldValue NullValue() { return {}; }

}  // namespace

bool ReadBooleanValue(const QString& value) {
  const QString text = value.trimmed().toLower();
  static const QStringList yes = {QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("y"),
                                  QString::fromUtf8("是")};
  static const QStringList no = {QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("n"),
                                 QString::fromUtf8("否")};
  if (yes.contains(text)) return true;
  if (no.contains(text)) return false;
  bool ok = false;
  const qlonglong number = text.toLongLong(&ok);
  if (ok) return number != 0;
  throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(value));
}

TValueConverter::TValueConverter(TSqlCreator& builder, const TDBHelper* textHelper, bool datesAsTimestamps)
    : FBuilder(builder), FTextHelper(textHelper), FDatesAsTimestamps(datesAsTimestamps) {
  const QStringList& names = builder.FieldNames();
  FTypes.reserve(size_t(names.size()));
  for (const QString& name : names) FTypes.push_back(builder.FieldType(name));
}

TFieldValue TValueConverter::Convert(int fieldIndex, const QString& value) {
  Q_ASSERT(fieldIndex >= 0 && fieldIndex < FieldCount());
  const TFieldType type = FTypes[size_t(fieldIndex)];
  if (value == QStringLiteral("null") || value == QStringLiteral("(null)") ||
      FBuilder.IsNullIfValue(FBuilder.FieldNames().at(fieldIndex), value))
    return NullValue();
  if (IsTextLobFieldType(type) || type == ftVarBytes) return StorableText(value);
  if (IsLobFieldType(type)) {
    TFieldValue bytes;
    bytes.Kind = TValueKind::Bytes;
    bytes.Bytes = TTextCodec::EncodeAnsi(value);
    return bytes;
  }
  if (IsIntegerType(type) || IsFloatType(type) || type == ftLargeint) return ReadNumber(fieldIndex, type, value);
  if (type == ftBoolean) {
    if (value.isEmpty() || value.compare(QStringLiteral("N/A"), Qt::CaseInsensitive) == 0) return NullValue();
    TFieldValue truth;
    truth.Kind = TValueKind::Boolean;
    truth.Boolean = ReadBooleanValue(value);
    return truth;
  }
  if (IsDateTimeFieldType(type)) return ReadDate(fieldIndex, value);
  return StorableText(value);
}

TFieldValue TValueConverter::ReadNumber(int fieldIndex, TFieldType type, const QString& value) {
  const QString text = value.trimmed();
  if (IsNumberNull(text)) return NullValue();
  const QString number = FBuilder.ParseBracketedNumber(fieldIndex, text, QStringLiteral("DB")).trimmed();
  TFieldValue result;
  if (IsIntegerType(type)) {
    if (number.size() > IntegerTextLength) {
      if (!IsIntegerText(number)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
      result.Kind = TValueKind::Number;
      result.Text = number;
      return result;
    }
    bool ok = false;
    result.Integer = number.toInt(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
    result.Kind = TValueKind::Integer;
    return result;
  }
  if (type == ftLargeint) {
    // 64-bit keys (message and account ids) lose their last digits in a double.
    bool ok = false;
    result.Integer = number.toLongLong(&ok);
    if (ok) {
      result.Kind = TValueKind::Integer;
      return result;
    }
  }
  result.Float = ReadFloat(number);
  result.Text = number;
  double pointForm = 0;
  const bool exact = type == ftBCD && SignificantDigits(number) > DoubleDigits &&
                     TextToFloat(number, QStringLiteral("."), &pointForm);
  result.Kind = exact ? TValueKind::Number : TValueKind::Float;
  return result;
}

TFieldValue TValueConverter::ReadDate(int fieldIndex, const QString& value) {
  const QString text = value.trimmed();
  if (FDateLog) *FDateLog += FBuilder.FieldNames().at(fieldIndex) + QStringLiteral("=>\"") + text + QStringLiteral("\"    ");
  if (TSqlCreator::IsNullValue(text)) return NullValue();
  TFieldValue result;
  if (FDatesAsTimestamps) {
    result.Kind = TValueKind::Timestamp;
    result.Moment = FBuilder.ParseDateTime(fieldIndex, text);
  } else {
    result.Kind = TValueKind::Text;
    result.Text = FBuilder.FormatDateText(fieldIndex, text);
  }
  return result;
}

TFieldValue TValueConverter::StorableText(const QString& value) const {
  // A driver would store such a text altered (cut at a NUL, a surrogate turned into another
  // character) without a word.
  const QString problem = FTextHelper ? FTextHelper->TextValueProblem(value) : QString();
  if (!problem.isEmpty()) throw EConvertError(problem);
  TFieldValue text;
  text.Kind = TValueKind::Text;
  text.Text = value;
  return text;
}
