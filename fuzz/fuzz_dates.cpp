// Date detection and parsing. The input is a format line and then the values, one a line (the
// first value is the one parsed; all of them, up to ten, are a column's sample for the column
// detection). A format line "#n" names the n-th of the parser's own format choices, so the fuzzer
// reaches every known format; any other line is taken as a format name as the user could type it.
// Every parser (the plain one and those of SQL Server, SQLite and PostgreSQL) runs under two
// regional settings: the system's and one with local month names, AM/PM designators and a
// decimal comma.
//
// EConvertError and Exception are the refusals of values and formats; anything else escaping, a
// sanitizer report, or one of these broken is a finding:
// - detection names "Cannot Detect" or a format of the detector's table, and the normalised
//   detection is one of the parser's format choices (or an Excel form);
// - a parsed timestamp is null or a valid date and time with its fraction in range;
// - parsing the same value again, after the per-run caches are reset, gives the same result;
// - a timestamp the ISO parsers produce reads back from its own ISO text ("T" form) to the same
//   timestamp.

#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "platform/UException.h"
#include "platform/URegionalSettings.h"
#include "typing/UDateFormatDetector.h"
#include "typing/UDateFormatParser.h"
#include "typing/UMsSqlDateFormatParser.h"
#include "typing/UPostgresDateFormatParser.h"
#include "typing/USqliteDateFormatParser.h"

namespace {

using fuzz::Check;

struct TParsers {
  std::vector<std::unique_ptr<TDateFormatParser>> All;
  TIsoDateFormatParser* Iso = nullptr;  // one of All
};

TParsers MakeParsers() {
  TParsers parsers;
  parsers.All.push_back(std::make_unique<TDateFormatParser>());
  parsers.All.push_back(std::make_unique<TMsSqlDateFormatParser>());
  auto sqlite = std::make_unique<TSqliteDateFormatParser>();
  parsers.Iso = sqlite.get();
  parsers.All.push_back(std::move(sqlite));
  parsers.All.push_back(std::make_unique<TPostgresDateFormatParser>());
  return parsers;
}

// Parsers read the regional settings when they are made: one set per setting.
std::vector<TParsers>& ParserSets() {
  static std::vector<TParsers> sets = [] {
    std::vector<TParsers> made;
    TRegionalSettings::ResetCurrent();
    made.push_back(MakeParsers());
    TRegionalSettings::SetCurrent(TRegionalSettings::FromLocale(QLocale(QLocale::French, QLocale::France)));
    made.push_back(MakeParsers());
    TRegionalSettings::ResetCurrent();
    return made;
  }();
  return sets;
}

// The timestamp's text, or the refusal's message, so two outcomes compare as one value.
QString Outcome(const std::function<TTimestamp()>& parse) {
  try {
    const TTimestamp stamp = parse();
    if (stamp.IsNull()) return QStringLiteral("null");
    return stamp.IsoText() + QStringLiteral(" offset:") + QString::number(stamp.HasOffset());
  } catch (const Exception& error) {
    return QStringLiteral("error: ") + error.Message();
  }
}

void CheckTimestamp(const TTimestamp& stamp) {
  if (stamp.IsNull()) return;
  Check(stamp.Date().isValid() && stamp.Time().isValid(), "a parsed timestamp is a valid date and time");
  Check(stamp.Microsecond() >= 0 && stamp.Microsecond() <= 999999, "the fraction lies within a second");
  Check(!stamp.DateTime().isNull(), "a parsed timestamp has a date-time");
}

void CheckDetection(const TDateFormatParser& parser, const QString& value) {
  const QString format = parser.DetectFormat(value);
  if (format == TDateFormatDetector::CannotDetect) return;
  bool known = TDateFormatDetector::IndexOfFormat(format) >= 0;
  for (const TDateFormatEntry& entry : TDateFormatDetector::ExcelEntries()) known = known || entry.Format == format;
  Check(known, "a detected format is one of the detector's");
}

void ParseWith(TDateFormatParser& parser, TIsoDateFormatParser* iso, const QString& value, const QString& format) {
  const QString first = Outcome([&] { return parser.ParseTimestamp(value, format); });
  parser.ResetCaches();
  const QString again = Outcome([&] { return parser.ParseTimestamp(value, format); });
  Check(first == again, "parsing a value again gives the same result");
  try {
    CheckTimestamp(parser.ParseTimestamp(value, format));
    parser.ParseDate(value, format);
  } catch (const Exception&) {
  }
  try {
    parser.ConvertValue(value, format);
  } catch (const Exception&) {
  }
  try {
    parser.ConvertValueWithOffset(value, format);
  } catch (const Exception&) {
  }
  if (!iso) return;
  TTimestamp stamp;
  try {
    stamp = iso->ToTimestamp(value, format);
  } catch (const Exception&) {
    return;
  }
  CheckTimestamp(stamp);
  if (stamp.IsNull() || stamp.Date().year() < 1 || stamp.Date().year() > 9999) return;
  // The "T" form: the detector's table has every fraction and offset with it, not with a blank.
  const QString text = stamp.IsoText(u'T');
  TTimestamp back;
  try {
    back = iso->ToTimestamp(text, TDateFormatParser::DetectPerRecord);
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(text), qPrintable(error.Message()));
    Check(false, "the ISO text of a parsed timestamp reads back");
  }
  Check(back == stamp, "the ISO text of a parsed timestamp reads back to the same timestamp");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartProcess(argc, argv);
  ParserSets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Values are single texts of a record; a long one only repeats the work of a short one.
  if (size > 512) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QStringList parts = fuzz::SplitInput(text, 2);
  QStringList values = parts.at(1).split(u'\n');
  if (values.size() > 10) values.resize(10);
  const QString& value = values.first();

  TDateFormatDetector detector;
  TDateFormatDetector::PrepareValue(value);
  const QString detected = detector.DetectFormat(value);
  Check(detected == TDateFormatDetector::CannotDetect || TDateFormatDetector::IndexOfFormat(detected) >= 0 ||
            detected.startsWith(QStringLiteral("Excel")),
        "the detector names a format of its table");
  IsoDateText(value);

  TSampleRows samples;
  for (const QString& sample : values) samples.append(QStringList{sample, value});

  for (TParsers& set : ParserSets()) {
    for (const std::unique_ptr<TDateFormatParser>& parser : set.All) {
      TIsoDateFormatParser* iso = parser.get() == set.Iso ? set.Iso : nullptr;
      CheckDetection(*parser, value);
      const QString normalized = parser->DetectFormatNormalized(value);
      Check(parser->FormatChoices().contains(normalized) || normalized == parser->DefaultFormat() ||
                normalized.startsWith(QStringLiteral("Excel"), Qt::CaseInsensitive),
            "a normalised detection is one of the format choices");
      parser->DetectColumnFormat(samples, 0);
      parser->DetectColumnFormatNormalized(samples, 1);

      QString format = parts.at(0);
      if (format.startsWith(u'#')) {
        const QStringList& choices = parser->FormatChoices();
        format = choices.at(qsizetype(format.mid(1).toUInt() % uint(choices.size())));
      }
      ParseWith(*parser, iso, value, format);
      if (detected != TDateFormatDetector::CannotDetect) ParseWith(*parser, iso, value, detected);
      ParseWith(*parser, iso, value, TDateFormatParser::DetectPerRecord);
    }
  }
  return 0;
}
