#include "typing/UDateFormatParser.h"

#include <algorithm>
#include <cmath>

#include "platform/UException.h"

namespace {

const QString EnglishMonths[12] = {
    QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
    QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
    QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};

// Token pattern -> token name: the pieces the table patterns are written from.
const char16_t* const TokenText[][2] = {
    {uR"re((\d{4}))re", u"YEAR_4_REG"},
    {uR"re((\d{2}))re", u"YEAR_2_REG"},
    {uR"re((1[0-2]|0?[0-9]))re", u"MONTH_D_REG"},
    {uR"re((1[0-2]|0[0-9]))re", u"MONTH_D_2_REG"},
    {uR"re(([^\d\s\-\\]*))re", u"MONTH_W_REG"},
    {uR"re(([1|2][0-9]|3[0-1]|0?[0-9]))re", u"DAY_REG"},
    {uR"re(([1|2][0-9]|3[0-1]|0[0-9]))re", u"DAY_2_REG"},
    {uR"re((2[0-4]|1[0-9]|0?[0-9]))re", u"HOUR_REG"},
    {uR"re(([0-5]?[0-9]))re", u"MINUTE_REG"},
    {uR"re((0?[0-9]|[1-5][0-9]))re", u"SECOND_REG"},
    {uR"re((\d{3}))re", u"F3_REG"},
    {uR"re((\d{6}))re", u"F6_REG"},
    {uR"re((\d{7}))re", u"F7_REG"},
    {uR"re((\d{9}))re", u"F9_REG"},
};

// Excel counts days from 1899-12-30, so that its serial 1 is 1899-12-31.
const QDate ExcelEpoch(1899, 12, 30);
constexpr qint64 MSecsPerDay = 86400000;
// The serial numbers of 0001-01-01 and of the day after 9999-12-31.
constexpr double FirstSerial = -693593.0;
constexpr double EndSerial = 2958466.0;

QString ReplaceFirst(const QString& text, const QString& from, const QString& to) {
  if (from.isEmpty()) return text;
  const qsizetype at = text.indexOf(from);
  if (at < 0) return text;
  return QString(text).replace(at, from.size(), to);
}

TTimestamp DefaultTimestamp() { return TTimestamp(QDate(1900, 1, 1), QTime(0, 0)); }

bool IsExcelFormat(const QString& format) {
  return format.compare(TDateFormatDetector::ExcelDateTime, Qt::CaseInsensitive) == 0 ||
         format.compare(TDateFormatDetector::ExcelDate, Qt::CaseInsensitive) == 0 ||
         format.compare(TDateFormatDetector::ExcelTime, Qt::CaseInsensitive) == 0;
}

// The serial number of an Excel form. The detector only names Excel forms for numbers written with
// a point, so a point is always accepted: read with a decimal comma alone, 44000.5 would count as
// 0 and every date-time of a German or French user would reach the database as the time 00:00:00.
double ExcelSerial(const QString& value, bool* readable, bool* hasFraction) {
  double serial = 0;
  const QString& regional = TRegionalSettings::Current().DecimalSeparator;
  *readable = TextToFloat(value, QStringLiteral("."), &serial);
  *hasFraction = value.contains(u'.');
  if (!*readable && TextToFloat(value, regional, &serial)) {
    *readable = true;
    *hasFraction = value.contains(regional);
  }
  return *readable ? serial : 0;
}

void CheckSerial(const QString& value, double serial) {
  if (serial < FirstSerial || serial >= EndSerial)
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value));
}

QDateTime DateTimeOfSerial(double serial) {
  const double days = std::trunc(serial);
  // A negative serial still counts its time of day forwards from midnight.
  qint64 msecs = std::llround(std::fabs(serial - days) * MSecsPerDay);
  qint64 wholeDays = qint64(days);
  if (msecs >= MSecsPerDay) {
    msecs -= MSecsPerDay;
    wholeDays += 1;
  }
  return QDateTime(ExcelEpoch.addDays(wholeDays), QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::UTC);
}

