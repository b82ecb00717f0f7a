#include "typing/UMsSqlDateFormatParser.h"

#include <QHash>

#include "platform/UStringUtils.h"

namespace {

enum class TRewrite : quint8 {
  DayMonthYearAt,         // dd/mm/yyyy by character positions
  DottedDayMonthYear,     // dd.mm.yyyy.
  YearMonthDayAt,         // yy.mm.dd by character positions, to mm-dd-yyyy
  DayMonthYear2At,        // dd/mm/yy by character positions, to mm-dd-yyyy
  MonthDayYear2At,        // mm/dd/yy by character positions, to mm-dd-yyyy
  DottedMonthDayTime,     // mm.dd.yyyy hh24.mi.ss
  DayMonthYearTime,       // dd.mm.yyyy hh24:mi:ss and the like
  DayMonthYearDottedTime, // dd/mm/yyyy hh24.mi
  DayMonthYear2Time,      // dd-mm-yy hh24:mi
  MonthDayYear2Time,      // mm/dd/yy hh24:mi:ss and the like
  UnderscoresT,           // yyyy_mm_dd_hh24:mi:ss
  UnderscoresDate,        // yyyy_mm_dd hh24:mi:ss
  BlanksDate,             // yyyy mm dd hh24:mi:ss
  UnderscoresAll,         // yyyy_mm_dd hh24_mi_ss
  Compact,                // yyyymmddhh24miss
  YearMonth,              // yyyymm
  YearDashMonth,          // yyyy-mm
  ColonDate,              // yyyy:mm:dd
  ColonDateTime,          // yyyy:mm:dd hh24:mi:ss
  DashedDottedTime,       // yyyy-mm-dd-hh24.mi.ss.ffffff
  MarkerFirst,            // yyyy/mm/dd AM hh:mi:ss
  DayMonYear2,            // dd mon yy
  DayMonYear,             // dd mon yyyy
  DayMonYearTime,         // dd mon yyyy hh24:mi:ss:fff
  WeekdayDayMonYear,      // dy, dd mon yyyy
  WeekdayGmt,             // dy mon dd yyyy hh24:mi:ss GMTTZR
  WeekdayYearLast,        // dy mon dd hh24:mi:ss TZR yyyy
  ApacheLog,              // dd/mon/yyyy:hh24:mi:ss TZR
  Utc                     // yyyy-mm-dd hh24:mi:ss UTC
};

// Some rows apply only to values of a given length; values of other lengths stay as they are.
enum class TLength : quint8 { Any, Exactly, MoreThan, AtLeast };

struct TSpecialFormat {
  const char16_t* Format;
  TRewrite Rewrite;
  TLength Length = TLength::Any;
  int Size = 0;
};

const TSpecialFormat SpecialFormatRows[] = {
    {u"dd/mm/yyyy", TRewrite::DayMonthYearAt},
    {u"dd.mm.yyyy", TRewrite::DayMonthYearAt},
    {u"dd-mm-yyyy", TRewrite::DayMonthYearAt, TLength::Exactly, 10},
    {u"dd.mm.yyyy.", TRewrite::DottedDayMonthYear},
    {u"yy.mm.dd", TRewrite::YearMonthDayAt},
    {u"yy/mm/dd", TRewrite::YearMonthDayAt, TLength::Exactly, 8},
    {u"dd/mm/yy", TRewrite::DayMonthYear2At},
    {u"dd.mm.yy", TRewrite::DayMonthYear2At},
    {u"dd-mm-yy", TRewrite::DayMonthYear2At, TLength::Exactly, 8},
    {u"mm/dd/yy", TRewrite::MonthDayYear2At},
    {u"mm-dd-yy", TRewrite::MonthDayYear2At, TLength::Exactly, 8},
    {u"mm.dd.yyyy hh24.mi.ss", TRewrite::DottedMonthDayTime},
    {u"dd.mm.yyyy hh24:mi:ss", TRewrite::DayMonthYearTime},
    {u"dd.mm.yyyy. hh24:mi:ss", TRewrite::DayMonthYearTime},
    {u"dd/mm/yyyy hh:mi:ss AM", TRewrite::DayMonthYearTime},
    {u"dd/mm/yyyy hh24.mi", TRewrite::DayMonthYearDottedTime},
    {u"dd-mm-yy hh24:mi", TRewrite::DayMonthYear2Time},
    {u"mm/dd/yy hh:mi AM", TRewrite::MonthDayYear2Time},
    {u"mm/dd/yy hh:mi:ss AM", TRewrite::MonthDayYear2Time},
    {u"mm/dd/yy hh24:mi:ss", TRewrite::MonthDayYear2Time},
    {u"yyyy_mm_dd_hh24:mi:ss", TRewrite::UnderscoresT},
    {u"yyyy_mm_dd hh24:mi:ss", TRewrite::UnderscoresDate},
    {u"yyyy mm dd hh24:mi:ss", TRewrite::BlanksDate},
    {u"yyyy_mm_dd hh24_mi_ss", TRewrite::UnderscoresAll},
    {u"yyyymmddhh24miss", TRewrite::Compact},
    {u"yyyymm", TRewrite::YearMonth},
    {u"yyyy-mm", TRewrite::YearDashMonth},
    {u"yyyy:mm:dd", TRewrite::ColonDate},
    {u"yyyy:mm:dd hh24:mi:ss", TRewrite::ColonDateTime},
    {u"yyyy:mm:dd hh24:mi:ssTZR", TRewrite::ColonDateTime},
    {u"yyyy-mm-dd-hh24.mi.ss.ffffff", TRewrite::DashedDottedTime, TLength::MoreThan, 20},
    {u"yyyy/mm/dd AM hh:mi:ss", TRewrite::MarkerFirst, TLength::AtLeast, 21},
    {u"dd mon yy", TRewrite::DayMonYear2},
    {u"dd-mon-yy", TRewrite::DayMonYear2},
    {u"dd mon yyyy", TRewrite::DayMonYear},
    {u"dd mon yyyy hh24:mi:ss:fff", TRewrite::DayMonYearTime},
    {u"dy, dd mon yyyy", TRewrite::WeekdayDayMonYear},
    {u"dy, dd mon yyyy hh24:mi:ss TZR", TRewrite::WeekdayDayMonYear},
    {u"dy mon dd yyyy hh24:mi:ss GMTTZR", TRewrite::WeekdayGmt},
    {u"dy mon dd hh24:mi:ss TZR yyyy", TRewrite::WeekdayYearLast},
    {u"dd/mon/yyyy:hh24:mi:ss TZR", TRewrite::ApacheLog},
    {u"yyyy-mm-dd hh24:mi:ss UTC", TRewrite::Utc},
};

const QHash<QString, const TSpecialFormat*>& RowsByFormat() {
  static const QHash<QString, const TSpecialFormat*> rows = [] {
    QHash<QString, const TSpecialFormat*> byFormat;
    for (const TSpecialFormat& row : SpecialFormatRows) byFormat.insert(QString::fromUtf16(row.Format).toLower(), &row);
    return byFormat;
  }();
  return rows;
}

bool LengthApplies(const TSpecialFormat& row, qsizetype size) {
  switch (row.Length) {
    case TLength::Any: return true;
    case TLength::Exactly: return size == row.Size;
    case TLength::MoreThan: return size > row.Size;
    case TLength::AtLeast: return size >= row.Size;
  }
  return false;
}

// Characters first .. first + count - 1, counted from 1 as the rewrite rows are written.
QString At(const QString& value, int first, int count = -1) { return value.mid(first - 1, count); }

// A two-digit year in four digits (see YearOfTwoDigits); anything else gets "20" in front, as
// before, and the database reports it.
QString Year(const QString& twoDigits) {
  if (twoDigits.size() == 2 && twoDigits.at(0).isDigit() && twoDigits.at(1).isDigit())
    return QString::number(YearOfTwoDigits(twoDigits.toInt()));
  return QStringLiteral("20") + twoDigits;
}

QString DatePart(const QString& value) {
  const qsizetype blank = value.indexOf(u' ');
  return blank < 0 ? value : value.left(blank);
}

QString TimePart(const QString& value) { return TextAfter(value, QStringLiteral(" ")); }

// The pieces of the date part between its separators ("/", ".", "-", ":").
QStringList Pieces(const QString& value) {
  QStringList pieces;
  QString piece;
  for (const QChar ch : DatePart(value)) {
    if (ch == u'/' || ch == u'.' || ch == u'-' || ch == u':') {
      pieces.append(piece);
      piece.clear();
    } else {
      piece += ch;
    }
  }
  pieces.append(piece);
  while (pieces.size() < 3) pieces.append(QString());
  return pieces;
}

// Words split at blanks (any run of white space) and, when asked, at "-".
QStringList Words(const QString& text, bool atDash = false) {
  QStringList words;
  QString word;
  for (const QChar ch : text) {
    if (ch.isSpace() || (atDash && ch == u'-')) {
      if (!word.isEmpty()) words.append(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.isEmpty()) words.append(word);
  return words;
}

// The text from the word with that index on, as written (blanks inside kept).
QString FromWord(const QString& text, int index) {
  int seen = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool starts = !text.at(i).isSpace() && (i == 0 || text.at(i - 1).isSpace());
    if (starts && ++seen == index) return text.mid(i);
  }
  return QString();
}

QString ReplaceOccurrences(QString text, QChar from, const QStringList& replacements) {
  for (const QString& to : replacements) {
    const qsizetype at = text.indexOf(from);
    if (at < 0) break;
    text.replace(at, 1, to);
  }
  return text;
}

QString ReplaceFirst(const QString& text, const QString& from, const QString& to) {
  const qsizetype at = text.indexOf(from);
  return at < 0 ? text : QString(text).replace(at, from.size(), to);
}

QString WeekdayDayMonYear(const QString& value) {
  const QStringList words = Words(value);
  if (words.size() < 4) return value;
  QString result = RemoveTrailingChar(words.at(0), u',') + u' ' + words.at(3) + u'-' + words.at(2) + u'-' + words.at(1);
  const QString rest = FromWord(value, 4);
  return rest.isEmpty() ? result : result + u' ' + rest;
}

QString WeekdayGmt(const QString& value) {
  const QStringList words = Words(value);
  if (words.size() < 5) return value;
  return words.at(0) + u' ' + words.at(3) + u'-' + words.at(1) + u'-' + words.at(2) + u' ' +
         ReplaceFirst(FromWord(value, 4), QStringLiteral("GMT"), QString());
}

// "Sun Jan 05 10:11:12 +0100 2020": the year is the last four characters; " 2020" and then
// " +0100" are dropped; the time is what remains' last eight characters.
QString WeekdayYearLast(const QString& value) {
  if (value.size() < 19) return value;
  const QString year = value.right(4);
  QString rest = value.left(value.size() - 5);
  rest.chop(6);
  const QString time = rest.right(8);
  rest = ReplaceFirst(rest, time, QStringLiteral(" "));
  const QStringList words = Words(rest);
  if (words.size() < 3) return value;
  // From the day on: the day and the blanks that follow it.
  return words.at(0) + u' ' + year + u'-' + words.at(1) + u'-' + FromWord(rest, 2) + u' ' + time;
}

// "05/Jan/2020:10:11:12 +0100" in year-month-day order. Left day-first, its month name would
// become a number and SQL Server would read 05/1/2020 as the first of May.
QString ApacheLog(const QString& value) {
  const QString date = TextBefore(value, QStringLiteral(":"));
  const QStringList pieces = date.split(u'/');
  if (pieces.size() != 3) return ReplaceFirst(value, QStringLiteral(":"), QStringLiteral(" "));
  return pieces.at(2) + u'-' + pieces.at(1) + u'-' + pieces.at(0) + u' ' + TextAfter(value, QStringLiteral(":"));
}

QString Rewrite(TRewrite rewrite, const QString& v) {
  const QString dash = QStringLiteral("-");
  switch (rewrite) {
    case TRewrite::DayMonthYearAt: return At(v, 7, 4) + dash + At(v, 4, 2) + dash + At(v, 1, 2);
    case TRewrite::DottedDayMonthYear: {
      const QStringList p = Pieces(v);
      return p[2] + dash + p[1] + dash + p[0];
    }
    case TRewrite::YearMonthDayAt: return At(v, 4, 2) + dash + At(v, 7, 2) + dash + Year(At(v, 1, 2));
    case TRewrite::DayMonthYear2At: return At(v, 4, 2) + dash + At(v, 1, 2) + dash + Year(At(v, 7, 2));
    case TRewrite::MonthDayYear2At: return At(v, 1, 2) + dash + At(v, 4, 2) + dash + Year(At(v, 7, 2));
    case TRewrite::DottedMonthDayTime:
      return DatePart(v).replace(u'.', u'/') + u' ' + TimePart(v).replace(u'.', u':');
    case TRewrite::DayMonthYearTime: {
      const QStringList p = Pieces(v);
      return p[2] + dash + p[1] + dash + p[0] + u' ' + TimePart(v);
    }
    case TRewrite::DayMonthYearDottedTime: {
      const QStringList p = Pieces(v);
      return p[2] + dash + p[1] + dash + p[0] + u' ' + ReplaceFirst(TimePart(v), QStringLiteral("."), QStringLiteral(":"));
    }
    case TRewrite::DayMonthYear2Time: {
      const QStringList p = Pieces(v);
      return Year(p[2]) + dash + p[1] + dash + p[0] + u' ' + TimePart(v);
    }
    case TRewrite::MonthDayYear2Time: {
      const QStringList p = Pieces(v);
      return Year(p[2]) + dash + p[0] + dash + p[1] + u' ' + TimePart(v);
    }
    case TRewrite::UnderscoresT: return ReplaceOccurrences(v, u'_', {dash, dash, QStringLiteral(" ")});
    case TRewrite::UnderscoresDate: return ReplaceOccurrences(v, u'_', {dash, dash});
    case TRewrite::BlanksDate: return ReplaceOccurrences(v, u' ', {dash, dash});
    case TRewrite::UnderscoresAll:
      return ReplaceOccurrences(v, u'_', {dash, dash, QStringLiteral(":"), QStringLiteral(":")});
    case TRewrite::Compact:
      return At(v, 1, 4) + dash + At(v, 5, 2) + dash + At(v, 7, 2) + u' ' + At(v, 9, 2) + u':' + At(v, 11, 2) + u':' +
             At(v, 13, 2);
    case TRewrite::YearMonth: return At(v, 1, 4) + dash + At(v, 5, 2) + QStringLiteral("-01");
    case TRewrite::YearDashMonth: return v + QStringLiteral("-01");
    case TRewrite::ColonDate: return QString(v).replace(u':', u'-');
    case TRewrite::ColonDateTime: return DatePart(v).replace(u':', u'-') + u' ' + TimePart(v);
    case TRewrite::DashedDottedTime: return At(v, 1, 10) + u' ' + At(v, 12, 8).replace(u'.', u':') + At(v, 20);
    case TRewrite::MarkerFirst: {
      const QString marker = TextBefore(TextAfter(v, QStringLiteral(" ")), QStringLiteral(" "));
      if (marker.isEmpty()) return v;
      return QString(v).replace(marker, QStringLiteral(" ")) + u' ' + marker;
    }
    case TRewrite::DayMonYear2: {
      const QStringList w = Words(v, true);
      return w.size() < 3 ? v : Year(w[2]) + dash + w[1] + dash + w[0];
    }
    case TRewrite::DayMonYear: {
      const QStringList w = Words(v);
      return w.size() < 3 ? v : w[2] + dash + w[1] + dash + w[0];
    }
    case TRewrite::DayMonYearTime: {
      const QStringList w = Words(v);
      return w.size() < 4 ? v : w[2] + dash + w[1] + dash + w[0] + u' ' + FromWord(v, 3);
    }
    case TRewrite::WeekdayDayMonYear: return WeekdayDayMonYear(v);
    case TRewrite::WeekdayGmt: return WeekdayGmt(v);
    case TRewrite::WeekdayYearLast: return WeekdayYearLast(v);
    case TRewrite::ApacheLog: return ApacheLog(v);
    case TRewrite::Utc: return ReplaceFirst(v, QStringLiteral("UTC"), QString());
  }
  return v;
}

// The time-zone offset at the end of a value. It is removed only when it follows the time's
// seconds (or fraction) and starts with a sign or after a blank: otherwise the pattern would take
// the minutes and seconds of a value whose zone is already gone ("… 10:11:12" would lose "11:12")
// or the last digits of a fraction.
QString WithoutZone(const QString& value) {
  static const TDatePattern zone(QStringLiteral(R"re([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"));
  static const TDatePattern timeEnd(QStringLiteral(R"re(:\d{1,2}(\.\d+)?\s*$)re"));
  qsizetype start = 0;
  qsizetype end = 0;
  if (!zone.Match(value, nullptr, &start, &end)) return value;
  const QStringView before = QStringView(value).left(start);
  const QChar first = value.at(start);
  const bool signedOrApart = first == u'+' || first == u'-' || (!before.isEmpty() && before.back().isSpace());
  if (!signedOrApart || !timeEnd.Match(before)) return value;
  return value.left(start) + value.mid(end);
}

}  // namespace

TMsSqlDateFormatParser::TMsSqlDateFormatParser() { InitializeFormats(); }

QString TMsSqlDateFormatParser::NormalizeFormat(const QString& format) const {
  return QString(format).replace(QStringLiteral("hh24"), QStringLiteral("hh")).replace(u'f', u'n');
}

void TMsSqlDateFormatParser::RegisterSpecialFormats() {
  for (const TSpecialFormat& row : SpecialFormatRows) FSpecialFormats.append(QString::fromUtf16(row.Format));
}

void TMsSqlDateFormatParser::RewriteSpecialFormat() {
  const TSpecialFormat* row = RowsByFormat().value(FFormat.toLower());
  if (row && LengthApplies(*row, FValue.size())) FValue = Rewrite(row->Rewrite, FValue);
}

void TMsSqlDateFormatParser::ApplyCommonSteps() {
  const TDateLocaleTranslator& translator = Translator();
  if (FFormat.toUpper().contains(QStringLiteral("MON"))) {
    const bool known = FLocalMonthFormats.contains(FFormat, Qt::CaseInsensitive);
    if (known || translator.HasLocalMonthName(FValue)) {
      if (!known) FLocalMonthFormats.append(FFormat);
      FValue = translator.LocalMonthsToEnglish(FValue);
    }
    FValue = translator.MonthNamesToNumbers(FValue);
  }
  const bool knownAmPm = FLocalAmPmFormats.contains(FFormat, Qt::CaseInsensitive);
  if (knownAmPm || (FFormat.contains(QStringLiteral("AM")) && translator.HasLocalAmPm(FValue))) {
    if (!knownAmPm) FLocalAmPmFormats.append(FFormat);
    FValue = translator.LocalAmPmToEnglish(FValue);
  }
  const bool isoDate = FFormat.contains(QStringLiteral("ISODate"));
  if (isoDate) FValue = IsoDateText(FValue);
  if (isoDate || FFormat.contains(QStringLiteral("TZR"))) {
    FValue = WithoutZone(FValue);
    if (FValue.endsWith(QStringLiteral("GMT"))) FValue = TextBefore(FValue, QStringLiteral("GMT"));
    if (FValue.endsWith(QStringLiteral("UTC"))) FValue = TextBefore(FValue, QStringLiteral("UTC"));
  }
  // "Z" names an offset as well, and this text is for columns without one (datetime, datetime2,
  // date, smalldatetime): the wall-clock time as written, which no type of them can misread.
  if ((isoDate || FFormat.endsWith(u'Z')) && FValue.endsWith(u'Z', Qt::CaseInsensitive) && FValue.size() > 1 &&
      FValue.at(FValue.size() - 2).isDigit())
    FValue.chop(1);
  // The rewrite has put the weekday first.
  if (FFormat.contains(QStringLiteral("dy"))) FValue = TextAfter(FValue, QStringLiteral(" ")).trimmed();
}
