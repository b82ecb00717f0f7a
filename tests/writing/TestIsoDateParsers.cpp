// The date parsers of SQLite and PostgreSQL: any detected form to one ISO-8601 text or date-time.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "typing/UPostgresDateFormatParser.h"
#include "typing/USqliteDateFormatParser.h"
#include "typing/UTableStruct.h"

// Each case pairs a value with the format set for its column and the text SQLite's parser must
// give; an empty value gives an empty text whatever the format.
TEST(IsoDateParsers, EveryFormToOneTextAndImpossibleDatesRefused) {
  TSqliteDateFormatParser parser;
  const struct {
    const char* Value;
    const char* Format;
    const char* Text;
  } cases[] = {
      {"31/01/2020", "dd/mm/yyyy", "2020-01-31 00:00:00"},
      {"2020-02-03", "dd/mm/yyyy", "2020-02-03 00:00:00"},  // a value of another form: its own
      {"31/01/2020", "detect per record", "2020-01-31 00:00:00"},
      {"31/01/2020", "auto detect", "2020-01-31 00:00:00"},
      {"31/01/2020", "", "2020-01-31 00:00:00"},
      {"2020-01-31 10:11:12.5", "yyyy-mm-dd hh24:mi:ss.f", "2020-01-31 10:11:12.500"},
      {"2020-01-31 10:11:12.000", "yyyy-mm-dd hh24:mi:ss.fff", "2020-01-31 10:11:12"},
      // Six fraction digits kept, more rounded; an offset dropped: SQLite keeps the wall clock.
      {"2020-01-31 10:11:12.123456", "yyyy-mm-dd hh24:mi:ss.ffffff", "2020-01-31 10:11:12.123456"},
      {"2020-01-31 10:11:12.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff", "2020-01-31 10:11:12.123457"},
      {"2020-01-31T10:11:12-05:00", "yyyy-mm-ddThh24:mi:ssTZR", "2020-01-31 10:11:12"},
      {"2020-01-31T10:11:12.000001Z", "", "2020-01-31 10:11:12.000001"},
      {"\"2020-01-31\"", "yyyy-mm-dd", "2020-01-31 00:00:00"},
      {"0.25", "Excel Time", "1899-12-30 06:00:00"},
      {"", "dd/mm/yyyy", ""},
  };
  // The value and format are streamed after the check, so a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(parser.ConvertValue(c.Value, c.Format), c.Text) << c.Value << " " << c.Format;
  // None of these has a valid reading: 31 February, month 13 or a plain word. Detection must throw
  // EConvertError whose message quotes the value; ADD_FAILURE is reached only when nothing was
  // thrown.
  for (const char* value : {"31/02/2020", "hello", "2020-13-01"}) {
    try {
      parser.ConvertValue(value, "");
      ADD_FAILURE() << value;
    } catch (const EConvertError& error) {
      EXPECT_TRUE(error.Message().contains(value)) << error.Message().toStdString();
    }
  }
  // A format already written in the parser's own notation passes NormalizeFormat unchanged.
  EXPECT_EQ(parser.NormalizeFormat("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh24:mi:ss.fff");

  TPostgresDateFormatParser postgres;
  // PostgreSQL's parser also returns a TTimestamp. A date without a time, such as "05 Jan 2020"
  // read by detection, is midnight of 5 January.
  EXPECT_EQ(postgres.ToTimestamp("05 Jan 2020", "detect per record"), TTimestamp(QDate(2020, 1, 5), QTime(0, 0)));
  // The compact yyyymmdd form gives the same ISO text as SQLite's parser does.
  EXPECT_EQ(postgres.ConvertValue("20200131", "yyyymmdd"), "2020-01-31 00:00:00");
}

// The commonest forms are read by their fixed layout, without the pattern table; both ways must
// give the same timestamp, offset and microseconds included.
TEST(IsoDateParsers, FixedLayoutsReadAsThePatternTableDoes) {
  TPostgresDateFormatParser parser;
  for (const char* value :
       {"2020-01-31 10:11:12", "2020-01-31", "2020-01-31 10:11:12.123", "2020-01-31T10:11:12", "2020-01-31T10:11:12Z",
        "2020-01-31T10:11:12.123", "2020-01-31T10:11:12.123Z", "2020-01-31 10:11:12.123456", "2020-01-31T10:11:12.123456",
        "2020-01-31T10:11:12.000001Z", "2020-01-31T10:11:12-05:30", "2020-01-31T10:11:12.250+01:00",
        "2020-01-31T10:11:12+00:00", "2020/01/31", "20200131", "31/01/2020", "01/31/2020", "31.01.2020", "31-01-2020"}) {
    SCOPED_TRACE(value);
    // DetectFormat names the form, and ParseTimestamp reads it through the pattern table; that
    // reading is the reference for both fixed-layout calls below.
    const QString format = parser.DetectFormat(value);
    const TTimestamp general = parser.ParseTimestamp(value, format);
    // The reference must not be 1 January 1900, so the equalities below cannot pass with both
    // readings at that date.
    EXPECT_NE(general.Date(), QDate(1900, 1, 1));
    EXPECT_EQ(parser.ToTimestamp(value, format), general);
    EXPECT_EQ(parser.ToTimestamp(value, "detect per record"), general);
  }
  // With an empty format the offset survives: IsoText writes it after the wall-clock time, whereas
  // SQLite's parser drops it.
  EXPECT_EQ(parser.ToTimestamp("2020-01-31T10:11:12-05:30", "").IsoText(), "2020-01-31 10:11:12-05:30");
}

TEST(IsoDateParsers, TheStructureOfAKindTakesItsParser) {
  // The registry is cleared and refilled before SetDBType, which picks the parser by kind name; it
  // is cleared again at the end so that later tests start empty.
  TRttiUtil::Reset();
  RegisterProgramClasses();
  TDBTableStruct table;
  table.SetDBType("Sqlite");
  EXPECT_NE(dynamic_cast<TSqliteDateFormatParser*>(table.DateParser()), nullptr);
  table.SetDBType("Postgres");
  EXPECT_NE(dynamic_cast<TPostgresDateFormatParser*>(table.DateParser()), nullptr);
  // The factory also accepts the spelling "PostgreSQL"; the object it returns lives only until the
  // end of the check.
  EXPECT_NE(dynamic_cast<TPostgresDateFormatParser*>(TDBConvertObjectFactory::CreateDateFormatParser("PostgreSQL").get()),
            nullptr);
  TLog::Finalize();
  TRttiUtil::Reset();
}
