// Parsing date texts into date-times, the plain parser's conversion, and the locale translator.

#include <QLocale>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UException.h"
#include "platform/URegionalSettings.h"
#include "typing/UDateFormatParser.h"
#include "typing/UMsSqlDateFormatParser.h"
#include "typing/USqliteDateFormatParser.h"

namespace {

struct TRegionalGuard {
  explicit TRegionalGuard(const char* locale) {
    TRegionalSettings::SetCurrent(TRegionalSettings::FromLocale(QLocale(QString::fromLatin1(locale))));
  }
  ~TRegionalGuard() { TRegionalSettings::ResetCurrent(); }
};

struct TParseCase {
  const char* Value;
  const char* Format;
  const char* Expected;  // yyyy-MM-dd HH:mm:ss.zzz
};

QString Text(const QDateTime& moment) { return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

void CheckParse(const TDateFormatParser& parser, const TParseCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TParseCase& c = cases[i];
    SCOPED_TRACE(std::string(c.Value) + " as " + c.Format);
    const QDateTime moment = parser.ParseDate(QString::fromUtf8(c.Value), QString::fromUtf8(c.Format));
    EXPECT_EQ(Text(moment), QString::fromUtf8(c.Expected));
    EXPECT_EQ(moment.timeSpec(), Qt::UTC);
  }
}

}  // namespace

TEST(DateFormatParser, ParsesValuesOfEveryKindOfFormat) {
  TRegionalGuard us("en_US");
  const TParseCase cases[] = {
      {"2020-01-31 10:11:12.123", "yyyy-mm-dd hh24:mi:ss.fff", "2020-01-31 10:11:12.123"},
      {"31/01/2020", "dd/mm/yyyy", "2020-01-31 00:00:00.000"},
      {"1/2/2020", "mm/dd/yyyy", "2020-01-02 00:00:00.000"},
      {"31/01/20", "dd/mm/yy", "2020-01-31 00:00:00.000"},
      {"Jan 5 2020 10:11AM", "mon dd yyyy hh:miAM", "2020-01-05 10:11:00.000"},
      {"05 Jan 2020", "dd mon yyyy", "2020-01-05 00:00:00.000"},
      // The wall clock of a value with an offset (the offset itself: ParseTimestamp).
      {"Sun, 05 Jan 2020 10:11:12 +0100", "dy, dd mon yyyy hh24:mi:ss TZR", "2020-01-05 10:11:12.000"},
      {"20200131101112", "yyyymmddhh24miss", "2020-01-31 10:11:12.000"},
      {"10:11:12", "hh24:mi:ss", "1900-01-01 10:11:12.000"},
      {"202001", "yyyymm", "2020-01-01 00:00:00.000"},
      // A value that does not match its format.
      {"abc", "yyyy-mm-dd", "1900-01-01 00:00:00.000"},
      {"2020-01-31", "dd/mm/yyyy", "1900-01-01 00:00:00.000"},
      {"2020-01-31", "no such format", "1900-01-01 00:00:00.000"},
  };
  CheckParse(TDateFormatParser(), cases, std::size(cases));
}

