#include "typing/USqliteDateFormatParser.h"

#include <algorithm>

#include "platform/UException.h"

namespace {

// The fixed layouts of the commonest formats, read without the pattern table: Y, M, D, h, m, s,
// f (fraction), H and N (hours and minutes of the offset) stand for one digit each, S for the
// offset's sign, a final "Z" for UTC, every other character for itself. A value that does not
// have the layout exactly (or names an impossible date) goes the general way, which reads it or
// says why not; layouts of at most six fraction digits need no rounding, so both ways agree.
struct TLayout {
  const char* Format;
  const char* Layout;
};
const TLayout Layouts[] = {
    {"yyyy-mm-dd hh24:mi:ss", "YYYY-MM-DD hh:mm:ss"},
    {"yyyy-mm-dd", "YYYY-MM-DD"},
    {"yyyy-mm-dd hh24:mi:ss.fff", "YYYY-MM-DD hh:mm:ss.fff"},
    {"yyyy-mm-ddThh24:mi:ss", "YYYY-MM-DDThh:mm:ss"},
    {"yyyy-mm-ddThh24:mi:ssZ", "YYYY-MM-DDThh:mm:ssZ"},
    {"yyyy-mm-ddThh24:mi:ss.fff", "YYYY-MM-DDThh:mm:ss.fff"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ", "YYYY-MM-DDThh:mm:ss.fffZ"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff", "YYYY-MM-DD hh:mm:ss.ffffff"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff", "YYYY-MM-DDThh:mm:ss.ffffff"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", "YYYY-MM-DDThh:mm:ss.ffffffZ"},
    {"yyyy-mm-ddThh24:mi:ssTZR", "YYYY-MM-DDThh:mm:ssSHH:NN"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", "YYYY-MM-DDThh:mm:ss.fffSHH:NN"},
    {"yyyy/mm/dd", "YYYY/MM/DD"},
    {"yyyymmdd", "YYYYMMDD"},
    {"dd/mm/yyyy", "DD/MM/YYYY"},
    {"mm/dd/yyyy", "MM/DD/YYYY"},
    {"dd.mm.yyyy", "DD.MM.YYYY"},
    {"dd-mm-yyyy", "DD-MM-YYYY"},
};

QString LayoutOf(const QString& format) {
  for (const TLayout& layout : Layouts)
    if (format.compare(QLatin1String(layout.Format), Qt::CaseInsensitive) == 0) return QString::fromLatin1(layout.Layout);
  return QString();
}

bool ReadLayout(const QString& value, const QString& layout, TTimestamp* moment) {
  if (layout.isEmpty() || value.size() != layout.size()) return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0, fractionDigits = 0;
  int offsetHours = 0, offsetMinutes = 0;
  bool negative = false;
  for (qsizetype i = 0; i < layout.size(); ++i) {
    const char16_t pattern = layout.at(i).unicode();
    const char16_t ch = value.at(i).unicode();
    int* part = nullptr;
    switch (pattern) {
      case u'Y': part = &year; break;
      case u'M': part = &month; break;
      case u'D': part = &day; break;
      case u'h': part = &hour; break;
      case u'm': part = &minute; break;
      case u's': part = &second; break;
      case u'f':
        part = &fraction;
        ++fractionDigits;
        break;
      case u'H': part = &offsetHours; break;
      case u'N': part = &offsetMinutes; break;
      case u'S':
        if (ch != u'+' && ch != u'-') return false;
        negative = ch == u'-';
        continue;
      default:
        if (ch != pattern) return false;
        continue;
    }
    if (ch < u'0' || ch > u'9') return false;
    *part = *part * 10 + (ch - u'0');
  }
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  // The general way reads offsets of up to 24 hours; these layouts leave odd ones to it.
  if (year < 1 || !date.isValid() || !time.isValid() || offsetHours > 23 || offsetMinutes > 59) return false;
  for (int digits = fractionDigits; digits < TTimestamp::FractionDigits; ++digits) fraction *= 10;
  *moment = TTimestamp(date, time, fraction);
  const int offset = (offsetHours * 60 + offsetMinutes) * 60;
  if (layout.contains(u'S')) *moment = moment->WithOffset(negative ? -offset : offset);
  if (layout.endsWith(u'Z')) *moment = moment->WithOffset(0);
  return true;
}

// The order in which a format writes year, month and day as numbers ("dmy", "mdy", "ymd"...); empty
// when it has not both month and day as numbers (a month name cannot be mistaken for a day), and
// "Ymd" for the four-digit year first: no form writes the day before the month after such a year,
// so its values have one reading only. Two-digit years first (20/03/15) have two.
QString NumberOrder(const QString& format) {
  const qsizetype day = format.indexOf(QStringLiteral("dd"), 0, Qt::CaseInsensitive);
  const qsizetype month = format.indexOf(QStringLiteral("mm"), 0, Qt::CaseInsensitive);
  if (day < 0 || month < 0) return QString();
  if (format.startsWith(QStringLiteral("yyyy"), Qt::CaseInsensitive)) return QStringLiteral("Ymd");
  const qsizetype year = format.indexOf(QStringLiteral("yy"), 0, Qt::CaseInsensitive);
  QList<std::pair<qsizetype, QChar>> parts{{day, u'd'}, {month, u'm'}};
  if (year >= 0) parts.append({year, u'y'});
  std::sort(parts.begin(), parts.end());
  QString order;
  for (const auto& part : parts) order += part.second;
  return order;
}

// A value of candidate's form may stand in a column of format's: it has one reading, or it
// writes year, month and day in the column's order (a year-first column's other forms month
// first, as the detector prefers).
bool KeepsOrder(const QString& format, const QString& candidate) {
  QString other = NumberOrder(candidate);
  if (other.isEmpty() || other == QStringLiteral("Ymd")) return true;
  QString own = NumberOrder(format);
  if (own.isEmpty()) return true;
  if (own == QStringLiteral("Ymd")) own = QStringLiteral("mdy");
  // A form without a year (a day and month alone) is compared by those two.
  if (own.size() != other.size()) {
    own.remove(u'y');
    other.remove(u'y');
  }
  return own == other;
}

}  // namespace

TIsoDateFormatParser::TIsoDateFormatParser() { InitializeFormats(); }

void TIsoDateFormatParser::RegisterSpecialFormats() {
  for (const TDateFormatEntry& entry : TDateFormatDetector::Entries()) FSpecialFormats.append(entry.Format);
  for (const TDateFormatEntry& entry : TDateFormatDetector::ExcelEntries()) FSpecialFormats.append(entry.Format);
}

void TIsoDateFormatParser::RewriteSpecialFormat() {
  FValue = ToTimestamp(FValue, FFormat).WithoutOffset().IsoText();
  FRewritten = true;
}

void TIsoDateFormatParser::ApplyCommonSteps() {
  if (!FRewritten) FValue = ToTimestamp(FValue, DetectPerRecord).WithoutOffset().IsoText();
  FRewritten = false;
}

const TIsoDateFormatParser::TResolvedFormat& TIsoDateFormatParser::Resolve(const QString& format) const {
  for (const TResolvedFormat& known : FResolved)
    if (known.Format == format) return known;
  // Few columns of a table hold dates; the oldest entry makes room for a new one.
  if (FResolved.size() >= ResolvedCacheSize) FResolved.erase(FResolved.begin());
  const QString resolved = UnnormalizedFormat(format);
  FResolved.push_back({format, resolved, LayoutOf(resolved)});
  return FResolved.back();
}

bool TIsoDateFormatParser::Fits(const QString& value, const QString& format) const {
  if (format.compare(QStringLiteral("ISODate"), Qt::CaseInsensitive) == 0) {
    const QString inner = IsoDateText(value);
    if (inner == value) return false;
    const QString innerFormat = DetectFormat(inner);
    return innerFormat != TDateFormatDetector::CannotDetect && innerFormat.compare(format, Qt::CaseInsensitive) != 0;
  }
  for (const TDateFormatEntry& entry : TDateFormatDetector::ExcelEntries()) {
    if (entry.Format.compare(format, Qt::CaseInsensitive) != 0) continue;
    double serial = 0;
    return TextToFloat(value, QStringLiteral("."), &serial) ||
           TextToFloat(value, TRegionalSettings::Current().DecimalSeparator, &serial);
  }
  const int index = TDateFormatDetector::IndexOfFormat(format);
  if (index < 0) return false;
  return TDateFormatDetector::MatchEntry(index, value) ||
         TDateFormatDetector::MatchEntry(index, TDateFormatDetector::PrepareValue(value));
}

TTimestamp TIsoDateFormatParser::ToTimestamp(const QString& value, const QString& format) const {
  QString resolved;
  if (format.compare(DetectPerRecord, Qt::CaseInsensitive) == 0) {
    resolved = DetectFormat(value);
  } else {
    // A column keeps its format for the whole run: resolved once, not per value.
    const TResolvedFormat& known = Resolve(format);
    resolved = known.Resolved;
    TTimestamp moment;
    if (ReadLayout(value, known.Layout, &moment)) return moment;
  }
  // ParseDate answers 1900-01-01 both for that date and for a value it cannot read, so only that
  // answer needs the second look.
  static const TTimestamp unread(QDate(1900, 1, 1), QTime(0, 0));
  const TTimestamp moment = ParseTimestamp(value, resolved);
  if (moment != unread || Fits(value, resolved)) return moment;
  const QString other = FallbackFormat(value, resolved);
  if (!other.isEmpty()) return ParseTimestamp(value, other);
  throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value));
}

QString TIsoDateFormatParser::FallbackFormat(const QString& value, const QString& format) const {
  // Another form of the column's day/month order only (a date alone in a date-time column): read
  // in the other order, 25/08/2020 in a month-first column would sit beside 11/08/2020 read as
  // 8 November, one column in two orders, and nothing would tell.
  for (const TDateFormatEntry& entry : TDateFormatDetector::Entries()) {
    if (entry.Format.compare(format, Qt::CaseInsensitive) == 0 || !KeepsOrder(format, entry.Format)) continue;
    if (Fits(value, entry.Format)) return entry.Format;
  }
  for (const TDateFormatEntry& entry : TDateFormatDetector::ExcelEntries())
    if (entry.Format.compare(format, Qt::CaseInsensitive) != 0 && Fits(value, entry.Format)) return entry.Format;
  return QString();
}
