// Date values through the real executable: one JSON file of dates written with and without an
// offset and with up to nine fraction digits, imported into columns with and without offset on
// the PostgreSQL test server and into a SQLite file, and read back in a fixed form.
//
// The PostgreSQL run has a session time zone far from UTC (PGTZ) and the process another one
// (TZ): a value with an offset must arrive as the moment it names whatever the zones, and a
// column without offset must keep the wall-clock time as written.

#include <QDir>
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"

namespace {

struct TDateCase {
  const char* Value;
  const char* Moment;     // timestamptz, in UTC
  const char* WallClock;  // timestamp
  const char* Date;       // date
  const char* Sqlite;     // the text SQLite keeps
};

// The PostgreSQL session runs in Asia/Tokyo (UTC+9, no daylight saving).
const TDateCase Cases[] = {
    {"2020-01-01T10:11:12+01:00", "2020-01-01 09:11:12.000000", "2020-01-01 10:11:12.000000", "2020-01-01",
     "2020-01-01 10:11:12"},
    {"2020-01-01T10:11:12Z", "2020-01-01 10:11:12.000000", "2020-01-01 10:11:12.000000", "2020-01-01",
     "2020-01-01 10:11:12"},
    // The moment lies on the next day in UTC; the date column keeps the day as written.
    {"2019-12-31T23:30:00.250-05:00", "2020-01-01 04:30:00.250000", "2019-12-31 23:30:00.250000", "2019-12-31",
     "2019-12-31 23:30:00.250"},
    {"2020-01-01 10:11:12.123456+05:45", "2020-01-01 04:26:12.123456", "2020-01-01 10:11:12.123456", "2020-01-01",
     "2020-01-01 10:11:12.123456"},
    {"2020-01-01T10:11:12.000001Z", "2020-01-01 10:11:12.000001", "2020-01-01 10:11:12.000001", "2020-01-01",
     "2020-01-01 10:11:12.000001"},
    // Python's isoformat and PostgreSQL's own output.
    {"2020-01-01T10:11:12.123456+01:00", "2020-01-01 09:11:12.123456", "2020-01-01 10:11:12.123456", "2020-01-01",
     "2020-01-01 10:11:12.123456"},
    // Seven digits are rounded to six.
    {"2020-01-01 10:11:12.1234567 -03:30", "2020-01-01 13:41:12.123457", "2020-01-01 10:11:12.123457", "2020-01-01",
     "2020-01-01 10:11:12.123457"},
    {"Sun, 05 Jan 2020 10:11:12 +0100", "2020-01-05 09:11:12.000000", "2020-01-05 10:11:12.000000", "2020-01-05",
     "2020-01-05 10:11:12"},
    {"ISODate(\"2020-01-31T10:11:12.500+01:00\")", "2020-01-31 09:11:12.500000", "2020-01-31 10:11:12.500000",
     "2020-01-31", "2020-01-31 10:11:12.500"},
    // Without an offset the session's zone applies to timestamptz, as it always did.
    {"2020-01-01 10:11:12", "2020-01-01 01:11:12.000000", "2020-01-01 10:11:12.000000", "2020-01-01",
     "2020-01-01 10:11:12"},
    {"2020-12-31 23:59:59.9999996", "2020-12-31 15:00:00.000000", "2021-01-01 00:00:00.000000", "2021-01-01",
     "2021-01-01 00:00:00"},
    {"2020-01-01 10:11:12.123456789", "2020-01-01 01:11:12.123457", "2020-01-01 10:11:12.123457", "2020-01-01",
     "2020-01-01 10:11:12.123457"},
};

class DateValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = MakeTestFolder("dates");
    Log = Folder + "/run.log";
    QByteArray json;
    for (int i = 0; i < int(std::size(Cases)); ++i) {
      const QByteArray value = QByteArray(Cases[i].Value).replace("\"", "\\\"");
      json += "{\"id\":" + QByteArray::number(i) + ",\"tz\":\"" + value + "\",\"ts\":\"" + value + "\",\"d\":\"" +
              value + "\"}\n";
    }
    Data = Folder + "/dates.jsonl";
    WriteBytes(Data, json);
  }

  // A 1 To 1 session of the named members of the records into the same columns of table t.
  QString Session(const QString& schema, const QStringList& columns) {
    QStringList numbers, fields;
    for (const QString& column : columns) {
      numbers.append(QString::number(QStringList{"id", "tz", "ts", "d"}.indexOf(column) + 1));
      fields.append(column + (column == "id" ? "***" : "**auto detect*"));
    }
    QByteArray text = "[Load]\nConvertType=JsonToTable\nSourceType=Json\nDestType=Table\nSourceStoreType=File\n";
    text += ("SourceFile=" + Data + "\nDataItem=[]\nSublevel=1\nDestSchema=" + schema +
             "\nDestTable=t\nLoadType=0\nColumns=" + numbers.join('|') + "\nSelectedColumnNames=" + columns.join('|') +
             "\nMapColumns=1\nDestFields=" + fields.join('|') +
             "\nLoadRowsType=All\nErrorsToAllow=0\n")
                .toUtf8();
    const QString name = Folder + "/dates.jif";
    WriteBytes(name, text);
    return name;
  }

  QString LogText() const { return QString::fromUtf8(ReadBytes(Log)); }

  static QStringList Rows(TConnection* connection, const QString& sql) {
    TUniQuery query(connection);
    query.SetSQL(sql);
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
      QStringList values;
      for (int i = 0; i < query.FieldCount(); ++i) values.append(query.Fields(i).IsNull() ? "NULL" : query.Fields(i).AsString());
      rows.append(values.join('|'));
    }
    return rows;
  }

  QString Folder, Log, Data;
};

}  // namespace

