// The date parsers of SQLite and PostgreSQL: any detected form to one ISO-8601 text or date-time.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/UDBObjectFactory.h"
#include "app/ULogger.h"
#include "app/UQuillmarrow.h"
#include "app/URttiUtil.h"
#include "platform/UException.h"
#include "typing/UPostgresDateFormatParser.h"
#include "typing/USqliteDateFormatParser.h"
#include "typing/UTableStruct.h"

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
      {"\"2020-01-31\"", "yyyy-mm-dd", "2020-01-31 00:00:00"},
      {"0.25", "Excel Time", "1899-12-30 06:00:00"},
      {"", "dd/mm/yyyy", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parser.ConvertValue(c.Value, c.Format), c.Text) << c.Value << " " << c.Format;
  for (const char* value : {"31/02/2020", "hello", "2020-13-01"}) {
    try {
      parser.ConvertValue(value, "");
      ADD_FAILURE() << value;
    } catch (const EConvertError& error) {
      EXPECT_TRUE(error.Message().contains(value)) << error.Message().toStdString();
    }
  }
  EXPECT_EQ(parser.NormalizeFormat("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh24:mi:ss.fff");

  TPostgresDateFormatParser postgres;
  EXPECT_EQ(postgres.ToDateTime("05 Jan 2020", "detect per record"), QDateTime(QDate(2020, 1, 5), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(postgres.ConvertValue("20200131", "yyyymmdd"), "2020-01-31 00:00:00");
}

TEST(IsoDateParsers, TheStructureOfAKindTakesItsParser) {
  TRttiUtil::Reset();
  RegisterProgramClasses();
  TDBTableStruct table;
  table.SetDBType("Sqlite");
  EXPECT_NE(dynamic_cast<TSqliteDateFormatParser*>(table.DateParser()), nullptr);
  table.SetDBType("Postgres");
  EXPECT_NE(dynamic_cast<TPostgresDateFormatParser*>(table.DateParser()), nullptr);
  EXPECT_NE(dynamic_cast<TPostgresDateFormatParser*>(TDBConvertObjectFactory::CreateDateFormatParser("PostgreSQL").get()),
            nullptr);
  TLog::Finalize();
  TRttiUtil::Reset();
}