// Each row loaded a wrong date, or 1900-01-01, before it was mended.
TEST(DateFormatParser, MendedResults) {
  TRegionalGuard us("en_US");
  const TParseCase cases[] = {
      // Two-digit years pivot at 50, like SQL Server's default cutoff.
      {"31/01/99", "dd/mm/yy", "1999-01-31 00:00:00.000"},
      {"31/01/49", "dd/mm/yy", "2049-01-31 00:00:00.000"},
      {"31/01/50", "dd/mm/yy", "1950-01-31 00:00:00.000"},
      {"991231", "yymmdd", "1999-12-31 00:00:00.000"},
      // yyyymmdd keeps its century.
      {"19991231", "yyyymmdd", "1999-12-31 00:00:00.000"},
      {"20500101", "yyyymmdd", "2050-01-01 00:00:00.000"},
      // 12 AM is midnight, 12 PM noon; later hours are never pushed past 23.
      {"12:30:00 AM", "hh24:mi:ss AM", "1900-01-01 00:30:00.000"},
      {"12:30:00 PM", "hh24:mi:ss AM", "1900-01-01 12:30:00.000"},
      {"01:30:00 PM", "hh24:mi:ss AM", "1900-01-01 13:30:00.000"},
      {"11:59:59 PM", "hh24:mi:ss AM", "1900-01-01 23:59:59.000"},
      {"13:00:00 PM", "hh24:mi:ss AM", "1900-01-01 13:00:00.000"},
      {"Jan 5 2020 12:11AM", "mon dd yyyy hh:miAM", "2020-01-05 00:11:00.000"},
      {"01/31/20 12:05 PM", "mm/dd/yy hh:mi AM", "2020-01-31 12:05:00.000"},
      // Fractions count by place value; the digits after the seconds are never a year.
      {"2020-01-31 10:00:00.5", "yyyy-mm-dd hh24:mi:ss.f", "2020-01-31 10:00:00.500"},
      {"2020-01-31 10:00:00.45", "yyyy-mm-dd hh24:mi:ss.ff", "2020-01-31 10:00:00.450"},
      // Normalised formats (as the destination settings store them) and detection per record.
      {"2020-01-31 10:11:12.123", "yyyy-mm-dd hh:mi:ss.nnn", "2020-01-31 10:11:12.123"},
      {"2020-01-31 10:11:12", "yyyy-mm-dd hh:mi:ss", "2020-01-31 10:11:12.000"},
      {"31.01.2020 10:11:12", "detect per record", "2020-01-31 10:11:12.000"},
      // Values that detection upper-cases or unquotes.
      {"2020-01-31t10:11:12z", "yyyy-mm-ddThh24:mi:ssZ", "2020-01-31 10:11:12.000"},
      {"\"2020-01-31\"", "yyyy-mm-dd", "2020-01-31 00:00:00.000"},
      // ISODate and Excel serial numbers have no groups to read.
      {"ISODate(\"2020-01-31T10:11:12.123Z\")", "ISODate", "2020-01-31 10:11:12.123"},
      {"44000.5", "Excel DateTime", "2020-06-18 12:00:00.000"},
      {"44000", "Excel Date", "2020-06-18 00:00:00.000"},
  };
  CheckParse(TMsSqlDateFormatParser(), cases, std::size(cases));
}

