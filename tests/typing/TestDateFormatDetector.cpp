// Format names of single values and of sample columns.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UException.h"
#include "typing/UDateFormatDetector.h"
#include "typing/UDateFormatParser.h"
#include "typing/UMsSqlDateFormatParser.h"

namespace {

// One detection case: the input text and the format name DetectFormat must return for it. Both are
// UTF-8 literals converted at use, so values such as "März" keep their letters.
struct TDetectCase {
  const char* Value;
  const char* Format;
};

// Builds sample rows with one cell each, so every value sits in column 0. Asking for column 1 or
// beyond is then past the row width, which the column tests use to reach the no-data result.
TSampleRows Column(const QStringList& values) {
  TSampleRows rows;
  for (const QString& value : values) rows.append(QStringList{value});
  return rows;
}

}  // namespace

// Pins the detector's table: 87 entries, with the first, index 40 and the last fixed.
// IndexOfFormat finds "YYYY-MM-DD" at 40 although the table spells it in lower case. It gives -1
// for "Excel Date", which detection can return but which is no table entry.
TEST(DateFormatDetector, TableHasItsEightySevenFormatsInOrder) {
  const auto& entries = TDateFormatDetector::Entries();
  ASSERT_EQ(entries.size(), 87);
  EXPECT_EQ(entries.first().Format, "dd/mon/yyyy:hh24:mi:ss TZR");
  EXPECT_EQ(entries.at(40).Format, "yyyy-mm-dd");
  EXPECT_EQ(entries.last().Format, "yyyy-mm-dd hh24:mi:ss UTC");
  EXPECT_EQ(TDateFormatDetector::IndexOfFormat("YYYY-MM-DD"), 40);
  EXPECT_EQ(TDateFormatDetector::IndexOfFormat("Excel Date"), -1);
}