QString ExcelText(const QString& value) {
  bool readable = false;
  bool hasFraction = false;
  const double serial = ExcelSerial(value, &readable, &hasFraction);
  CheckSerial(value, serial);
  const QDateTime moment = DateTimeOfSerial(serial);
  if (serial < 1) return moment.time().toString(QStringLiteral("HH:mm:ss"));
  return moment.toString(hasFraction ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
}

int ReadInt(QStringView text, int fallback) {
  bool ok = false;
  const int number = text.toInt(&ok);
  return ok ? number : fallback;
}

// Fractions count by place value: ".5" is 500000 microseconds. Digits past the sixth are rounded
// half up, as PostgreSQL and SQL Server round what they read, so a value loads alike whoever reads
// it; ".9999995" rounds up to the next second, which *carry says.
int Microseconds(QStringView digits, bool* carry) {
  int micro = 0;
  for (qsizetype i = 0; i < TTimestamp::FractionDigits; ++i) {
    const QChar digit = i < digits.size() ? digits.at(i) : QChar(u'0');
    micro = micro * 10 + (digit.isDigit() ? digit.digitValue() : 0);
  }
  if (digits.size() > TTimestamp::FractionDigits && digits.at(TTimestamp::FractionDigits) >= u'5') ++micro;
  *carry = micro == 1000000;
  return *carry ? 0 : micro;
}

bool IsDigitsGroup(const QString& group) {
  static const QString one = QStringLiteral("(\\d)");
  if (group == one) return true;
  return group.startsWith(QStringLiteral("(\\d{")) && group.endsWith(QStringLiteral("})"));
}

// The capture groups of a pattern as written: every "(" ... ")" that holds no further "(".
QStringList PatternGroups(const QString& pattern) {
  QStringList groups;
  qsizetype open = -1;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar ch = pattern.at(i);
    if (ch == u'\\') {
      ++i;
    } else if (ch == u'(') {
      open = i;
    } else if (ch == u')' && open >= 0) {
      groups.append(pattern.mid(open, i - open + 1));
      open = -1;
    }
  }
  return groups;
}

}  // namespace

bool TextToFloat(const QString& text, const QString& separator, double* value) {
  const QString trimmed = text.trimmed();
  const qsizetype size = trimmed.size();
  qsizetype i = 0;
  QString plain;
  const auto takeDigits = [&] {
    qsizetype count = 0;
    for (; i < size && trimmed.at(i).isDigit() && trimmed.at(i).unicode() < 128; ++i, ++count) plain += trimmed.at(i);
    return count;
  };
  if (i < size && (trimmed.at(i) == u'+' || trimmed.at(i) == u'-')) plain += trimmed.at(i++);
  qsizetype digits = takeDigits();
  if (!separator.isEmpty() && QStringView(trimmed).mid(i).startsWith(separator)) {
    plain += u'.';
    i += separator.size();
    digits += takeDigits();
  }
  if (digits == 0) return false;
  if (i < size && (trimmed.at(i) == u'e' || trimmed.at(i) == u'E')) {
    plain += u'e';
    ++i;
    if (i < size && (trimmed.at(i) == u'+' || trimmed.at(i) == u'-')) plain += trimmed.at(i++);
    if (takeDigits() == 0) return false;
  }
  if (i != size) return false;
  bool ok = false;
  *value = plain.toDouble(&ok);
  return ok && std::isfinite(*value);
}

QString IsoDateText(const QString& value) {
  static const QString opening = QStringLiteral("ISODate(\"");
  const qsizetype start = value.indexOf(opening, 0, Qt::CaseInsensitive);
  if (start < 0) return value;
  const qsizetype from = start + opening.size();
  const qsizetype close = value.indexOf(QStringLiteral("\")"), from);
  return close < 0 ? value.mid(from) : value.mid(from, close - from);
}

int YearOfTwoDigits(int twoDigits) { return twoDigits < 50 ? 2000 + twoDigits : 1900 + twoDigits; }