// Every row lost its offset, or every digit past the third, before it was mended.
TEST(DateFormatParser, TimestampsKeepMicrosecondsAndTheOffsetTheValueNames) {
  TRegionalGuard us("en_US");
  const struct {
    const char* Value;
    const char* Format;
    const char* Expected;  // TTimestamp::IsoText
  } cases[] = {
      // Offsets in every form the table reads: signs, with and without a colon or minutes.
      {"2020-01-31T10:11:12+01:00", "yyyy-mm-ddThh24:mi:ssTZR", "2020-01-31 10:11:12+01:00"},
      {"2020-01-31T10:11:12.250-05:00", "yyyy-mm-ddThh24:mi:ss.fffTZR", "2020-01-31 10:11:12.250-05:00"},
      {"2020-01-31 10:11:12-0330", "yyyy-mm-dd hh24:mi:ssTZR", "2020-01-31 10:11:12-03:30"},
      {"2020:01:31 10:11:12+01", "yyyy:mm:dd hh24:mi:ssTZR", "2020-01-31 10:11:12+01:00"},
      {"2020-01-31 10:11:12.123456+05:45", "yyyy-mm-dd hh24:mi:ss.ffffffTZR", "2020-01-31 10:11:12.123456+05:45"},
      {"Sun, 05 Jan 2020 10:11:12 +0100", "dy, dd mon yyyy hh24:mi:ss TZR", "2020-01-05 10:11:12+01:00"},
      {"Sun Jan 05 2020 10:11:12 GMT-0800", "dy mon dd yyyy hh24:mi:ss GMTTZR", "2020-01-05 10:11:12-08:00"},
      {"Sun Jan 05 10:11:12 +0530 2020", "dy mon dd hh24:mi:ss TZR yyyy", "2020-01-05 10:11:12+05:30"},
      {"05/Jan/2020:10:11:12 -0700", "dd/mon/yyyy:hh24:mi:ss TZR", "2020-01-05 10:11:12-07:00"},
      // UTC by a letter, in either case, and inside ISODate.
      {"2020-01-31T10:11:12Z", "yyyy-mm-ddThh24:mi:ssZ", "2020-01-31 10:11:12+00:00"},
      {"2020-01-31t10:11:12.999999z", "yyyy-mm-ddThh24:mi:ss.ffffffZ", "2020-01-31 10:11:12.999999+00:00"},
      {"2020-01-31 10:11:12 UTC", "yyyy-mm-dd hh24:mi:ss UTC", "2020-01-31 10:11:12+00:00"},
      {"ISODate(\"2020-01-31T10:11:12.123+01:00\")", "ISODate", "2020-01-31 10:11:12.123+01:00"},
      {"2020-01-31T10:11:12+01:00", "detect per record", "2020-01-31 10:11:12+01:00"},
      // Six digits kept; more rounded half up, as the databases round them, across midnight.
      {"2020-01-31 10:00:00.123456", "yyyy-mm-dd hh24:mi:ss.ffffff", "2020-01-31 10:00:00.123456"},
      {"2020-01-31 10:11:12.1234567 +01:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR", "2020-01-31 10:11:12.123457+01:00"},
      {"2020-01-31 10:00:00.1234564", "yyyy-mm-dd hh24:mi:ss.fffffff", "2020-01-31 10:00:00.123456"},
      {"2020-01-31 10:00:00.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff", "2020-01-31 10:00:00.123457"},
      {"2020-12-31 23:59:59.9999995", "yyyy-mm-dd hh24:mi:ss.fffffff", "2021-01-01 00:00:00"},
      // No offset named: none carried.
      {"2020-01-31 10:11:12", "yyyy-mm-dd hh24:mi:ss", "2020-01-31 10:11:12"},
      {"44000.5", "Excel DateTime", "2020-06-18 12:00:00"},
  };
  const TMsSqlDateFormatParser parser;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Value) + " as " + c.Format);
    EXPECT_EQ(parser.ParseTimestamp(QString::fromUtf8(c.Value), QString::fromUtf8(c.Format)).IsoText(),
              QString::fromUtf8(c.Expected));
  }
}

TEST(DateFormatParser, ImpossiblePartsFailNamingTheValue) {
  TRegionalGuard us("en_US");
  const TDateFormatParser parser;
  const struct {
    const char* Value;
    const char* Format;
    const char* Message;
  } cases[] = {
      {"2020-02-30", "yyyy-mm-dd", "'2020-02-30' is not a valid date and time (year 2020, month 2, day 30, time 0:0:0.0)"},
      {"24:00:00", "hh24:mi:ss", "'24:00:00' is not a valid date and time (year 1900, month 1, day 1, time 24:0:0.0)"},
      {"0000-01-01", "yyyy-mm-dd", "'0000-01-01' is not a valid date and time (year 0, month 1, day 1, time 0:0:0.0)"},
      // A month name nobody can read would otherwise load as January.
      {"05 March 2020", "dd mon yyyy", "'05 March 2020' is not a valid date and time: unknown month name 'March'"},
      {"05 Okt 2020", "dd mon yyyy", "'05 Okt 2020' is not a valid date and time: unknown month name 'Okt'"},
      {"99999999", "Excel Date", "'99999999' is not a valid date and time"},
      // Rounded up past the last representable second.
      {"9999-12-31 23:59:59.9999999", "yyyy-mm-dd hh24:mi:ss.fffffff",
       "'9999-12-31 23:59:59.9999999' is not a valid date and time (year 9999, month 12, day 31, time 23:59:59.0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    try {
      parser.ParseDate(QString::fromUtf8(c.Value), QString::fromUtf8(c.Format));
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message(), QString::fromUtf8(c.Message));
    }
  }
}

