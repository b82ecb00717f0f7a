// The texts SQL Server receives for date values: the rewrites of the special formats, the common
// steps, the regional names and the Excel serial numbers.

#include <QLocale>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "connection/UDBObjectFactory.h"
#include "platform/UException.h"
#include "platform/URegionalSettings.h"
#include "platform/URttiUtil.h"
#include "typing/UMsSqlDateFormatParser.h"

namespace {

// Installs a locale's regional settings for the test's scope and restores the default when it
// ends. Month names, AM/PM designators and the decimal separator therefore never leak between
// tests. The guard must live longer than the parser calls it covers.
struct TRegionalGuard {
  explicit TRegionalGuard(const char* locale) {
    TRegionalSettings::SetCurrent(TRegionalSettings::FromLocale(QLocale(QString::fromLatin1(locale))));
  }
  ~TRegionalGuard() { TRegionalSettings::ResetCurrent(); }
};

// One conversion case: the value, its format and the text ConvertValue must return.
struct TConvertCase {
  const char* Value;
  const char* Format;  // as stored (normalised) or as detected
  const char* Expected;
};

// The parser is passed non-const because ConvertValue records the formats in which it met local
// names, as LocalMonthFormats shows. Each case is traced with its value and format.
void CheckConvert(TDateFormatParser& parser, const TConvertCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TConvertCase& c = cases[i];
    SCOPED_TRACE(std::string(c.Value) + " as " + c.Format);
    EXPECT_EQ(parser.ConvertValue(QString::fromUtf8(c.Value), QString::fromUtf8(c.Format)), QString::fromUtf8(c.Expected));
  }
}

}  // namespace