// ---------------------------------------------------------------------------------------------

TDateLocaleTranslator::TDateLocaleTranslator() : TDateLocaleTranslator(TRegionalSettings::Current()) {}

TDateLocaleTranslator::TDateLocaleTranslator(const TRegionalSettings& settings)
    : FAm(settings.TimeAMString), FPm(settings.TimePMString), FShortMonths(settings.ShortMonthNames) {}

bool TDateLocaleTranslator::HasLocalAmPm(const QString& text) const {
  return (!FAm.isEmpty() && text.contains(FAm)) || (!FPm.isEmpty() && text.contains(FPm));
}

QString TDateLocaleTranslator::LocalAmPmToEnglish(const QString& text) const {
  return ReplaceFirst(ReplaceFirst(text, FAm, QStringLiteral("AM")), FPm, QStringLiteral("PM"));
}

bool TDateLocaleTranslator::HasLocalMonthName(const QString& text) const {
  for (const QString& name : FShortMonths)
    if (!name.isEmpty() && text.contains(name)) return true;
  return false;
}

QString TDateLocaleTranslator::LocalMonthsToEnglish(const QString& text) const {
  QString result = text;
  for (qsizetype month = 0; month < FShortMonths.size() && month < 12; ++month)
    result = ReplaceFirst(result, FShortMonths.at(month), EnglishMonths[month]);
  return result;
}

QString TDateLocaleTranslator::MonthNamesToNumbers(const QString& text) const {
  QString result = LocalMonthsToEnglish(text).toLower();
  for (int month = 0; month < 12; ++month) result = ReplaceFirst(result, EnglishMonths[month], QString::number(month + 1));
  return result;
}

// ---------------------------------------------------------------------------------------------

TDateFormatParser::TDateFormatParser()
    : FDetector(std::make_unique<TDateFormatDetector>()), FTranslator(std::make_unique<TDateLocaleTranslator>()) {
  for (const auto& row : TokenText) FTokenPatterns.insert(QString::fromUtf16(row[0]), QString::fromUtf16(row[1]));
  for (const TDateFormatEntry& entry : TDateFormatDetector::Entries())
    FFormatPatterns.insert(entry.Format.toLower(), entry.Pattern);
  BuildGroupParts();
  InitializeFormats();
}

TDateFormatParser::~TDateFormatParser() = default;

void TDateFormatParser::InitializeFormats() {
  FNormalizedFormats.clear();
  FFormatChoices = QStringList{AutoDetect};
  for (const TDateFormatEntry& entry : TDateFormatDetector::Entries()) {
    const QString normalized = NormalizeFormat(entry.Format);
    if (!FNormalizedFormats.contains(normalized.toLower())) FNormalizedFormats.insert(normalized.toLower(), entry.Format);
    FFormatChoices.append(normalized);
  }
  FSpecialFormats.clear();
  RegisterSpecialFormats();
  FSpecialFormatKeys.clear();
  for (const QString& format : FSpecialFormats) FSpecialFormatKeys.insert(format.toLower());
}