TEST(DateFormatParser, ReadsLocalMonthNamesAndDesignators) {
  {
    TRegionalGuard german("de_DE");
    const TParseCase cases[] = {
        {"05 März 2020", "dd mon yyyy", "2020-03-05 00:00:00.000"},
        {"05 Okt. 2020", "dd mon yyyy", "2020-10-05 00:00:00.000"},
        {"05 Oct 2020", "dd mon yyyy", "2020-10-05 00:00:00.000"},
        {"44000,5", "Excel DateTime", "2020-06-18 12:00:00.000"},
    };
    CheckParse(TDateFormatParser(), cases, std::size(cases));
  }
  {
    TRegionalGuard french("fr_FR");
    const TParseCase cases[] = {
        {"05 févr. 2020", "dd mon yyyy", "2020-02-05 00:00:00.000"},
        {"5 juil. 2020", "dd mon yyyy", "2020-07-05 00:00:00.000"},
    };
    CheckParse(TDateFormatParser(), cases, std::size(cases));
  }
  {
    TRegionalGuard chinese("zh_CN");
    const TParseCase cases[] = {
        {"10:11:12 下午", "hh24:mi:ss AM", "1900-01-01 22:11:12.000"},
        {"12:11:12 上午", "hh24:mi:ss AM", "1900-01-01 00:11:12.000"},
    };
    CheckParse(TDateFormatParser(), cases, std::size(cases));
  }
}