// Stored formats use SQL Server spelling, so "hh24" becomes "hh" and "fff" becomes "nnn". The
// default follows the same spelling. The choices list holds 88 names, while the detector's table
// has 87 entries.
TEST(MsSqlDateFormatParser, NormalisesFormatsForStorage) {
  const TMsSqlDateFormatParser parser;
  EXPECT_EQ(parser.NormalizeFormat("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh:mi:ss.nnn");
  EXPECT_EQ(parser.DefaultFormat(), "yyyy-mm-dd hh:mi:ss");
  EXPECT_EQ(parser.SpecialFormats().size(), 42);
  EXPECT_EQ(parser.FormatChoices().size(), 88);
  EXPECT_EQ(parser.FormatChoices().at(24), "yyyy-mm-dd hh:mi:ss.nnn");
}

// Day-first and two-digit-year forms become year-first or month-day-year dashed texts, and named
// months become unpadded numbers ("Jan" becomes "1"). Offsets and "UTC" are cut out, which can
// leave spaces behind. For example, "20.01.31" as yy.mm.dd takes year 20 to 2020 and gives
// "01-31-2020". "5-01-2020" has a one-digit day, so it passes through unchanged.
TEST(MsSqlDateFormatParser, RewritesEverySpecialFormat) {
  TRegionalGuard us("en_US");
  TMsSqlDateFormatParser parser;
  const TConvertCase cases[] = {
      {"31/01/2020", "dd/mm/yyyy", "2020-01-31"},
      {"31.01.2020", "dd.mm.yyyy", "2020-01-31"},
      {"31-01-2020", "dd-mm-yyyy", "2020-01-31"},
      {"5-01-2020", "dd-mm-yyyy", "5-01-2020"},
      {"31.01.2020.", "dd.mm.yyyy.", "2020-01-31"},
      {"20.01.31", "yy.mm.dd", "01-31-2020"},
      {"99/12/31", "yy/mm/dd", "12-31-1999"},
      {"31/01/20", "dd/mm/yy", "01-31-2020"},
      {"31.01.20", "dd.mm.yy", "01-31-2020"},
      {"31-01-20", "dd-mm-yy", "01-31-2020"},
      {"01/31/20", "mm/dd/yy", "01-31-2020"},
      {"01-31-20", "mm-dd-yy", "01-31-2020"},
      {"01.31.2020 10.11.12", "mm.dd.yyyy hh.mi.ss", "01/31/2020 10:11:12"},
      {"31.01.2020 10:11:12", "dd.mm.yyyy hh:mi:ss", "2020-01-31 10:11:12"},
      {"31.01.2020. 10:11:12", "dd.mm.yyyy. hh:mi:ss", "2020-01-31 10:11:12"},
      {"31/01/2020 10:11:12 PM", "dd/mm/yyyy hh:mi:ss AM", "2020-01-31 10:11:12 PM"},
      {"31/01/2020 10.11", "dd/mm/yyyy hh.mi", "2020-01-31 10:11"},
      {"31-01-20 10:11", "dd-mm-yy hh:mi", "2020-01-31 10:11"},
      {"01/31/20 10:11 PM", "mm/dd/yy hh:mi AM", "2020-01-31 10:11 PM"},
      {"01/31/20 10:11:12 PM", "mm/dd/yy hh:mi:ss AM", "2020-01-31 10:11:12 PM"},
      {"01/31/20 10:11:12", "mm/dd/yy hh:mi:ss", "2020-01-31 10:11:12"},
      {"2020_01_31_10:11:12", "yyyy_mm_dd_hh:mi:ss", "2020-01-31 10:11:12"},
      {"2020_01_31 10:11:12", "yyyy_mm_dd hh:mi:ss", "2020-01-31 10:11:12"},
      {"2020 01 31 10:11:12", "yyyy mm dd hh:mi:ss", "2020-01-31 10:11:12"},
      {"2020_01_31 10_11_12", "yyyy_mm_dd hh_mi_ss", "2020-01-31 10:11:12"},
      {"20200131101112", "yyyymmddhhmiss", "2020-01-31 10:11:12"},
      {"202001", "yyyymm", "2020-01-01"},
      {"2020-01", "yyyy-mm", "2020-01-01"},
      {"2020:01:31", "yyyy:mm:dd", "2020-01-31"},
      {"2020:01:31 10:11:12", "yyyy:mm:dd hh:mi:ss", "2020-01-31 10:11:12"},
      {"2020:01:31 10:11:12+01:00", "yyyy:mm:dd hh:mi:ssTZR", "2020-01-31 10:11:12"},
      {"2020-01-31-10.11.12.123456", "yyyy-mm-dd-hh.mi.ss.nnnnnn", "2020-01-31 10:11:12.123456"},
      {"2020/01/31 PM 10:11:12", "yyyy/mm/dd AM hh:mi:ss", "2020/01/31   10:11:12 PM"},
      {"05 Jan 20", "dd mon yy", "2020-1-05"},
      {"05-Jan-20", "dd-mon-yy", "2020-1-05"},
      {"05 Jan 2020", "dd mon yyyy", "2020-1-05"},
      {"05 Jan 2020 10:11:12:123", "dd mon yyyy hh:mi:ss:nnn", "2020-1-05 10:11:12:123"},
      {"Sun, 05 Jan 2020", "dy, dd mon yyyy", "2020-1-05"},
      {"Sun, 05 Jan 2020 10:11:12 +0100", "dy, dd mon yyyy hh:mi:ss TZR", "2020-1-05 10:11:12"},
      {"Sun Jan 05 2020 10:11:12 GMT+0100", "dy mon dd yyyy hh:mi:ss GMTTZR", "2020-1-05 10:11:12"},
      {"2020-01-31 10:11:12 UTC", "yyyy-mm-dd hh:mi:ss UTC", "2020-01-31 10:11:12 "},
  };
  // Runs all of the rewrite cases against the single parser built under the en_US guard above.
  CheckConvert(parser, cases, std::size(cases));
}

// Empty, unreadable and unknown-format values come back unchanged. "Z" and numeric offsets are
// stripped. "detect per record" detects each value first and then converts it. Excel serial 44000
// gives 2020-06-18, and 0.75 is three quarters of a day: 0.75 × 24 = 18, so 18:00:00.
TEST(MsSqlDateFormatParser, CommonStepsAndPassThrough) {
  TRegionalGuard us("en_US");
  TMsSqlDateFormatParser parser;
  const TConvertCase cases[] = {
      {"", "dd/mm/yyyy", ""},
      {"2020-01-31", "yyyy-mm-dd", "2020-01-31"},
      {"2020-1-5", "yyyy-mm-dd", "2020-1-5"},
      {"abc", "yyyy-mm-dd", "abc"},
      {"abc", "no such format", "abc"},
      {"2020-01-31 10:11:12.123", "yyyy-mm-dd hh:mi:ss.nnn", "2020-01-31 10:11:12.123"},
      {"2020-01-31 10:11:12+01:00", "yyyy-mm-dd hh:mi:ssTZR", "2020-01-31 10:11:12"},
      {"2020-01-31 10:11:12.1234567 +01:00", "yyyy-mm-dd hh:mi:ss.nnnnnnn TZR", "2020-01-31 10:11:12.1234567 "},
      {"ISODate(\"2020-01-31T10:11:12+01:00\")", "ISODate", "2020-01-31T10:11:12"},
      // The offset is dropped, "Z" included: this text is for columns without one.
      {"ISODate(\"2020-01-31T10:11:12.000Z\")", "ISODate", "2020-01-31T10:11:12.000"},
      {"2020-01-31t10:11:12z", "yyyy-mm-ddThh:mi:ssZ", "2020-01-31t10:11:12"},
      {"2020-01-31 10:11:12Z", "yyyy-mm-dd hh:mi:ssZ", "2020-01-31 10:11:12"},
      {"10:11:12 PM", "hh:mi:ss AM", "10:11:12 PM"},
      {"31/01/2020", "detect per record", "2020-01-31"},
      {"44000.5", "detect per record", "2020-06-18 12:00:00"},
      {"44000", "Excel Date", "2020-06-18"},
      {"0.75", "Excel Time", "18:00:00"},
      {"0.75", "Excel DateTime", "18:00:00"},
      {"abc", "Excel Date", "00:00:00"},
  };
  CheckConvert(parser, cases, std::size(cases));
  // Serial 3000000 counts about 8200 years of days and lies beyond the last representable date, so
  // the conversion throws EConvertError rather than returning the text.
  EXPECT_THROW(parser.ConvertValue("3000000", "Excel Date"), EConvertError);
}

// Each row reached the database as a wrong date (or one it rejects) before it was mended.
TEST(MsSqlDateFormatParser, MendedResults) {
  // Two-digit years go through the pivot at 50: 49 becomes 2049, while 50 and 75 stay in the
  // 1900s.
  TRegionalGuard us("en_US");
  TMsSqlDateFormatParser parser;
  // Each row reached the database as a wrong or rejected date before; the expected texts give SQL
  // Server no second reading of day and month.
  const TConvertCase cases[] = {
      // Two-digit years pivot at 50, like SQL Server's default cutoff.
      {"31/12/99", "dd/mm/yy", "12-31-1999"},
      {"31/12/49", "dd/mm/yy", "12-31-2049"},
      {"01/02/50", "mm/dd/yy", "01-02-1950"},
      {"31-01-99 10:11", "dd-mm-yy hh:mi", "1999-01-31 10:11"},
      {"01/31/75 10:11:12", "mm/dd/yy hh:mi:ss", "1975-01-31 10:11:12"},
      {"05 Jan 99", "dd mon yy", "1999-1-05"},
      // Day-first with a month name: SQL Server would read 05/1/2020 as the first of May.
      {"05/Jan/2020:10:11:12 +0100", "dd/mon/yyyy:hh:mi:ss TZR", "2020-1-05 10:11:12 "},
      // The zone is gone after the rewrite; the zone step must not take the minutes and seconds.
      {"Sun Jan 05 10:11:12 +0100 2020", "dy mon dd hh:mi:ss TZR yyyy", "2020-1-05   10:11:12"},
      // ISODate in any case, and without a zone.
      {"isodate(\"2020-01-31T10:11:12\")", "ISODate", "2020-01-31T10:11:12"},
      {"ISODate(\"2020-01-31T10:11:12.123\")", "ISODate", "2020-01-31T10:11:12.123"},
  };
  // Runs the mended cases; any one failing means an old misreading has come back.
  CheckConvert(parser, cases, std::size(cases));
}

// Each locale block builds its own parser under its own guard, so the local-name lists of one
// locale never reach the next.
TEST(MsSqlDateFormatParser, RegionalMonthNamesDesignatorsAndDecimalComma) {
  {
    TRegionalGuard german("de_DE");
    TMsSqlDateFormatParser parser;
    // Local abbreviations with a trailing point ("Okt.", "Dez.") map to month numbers, and English
    // names still work under a German locale. Excel serials accept either a point or the regional
    // comma.
    const TConvertCase cases[] = {
        {"05 März 2020", "dd mon yyyy", "2020-3-05"},
        {"05 Okt. 2020", "dd mon yyyy", "2020-10-05"},
        {"05 Oct 2020", "dd mon yyyy", "2020-10-05"},
        {"05-Dez.-20", "dd-mon-yy", "2020-12-05"},
        // Excel forms are detected with a point; a German user's decimal comma must not turn them into 0.
        {"44000.5", "Excel DateTime", "2020-06-18 12:00:00"},
        {"44000.5", "detect per record", "2020-06-18 12:00:00"},
        {"44000,5", "Excel DateTime", "2020-06-18 12:00:00"},
    };
    CheckConvert(parser, cases, std::size(cases));
    // "dd mon yyyy" met two local names ("März", "Okt.") but is listed once. The English "Oct"
    // case adds nothing, and formats keep the order in which they were first met.
    EXPECT_EQ(parser.LocalMonthFormats(), (QStringList{"dd mon yyyy", "dd-mon-yy"}));
  }
  {
    TRegionalGuard french("fr_FR");
    TMsSqlDateFormatParser parser;
    const TConvertCase cases[] = {
        {"05 févr. 2020", "dd mon yyyy", "2020-2-05"},
        {"5 juil. 2020", "dd mon yyyy", "2020-7-5"},
        {"05 mai 2020 10:11:12:123", "dd mon yyyy hh:mi:ss:nnn", "2020-5-05 10:11:12:123"},
    };
    CheckConvert(parser, cases, std::size(cases));
  }
  {
    TRegionalGuard chinese("zh_CN");
    TMsSqlDateFormatParser parser;
    const TConvertCase cases[] = {
        {"10:11:12 下午", "hh:mi:ss AM", "10:11:12 PM"},
        {"2020/01/31 上午 10:11:12", "yyyy/mm/dd AM hh:mi:ss", "2020/01/31   10:11:12 AM"},
    };
    CheckConvert(parser, cases, std::size(cases));
    // Formats where a local designator was translated are listed under the detector's "hh24"
    // spelling, not the "hh" spelling passed to ConvertValue.
    EXPECT_EQ(parser.LocalAmPmFormats(), (QStringList{"hh24:mi:ss AM", "yyyy/mm/dd AM hh:mi:ss"}));
  }
}

// ConvertValue fills LocalMonthFormats, and a second local name in the same format adds no
// duplicate. ResetCaches empties the list. Local names are still detected after the reset, and an
// unreadable value then yields the default format, not "Cannot Detect".
TEST(MsSqlDateFormatParser, LocalNameCachesLastUntilReset) {
  TRegionalGuard german("de_DE");
  TMsSqlDateFormatParser parser;
  EXPECT_EQ(parser.ConvertValue("05 März 2020", "dd mon yyyy"), "2020-3-05");
  EXPECT_EQ(parser.LocalMonthFormats(), QStringList{"dd mon yyyy"});
  EXPECT_EQ(parser.ConvertValue("05 Mai 2020", "dd mon yyyy"), "2020-5-05");
  parser.ResetCaches();
  EXPECT_TRUE(parser.LocalMonthFormats().isEmpty());
  EXPECT_EQ(parser.DetectFormatNormalized("05 März 2020 10:11:12:123"), "dd mon yyyy hh:mi:ss:nnn");
  EXPECT_EQ(parser.DetectFormatNormalized("abc"), "yyyy-mm-dd hh:mi:ss");
}

// The class must be registered under its qualified name before the factory can build it from the
// kind "MsSql". The dynamic_cast checks the concrete type, and the defaults must match a directly
// built parser.
TEST(MsSqlDateFormatParser, CreatedByKindThroughTheClassRegistry) {
  TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser.TMsSqlDateFormatParser");
  const auto parser = TDBConvertObjectFactory::CreateDateFormatParser("MsSql");
  ASSERT_NE(dynamic_cast<TMsSqlDateFormatParser*>(parser.get()), nullptr);
  EXPECT_EQ(parser->DefaultFormat(), "yyyy-mm-dd hh:mi:ss");
  EXPECT_EQ(parser->SpecialFormats().size(), 42);
}