void TDateFormatParser::BuildGroupParts() {
  static const QHash<QString, TDatePart> parts{
      {QStringLiteral("YEAR_4_REG"), TDatePart::Year4},     {QStringLiteral("YEAR_2_REG"), TDatePart::Year2},
      {QStringLiteral("MONTH_D_REG"), TDatePart::Month},    {QStringLiteral("MONTH_D_2_REG"), TDatePart::Month},
      {QStringLiteral("MONTH_W_REG"), TDatePart::MonthName}, {QStringLiteral("DAY_REG"), TDatePart::Day},
      {QStringLiteral("DAY_2_REG"), TDatePart::Day},        {QStringLiteral("HOUR_REG"), TDatePart::Hour},
      {QStringLiteral("MINUTE_REG"), TDatePart::Minute},    {QStringLiteral("SECOND_REG"), TDatePart::Second}};
  FGroupParts.clear();
  FUtcEntries.clear();
  for (const TDateFormatEntry& entry : TDateFormatDetector::Entries()) {
    std::vector<TDatePart> roles;
    for (const QString& group : PatternGroups(entry.Pattern)) {
      const QString token = FTokenPatterns.value(group);
      TDatePart role = token.contains(u'F') ? TDatePart::Fraction : parts.value(token, TDatePart::Ignored);
      // "yyyymmdd" writes its year as a century (19|20) and a two-digit year; read alone, the two
      // digits would put 19991231 in 2099.
      if (group == QStringLiteral("(19|20)")) role = TDatePart::Century;
      // The digits right after the seconds are the fraction, whatever their count: "(\d{2})" is
      // also the two-digit-year token and would overwrite the year (…10:00:00.45 in 2045), and
      // "(\d)" is no token at all and would lose the tenths.
      if (!roles.empty() && roles.back() == TDatePart::Second && IsDigitsGroup(group)) role = TDatePart::Fraction;
      // A second hour and minute belong to the time-zone offset ("... 10:11:12 +01:00").
      const auto seen = [&roles](TDatePart part) { return std::find(roles.begin(), roles.end(), part) != roles.end(); };
      if (role == TDatePart::Hour && seen(TDatePart::Hour)) role = TDatePart::OffsetHour;
      if (role == TDatePart::Minute && seen(TDatePart::Minute))
        role = seen(TDatePart::OffsetHour) ? TDatePart::OffsetMinute : TDatePart::Ignored;
      roles.push_back(role);
    }
    FGroupParts.push_back(std::move(roles));
    FUtcEntries.push_back(entry.Pattern.endsWith(QStringLiteral("Z$")) || entry.Pattern.contains(QStringLiteral("(UTC)")));
  }
}

QString TDateFormatParser::DetectFormat(const QString& value) const { return FDetector->DetectFormat(value); }

// One value alone cannot tell 01/03/2020 (read month-first) from a day-first date; the column can:
// next to 31/01/2020 it is day-first. The last value's format is taken when every value of the
// column fits it; otherwise the latest value's format that every value fits; when none fits all
// (a column of mixed forms), the last value's. Taking the last value's format regardless would
// swap day and month of every ambiguous date in a day-first column whose last sample is ambiguous.
QString TDateFormatParser::ColumnFormat(const QStringList& values) const {
  QStringList formats;
  for (const QString& value : values) formats.append(DetectFormat(value));
  for (qsizetype i = formats.size() - 1; i >= 0; --i) {
    const QString& format = formats.at(i);
    const int entry = TDateFormatDetector::IndexOfFormat(format);
    if (entry < 0) continue;
    const bool fitsAll = std::all_of(values.begin(), values.end(), [&](const QString& value) {
      return TDateFormatDetector::MatchEntry(entry, TDateFormatDetector::PrepareValue(value));
    });
    if (fitsAll) return format;
  }
  return formats.isEmpty() ? QString() : formats.last();
}

QString TDateFormatParser::DetectColumnFormat(const TSampleRows& samples, int column) const {
  const QString answer = QStringLiteral("CANNOT DETECT");
  if (samples.isEmpty() || column < 0 || column >= samples.first().size()) return answer;
  QStringList values;
  // JSON's null is no value of the column: it fits every format and none.
  for (const QStringList& row : samples)
    if (column < row.size() && !row.at(column).isEmpty() && row.at(column) != u"null") values.append(row.at(column));
  return values.isEmpty() ? answer : ColumnFormat(values);
}

QString TDateFormatParser::DetectColumnFormatNormalized(const TSampleRows& samples, int column) const {
  const QString defaultFormat = DefaultFormat();
  if (samples.isEmpty() || column < 0 || column >= samples.first().size()) return defaultFormat;
  QStringList values;
  for (const QStringList& row : samples) {
    if (column >= row.size()) continue;
    const QString& value = row.at(column);
    if (!value.isEmpty() && value.toUpper() != QStringLiteral("N/A") && value != u"null") values.append(value);
  }
  if (values.isEmpty()) return defaultFormat;
  const QString answer = ColumnFormat(values);
  return answer != defaultFormat ? NormalizeFormat(answer) : answer;
}