TEST_F(DateValuesTest, PostgreSqlColumnsWithOffsetGetTheMomentOthersTheWallClock) {
  REQUIRE_PG_TEST_SERVER();
  const TPgTestServer server = *PgTestServer();
  const QString schema = UniqueName("dates");
  auto connection = ConnectPgTestServer();
  const auto run = [&](const QString& sql) {
    TUniQuery query(connection.get());
    query.SetSQL(sql);
    query.Execute();
  };
  run("create schema " + schema);
  run("create table " + schema + ".t(id integer primary key, tz timestamptz, ts timestamp, d date)");
  const QString session = Session(schema, {"id", "tz", "ts", "d"});
  const TProcessResult result = RunQuillmarrow(
      {"session=" + session, "logfile=" + Log, "dbtype=PostgreSQL", "server=" + server.Host,
       "port=" + QString::number(server.Port), "database=" + server.Database, "username=" + server.User,
       "password=" + server.Password},
      {{"PGTZ", "Asia/Tokyo"}, {"TZ", "America/New_York"}}, 120000);
  EXPECT_EQ(result.ExitCode, 0) << LogText().toStdString();

  QStringList expected;
  for (int i = 0; i < int(std::size(Cases)); ++i)
    expected.append(QString::number(i) + '|' + Cases[i].Moment + '|' + Cases[i].WallClock + '|' + Cases[i].Date);
  const QStringList rows =
      Rows(connection.get(), "select id, to_char(tz at time zone 'UTC', 'YYYY-MM-DD HH24:MI:SS.US'), "
                             "to_char(ts, 'YYYY-MM-DD HH24:MI:SS.US'), to_char(d, 'YYYY-MM-DD') from " +
                                 schema + ".t order by id");
  EXPECT_EQ(rows, expected);
  run("drop schema " + schema + " cascade");
}

TEST_F(DateValuesTest, SqliteKeepsTheWallClockAsTextToTheMicrosecond) {
  const QString db = Folder + "/out.db";
  {
    auto connection = ConnectSqliteFile(db);
    TUniQuery query(connection.get());
    query.SetSQL("create table t(id integer primary key, d datetime)");
    query.Execute();
  }
  const QString session = Session("", {"id", "d"});
  const TProcessResult result =
      RunQuillmarrow({"session=" + session, "logfile=" + Log, "dbtype=SQLite", "database=" + db}, {{"TZ", "Asia/Tokyo"}}, 120000);
  EXPECT_EQ(result.ExitCode, 0) << LogText().toStdString();

  QStringList expected;
  for (int i = 0; i < int(std::size(Cases)); ++i) expected.append(QString::number(i) + "|text|" + Cases[i].Sqlite);
  auto connection = ConnectSqliteFile(db);
  EXPECT_EQ(Rows(connection.get(), "select id, typeof(d), d || '' from t order by id"), expected);
}