TEST(DateFormatParser, PlainParserConvertsOnlyExcelNumbers) {
  TRegionalGuard us("en_US");
  TDateFormatParser parser;
  EXPECT_EQ(parser.DefaultFormat(), "yyyy-mm-dd hh24:mi:ss");
  EXPECT_EQ(parser.NormalizeFormat("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh24:mi:ss.fff");
  EXPECT_TRUE(parser.SpecialFormats().isEmpty());
  EXPECT_EQ(parser.ConvertValue("31/01/2020", "dd/mm/yyyy"), "31/01/2020");
  EXPECT_EQ(parser.ConvertValue("05 Jan 2020", "dd mon yyyy"), "05 Jan 2020");
  EXPECT_EQ(parser.ConvertValue("44000.5", "Excel DateTime"), "2020-06-18 12:00:00");
  EXPECT_EQ(parser.DetectFormatNormalized("abc"), "yyyy-mm-dd hh24:mi:ss");
  EXPECT_EQ(parser.DetectFormatNormalized("2020-01-31T10:11:12Z"), "yyyy-mm-ddThh24:mi:ssZ");
  ASSERT_EQ(parser.FormatChoices().size(), 88);
  EXPECT_EQ(parser.FormatChoices().first(), "Auto Detect");
  EXPECT_EQ(parser.FormatChoices().at(41), "yyyy-mm-dd");
}

TEST(DateLocaleTranslator, TranslatesTheRegionalNames) {
  TRegionalSettings settings = TRegionalSettings::FromLocale(QLocale(QStringLiteral("de_DE")));
  const TDateLocaleTranslator german(settings);
  EXPECT_TRUE(german.HasLocalMonthName("05 März 2020"));
  EXPECT_FALSE(german.HasLocalMonthName("05 Mar 2020"));
  EXPECT_EQ(german.LocalMonthsToEnglish("05 März 2020"), "05 mar 2020");
  EXPECT_EQ(german.MonthNamesToNumbers("2020-Dez.-05"), "2020-12-05");
  EXPECT_EQ(german.MonthNamesToNumbers("2020-Dec-05"), "2020-12-05");

  const TDateLocaleTranslator chinese(TRegionalSettings::FromLocale(QLocale(QStringLiteral("zh_CN"))));
  EXPECT_TRUE(chinese.HasLocalAmPm("10:11 下午"));
  EXPECT_EQ(chinese.LocalAmPmToEnglish("上午 10:11 下午"), "AM 10:11 PM");

  // Designators some locales leave empty must never match.
  settings.TimeAMString.clear();
  settings.TimePMString.clear();
  const TDateLocaleTranslator empty(settings);
  EXPECT_FALSE(empty.HasLocalAmPm("10:11:12 PM"));
  EXPECT_EQ(empty.LocalAmPmToEnglish("10:11:12"), "10:11:12");
}

TEST(TwoDigitYears, PivotAtFifty) {
  EXPECT_EQ(YearOfTwoDigits(0), 2000);
  EXPECT_EQ(YearOfTwoDigits(49), 2049);
  EXPECT_EQ(YearOfTwoDigits(50), 1950);
  EXPECT_EQ(YearOfTwoDigits(99), 1999);
}

TEST(TextToFloat, ReadsPlainDecimalsWithTheGivenSeparator) {
  const struct {
    const char* Text;
    const char* Separator;
    bool Readable;
  } cases[] = {
      {"2.5", ".", true},     {" -2.5 ", ".", true}, {"1e5", ".", true},  {".5", ".", true},
      {"2,5", ",", true},     {"2.5", ",", false},   {"2,5", ".", false}, {"1,234.5", ".", false},
      {"", ".", false},       {".", ".", false},     {"1e", ".", false},  {"inf", ".", false},
      {"1e999", ".", false},  {"١٢", ".", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    double value = 0;
    EXPECT_EQ(TextToFloat(QString::fromUtf8(c.Text), QString::fromUtf8(c.Separator), &value), c.Readable);
  }
}

// A column's values are read in the one day/month order of its format: a value that has the
// other order only is refused, never read in it. Another form of the same order (a date alone in
// a date-time column) and forms with one reading (year first, month names) are read in their own.
TEST(IsoDateParser, AColumnIsReadInOneDayMonthOrder) {
  TSqliteDateFormatParser parser;
  const struct {
    const char* Value;
    const char* Format;
    const char* Text;  // TTimestamp::IsoText; empty: refused
  } cases[] = {
      {"11/08/2020", "dd/mm/yyyy", "2020-08-11 00:00:00"},
      {"11/08/2020", "mm/dd/yyyy", "2020-11-08 00:00:00"},
      {"25/08/2020", "mm/dd/yyyy", ""},
      {"08/25/2020", "dd/mm/yyyy", ""},
      {"25.08.2020", "mm/dd/yyyy", ""},
      {"31/01/2020", "yyyy-mm-dd hh24:mi:ss", ""},
      {"31/12/20", "mm/dd/yy", ""},           // not 2031-12-20 either: a two-digit year first has two readings
      {"20/03/15", "yyyy-mm-dd", ""},
      {"01/02/2020", "yyyy-mm-dd", "2020-01-02 00:00:00"},  // a year-first column's other forms are month-first
      {"11/08/2020", "dd/mm/yyyy hh24:mi:ss", "2020-08-11 00:00:00"},
      {"11/08/2020", "mm/dd/yyyy hh24:mi:ss", "2020-11-08 00:00:00"},
      {"25-08-2020", "dd/mm/yyyy", "2020-08-25 00:00:00"},
      {"2020-02-03", "dd/mm/yyyy", "2020-02-03 00:00:00"},
      {"05 Jan 2020", "mm/dd/yyyy", "2020-01-05 00:00:00"},
      {"44000.5", "dd/mm/yyyy", "2020-06-18 12:00:00"},
      // Chosen explicitly, detection per record reads each value in its own order.
      {"25/08/2020", "detect per record", "2020-08-25 00:00:00"},
      {"11/08/2020", "detect per record", "2020-11-08 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Value) + " as " + c.Format);
    if (*c.Text) {
      EXPECT_EQ(parser.ToTimestamp(c.Value, c.Format).IsoText(), c.Text);
      EXPECT_EQ(parser.ConvertValue(c.Value, c.Format), c.Text);
      continue;
    }
    const QString message = QString("'%1' is not a valid date and time").arg(c.Value);
    try {
      parser.ToTimestamp(c.Value, c.Format);
      ADD_FAILURE() << "read";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message(), message);
    }
    try {
      parser.ConvertValue(c.Value, c.Format);
      ADD_FAILURE() << "converted";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
}