QString TDateFormatParser::NormalizeFormat(const QString& format) const { return format; }

QString TDateFormatParser::DefaultFormat() const { return NormalizeFormat(QStringLiteral("yyyy-mm-dd hh24:mi:ss")); }

QString TDateFormatParser::DetectFormatNormalized(const QString& value) {
  ResetCaches();
  const QString format = NormalizeFormat(DetectFormat(value));
  return format.toUpper() == QStringLiteral("CANNOT DETECT") ? DefaultFormat() : format;
}

void TDateFormatParser::ResetCaches() {
  FLocalMonthFormats.clear();
  FLocalAmPmFormats.clear();
}

void TDateFormatParser::RegisterSpecialFormats() {}

void TDateFormatParser::RewriteSpecialFormat() {}

void TDateFormatParser::ApplyCommonSteps() {}

bool TDateFormatParser::IsSpecialFormat(const QString& format) const { return FSpecialFormatKeys.contains(format.toLower()); }

QString TDateFormatParser::UnnormalizedFormat(const QString& format) const {
  return FNormalizedFormats.value(format.toLower(), format);
}

QString TDateFormatParser::ResolveFormat(const QString& value, const QString& format) const {
  if (format.toLower() == DetectPerRecord) return DetectFormat(value);
  return UnnormalizedFormat(format);
}

QString TDateFormatParser::ConvertValue(const QString& value, const QString& format) {
  FValue = value;
  if (value.isEmpty()) return value;
  FFormat = ResolveFormat(value, format);
  if (IsSpecialFormat(FFormat))
    RewriteSpecialFormat();
  else if (IsExcelFormat(FFormat))
    FValue = ExcelText(FValue);
  ApplyCommonSteps();
  return FValue;
}

QString TDateFormatParser::ConvertValueWithOffset(const QString& value, const QString& format) {
  if (!value.isEmpty()) {
    try {
      const TTimestamp moment = ParseTimestamp(value, format);
      // "T": the ISO 8601 form that SQL Server reads alike whatever its language and date order.
      if (moment.HasOffset()) return moment.IsoText(u'T');
    } catch (const EConvertError&) {
      // Passed on as ConvertValue has it: the database then says what is wrong with the value.
    }
  }
  return ConvertValue(value, format);
}

QDateTime TDateFormatParser::ParseDate(const QString& value, const QString& format) const {
  return ParseTimestamp(value, format).DateTime();
}

TTimestamp TDateFormatParser::ParseTimestamp(const QString& value, const QString& format) const {
  // Formats arrive normalised from the destination settings ("yyyy-mm-dd hh:mi:ss.nnn"); looked
  // up as given, every SQL Server date-time with a time part would load as 1900-01-01.
  const QString resolved = ResolveFormat(value, format);
  if (resolved.compare(QStringLiteral("ISODate"), Qt::CaseInsensitive) == 0) {
    // The table pattern of ISODate has no groups; the date is the quoted text inside.
    const QString inner = IsoDateText(value);
    const QString innerFormat = DetectFormat(inner);
    if (inner == value || innerFormat.compare(resolved, Qt::CaseInsensitive) == 0) return DefaultTimestamp();
    return ParseTimestamp(inner, innerFormat);
  }
  if (IsExcelFormat(resolved)) {
    bool readable = false;
    bool hasFraction = false;
    const double serial = ExcelSerial(value, &readable, &hasFraction);
    if (!readable) return DefaultTimestamp();
    CheckSerial(value, serial);
    return TTimestamp::FromDateTime(DateTimeOfSerial(serial));
  }
  const int index = TDateFormatDetector::IndexOfFormat(resolved);
  return index < 0 ? DefaultTimestamp() : ParseTableFormat(value, index);
}