// A value that fits no table entry and no Excel number yields "Cannot Detect". Examples are the
// empty string, "2020-13-01" with month 13, and " 5", whose leading space defeats the Excel check
// because that check sees the untrimmed text.
TEST(DateFormatDetector, NamesTheFormatOfOneValue) {
  const TDetectCase cases[] = {
      // Month-first wins where both readings are possible; dashes are read day-first.
      {"01/02/2020", "mm/dd/yyyy"},
      {"13/02/2020", "dd/mm/yyyy"},
      {"31.01.2020", "dd.mm.yyyy"},
      {"31-01-2020", "dd-mm-yyyy"},
      {"01-31-2020", "mm-dd-yyyy"},
      {"2020-01-31", "yyyy-mm-dd"},
      {"2020-1-5", "yyyy-mm-dd"},
      {"2020-01-31 10:00:00.123", "yyyy-mm-dd hh24:mi:ss.fff"},
      {"2020-01-31 10:00:00.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
      {"2020-01-31T10:11:12Z", "yyyy-mm-ddThh24:mi:ssZ"},
      {"2020-01-31T10:11:12.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
      {"2020-01-31T10:11:12+01:00", "yyyy-mm-ddThh24:mi:ssTZR"},
      {"2020-01-31 10:11:12 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
      {"20200131", "yyyymmdd"},
      {"20200131101112", "yyyymmddhh24miss"},
      {"202001", "yyyymm"},
      {"100000", "yymmdd"},
      {"10:11:12", "hh24:mi:ss"},
      {"10:11:12 PM", "hh24:mi:ss AM"},
      {"Jan 5 2020 10:11AM", "mon dd yyyy hh:miAM"},
      {"05 Jan 2020", "dd mon yyyy"},
      {"05 März 2020", "dd mon yyyy"},
      {"Sun, 05 Jan 2020", "dy, dd mon yyyy"},
      {"Sun Jan 05 2020 10:11:12 GMT+0100", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
      {"Sun Jan 05 10:11:12 +0100 2020", "dy mon dd hh24:mi:ss TZR yyyy"},
      {"05/Jan/2020:10:11:12 +0100", "dd/mon/yyyy:hh24:mi:ss TZR"},
      // Upper-cased, trimmed and unquoted before matching.
      {"2020-01-31t10:11:12z", "yyyy-mm-ddThh24:mi:ssZ"},
      {"  2020-01-31  ", "yyyy-mm-dd"},
      {"\"2020-01-31\"", "yyyy-mm-dd"},
      {"'2020-01-31'", "yyyy-mm-dd"},
      {"ISODate(\"2020-01-31T10:11:12Z\")", "ISODate"},
      {"isodate(\"2020-01-31T10:11:12Z\")", "ISODate"},
      // Excel serial numbers, tried last and on the value as given.
      {"5", "Excel Date"},
      {"2.5", "Excel DateTime"},
      {"0.5", "Excel DateTime"},
      {" 5", "Cannot Detect"},
      {"-3", "Cannot Detect"},
      {"1.5e3", "Cannot Detect"},
      {"abc", "Cannot Detect"},
      {"", "Cannot Detect"},
      {"2020-13-01", "Cannot Detect"},
  };
  // One default-built detector serves every case; SCOPED_TRACE tags each failure with the value
  // that caused it.
  const TDateFormatDetector detector;
  for (const TDetectCase& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(detector.DetectFormat(QString::fromUtf8(c.Value)), QString::fromUtf8(c.Format));
  }
}

// A failed last value gives the mixed-case "Cannot Detect". The upper-case "CANNOT DETECT" marks a
// column with nothing to examine: no rows, an index past the row width, or only empty cells.
TEST(DateFormatDetector, LastNonEmptySampleDecidesAColumn) {
  const TDateFormatParser parser;
  EXPECT_EQ(parser.DetectColumnFormat(Column({"2020-01-31", "abc"}), 0), "Cannot Detect");
  EXPECT_EQ(parser.DetectColumnFormat(Column({"abc", "2020-01-31"}), 0), "yyyy-mm-dd");
  // An ambiguous last value takes the format the whole column fits: 01/02/2020 next to 31/01/2020
  // is day-first; alone it reads month-first. Mixed forms keep the last value's.
  EXPECT_EQ(parser.DetectColumnFormat(Column({"31/01/2020", "01/02/2020", ""}), 0), "dd/mm/yyyy");
  // Both values read month-first, and neither forces day-first, so the month-first reading stands.
  EXPECT_EQ(parser.DetectColumnFormat(Column({"01/02/2020", "03/04/2020"}), 0), "mm/dd/yyyy");
  // The forms differ, so the year-first last value keeps its own format instead of following the
  // day-first one before it.
  EXPECT_EQ(parser.DetectColumnFormat(Column({"31/01/2020", "2020-02-01"}), 0), "yyyy-mm-dd");
  // Here "N/A" is an ordinary non-empty sample and decides the column, unlike in the normalised
  // variant below.
  EXPECT_EQ(parser.DetectColumnFormat(Column({"2020-01-31", "N/A"}), 0), "Cannot Detect");
  EXPECT_EQ(parser.DetectColumnFormat({}, 0), "CANNOT DETECT");
  EXPECT_EQ(parser.DetectColumnFormat(Column({"2020-01-31"}), 1), "CANNOT DETECT");
  EXPECT_EQ(parser.DetectColumnFormat(Column({"", ""}), 0), "CANNOT DETECT");
}

// The SQL Server parser normalises the detected name, so "hh24" becomes "hh" and "fff" becomes
// "nnn". It skips "n/a" in either case. With nothing left to examine it falls back to
// DefaultFormat, but a value that fails detection still gives "Cannot Detect".
TEST(DateFormatDetector, NormalizedColumnFormatSkipsNotAvailableAndDefaults) {
  const TMsSqlDateFormatParser parser;
  EXPECT_EQ(parser.DetectColumnFormatNormalized(Column({"2020-01-31 10:00:00.123", "N/A", ""}), 0),
            "yyyy-mm-dd hh:mi:ss.nnn");
  EXPECT_EQ(parser.DetectColumnFormatNormalized(Column({"abc"}), 0), "Cannot Detect");
  EXPECT_EQ(parser.DetectColumnFormatNormalized(Column({"n/a", ""}), 0), "yyyy-mm-dd hh:mi:ss");
  EXPECT_EQ(parser.DetectColumnFormatNormalized(Column({"2020-01-31"}), 3), "yyyy-mm-dd hh:mi:ss");
  EXPECT_EQ(parser.DetectColumnFormatNormalized({}, 0), "yyyy-mm-dd hh:mi:ss");
}

// TDatePattern compiles a PCRE2 pattern over UTF-16 text. Match searches rather than anchoring at
// the start: in "at 10:11" the match starts at 3 and ends at 8, one past its last character.
// Groups are views into the text, and the optional group that took no part comes back as a null
// view.
TEST(DatePattern, GivesGroupsAndRangeOfTheFirstMatch) {
  const TDatePattern pattern(QStringLiteral(R"((\d{2}):(\d{2})(:\d{2})?$)"));
  QList<QStringView> groups;
  qsizetype start = 0;
  qsizetype end = 0;
  const QString text = QStringLiteral("at 10:11");
  ASSERT_TRUE(pattern.Match(text, &groups, &start, &end));
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 8);
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0], u"10");
  EXPECT_EQ(groups[1], u"11");
  EXPECT_TRUE(groups[2].isNull());
  EXPECT_FALSE(pattern.Match(QString()));
  // UsesJit has to agree with what the linked library reports it can compile with JIT.
  uint32_t jitAvailable = 0;
  pcre2_config_16(PCRE2_CONFIG_JIT, &jitAvailable);
  EXPECT_EQ(pattern.UsesJit(), jitAvailable != 0);
  // An invalid pattern throws Exception at construction instead of leaving an unusable object.
  EXPECT_THROW(TDatePattern(QStringLiteral("(unclosed")), Exception);
}