TTimestamp TDateFormatParser::ParseTableFormat(const QString& value, int index) const {
  // The value as given first; then as detection saw it (trimmed, upper case, unquoted), so that a
  // value detected as 2020-01-31t10:11:12z or "2020-01-31" does not load as 1900-01-01.
  QString subject = value;
  QList<QStringView> groups;
  if (!TDateFormatDetector::MatchEntry(index, subject, &groups)) {
    subject = TDateFormatDetector::PrepareValue(value);
    if (!TDateFormatDetector::MatchEntry(index, subject, &groups)) return DefaultTimestamp();
  }
  int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, micro = 0, century = -1;
  int offsetHours = 0, offsetMinutes = 0;
  bool carry = false, hasOffset = FUtcEntries[size_t(index)], negative = false;
  const std::vector<TDatePart>& roles = FGroupParts[size_t(index)];
  for (qsizetype k = 0; k < groups.size() && size_t(k) < roles.size(); ++k) {
    const QStringView text = groups.at(k).trimmed();
    switch (roles[size_t(k)]) {
      case TDatePart::Year4: year = ReadInt(text, year); break;
      case TDatePart::Century: century = ReadInt(text, -1); break;
      case TDatePart::Year2: {
        const int twoDigits = ReadInt(text, -1);
        if (twoDigits >= 0) year = century >= 0 ? century * 100 + twoDigits : YearOfTwoDigits(twoDigits);
        break;
      }
      case TDatePart::Month: month = ReadInt(text, month); break;
      case TDatePart::MonthName:
        // A name that is no month (full names, another language) would otherwise load as January.
        month = ReadInt(FTranslator->MonthNamesToNumbers(text.toString()), 0);
        if (month < 1 || month > 12)
          throw EConvertError(QStringLiteral("'%1' is not a valid date and time: unknown month name '%2'")
                                  .arg(value, text.toString()));
        break;
      case TDatePart::Day: day = ReadInt(text, day); break;
      case TDatePart::Hour: hour = ReadInt(text, hour); break;
      case TDatePart::Minute: minute = ReadInt(text, minute); break;
      case TDatePart::Second: second = ReadInt(text, second); break;
      case TDatePart::Fraction: micro = Microseconds(text, &carry); break;
      case TDatePart::OffsetHour: {
        // The sign stands before the group, outside it; an offset written without one is east.
        const qsizetype at = groups.at(k).data() - subject.constData();
        negative = at > 0 && subject.at(at - 1) == u'-';
        offsetHours = ReadInt(text, 0);
        hasOffset = true;
        break;
      }
      case TDatePart::OffsetMinute: offsetMinutes = ReadInt(text, 0); break;
      case TDatePart::Ignored: break;
    }
  }
  const QString marker =
      (FTranslator->HasLocalAmPm(subject) ? FTranslator->LocalAmPmToEnglish(subject) : subject).toUpper();
  // 12 AM is midnight and 12 PM noon; only 1 to 11 PM move into the afternoon.
  if (marker.contains(QStringLiteral("PM")) && hour >= 1 && hour <= 11)
    hour += 12;
  else if (marker.contains(QStringLiteral("AM")) && hour == 12)
    hour = 0;
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  QDateTime wallClock(date, time, Qt::UTC);
  // A fraction rounded up to a whole second moves the wall clock on, across midnight if need be.
  if (carry) wallClock = wallClock.addSecs(1);
  if (year < 1 || !date.isValid() || !time.isValid() || wallClock.date().year() > 9999)
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time (year %2, month %3, day %4, time %5:%6:%7.%8)")
                            .arg(value)
                            .arg(year)
                            .arg(month)
                            .arg(day)
                            .arg(hour)
                            .arg(minute)
                            .arg(second)
                            .arg(micro / 1000));
  const TTimestamp moment(wallClock.date(), wallClock.time(), micro);
  if (!hasOffset) return moment;
  const int offset = (offsetHours * 60 + offsetMinutes) * 60;
  return moment.WithOffset(negative ? -offset : offset);
}
