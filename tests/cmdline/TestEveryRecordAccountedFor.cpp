// Every record of a file a user really has is accounted for, through the real executable, into
// SQLite and PostgreSQL: it is in the table, or it is counted as failed, named in the log and
// copied to the bad-rows file as the source had it; the log's totals are the rows in the table.

#include "CommandLineFixture.h"

namespace {

struct TRecordCase {
  const char* Name;
  const char* File;
  QByteArray Content;
  TKeys Session;           // keys over the defaults of CommandLineTest::Session
  QStringList Setup;       // statements before the run ("T" stands for the table)
  QStringList Rows;        // "select <Select> from T order by id"
  int Total;               // "Total Convert Records: "; -1: the session does not load, no totals
  QByteArray Bad;          // the bad-rows file after its byte order mark; empty: no such file
  int Exit;
  const char* LogHolds;    // a text some log line holds; empty: none
  const char* Columns = "id integer, name varchar(40), extra varchar(40)";  // of the table
  const char* Select = "id, name, extra";                                   // the rows' columns
};

QByteArray Numbered(int first, int last) {
  QByteArray text;
  for (int i = first; i <= last; ++i) text += "{\"id\":" + QByteArray::number(i) + ",\"name\":\"n" + QByteArray::number(i) + "\"}\n";
  return text;
}

// A pretty-printed record longer than the hundred lines the multiple-line layout test reads.
QByteArray LongRecord(int id) {
  QByteArray text = "{\n";
  for (int i = 0; i < 105; ++i) text += "  \"m" + QByteArray::number(i) + "\": " + QByteArray::number(i) + ",\n";
  return text + "  \"id\": " + QByteArray::number(id) + ",\n  \"name\": \"n" + QByteArray::number(id) + "\"\n}\n";
}

QByteArray LateMember() {
  QByteArray text = Numbered(1, 11);
  return text + "{\"id\":12,\"name\":\"n12\",\"extra\":\"x\"}\n";
}

// Dates of one column are read in one day/month order, the one its sample rows show.
const char* const DateColumns = "id integer, ship_date timestamp, d timestamp";
const char* const DateTexts = "id, cast(ship_date as varchar(30)), cast(d as varchar(30))";

QByteArray Dates(int first, int last, const char* date) {
  QByteArray text;
  for (int i = first; i <= last; ++i) {
    const QByteArray value = QString::fromLatin1(date).arg(i, 2, 10, QChar(u'0')).toLatin1();
    text += "{\"id\":" + QByteArray::number(i) + ",\"ship_date\":\"" + value + "\",\"d\":\"" + value + "\"}\n";
  }
  return text;
}

QStringList DateRows(int first, int last, const char* date) {
  QStringList rows;
  for (int i = first; i <= last; ++i) {
    const QString value = QString::fromLatin1(date).arg(i, 2, 10, QChar(u'0'));
    rows.append(QString("%1|%2|%2").arg(i).arg(value));
  }
  return rows;
}

const TKeys IdAndName{{"Columns", "1|2"}, {"SelectedColumnNames", "id|name"}, {"DestFields", "id***|name***"}};

const TRecordCase RecordCases[] = {
    {"a line that does not parse is one failed record", "broken.jsonl",
     "{\"id\":1,\"name\":\"a\"}\n{\"id\":2,\"name\":\"b\"}\n{\"id\":3,\"name\":\"c\"}\n{\"id\":4,\"name\":\"broken\n"
     "{\"id\":5,\"name\":\"e\"}\n{\"id\":6,\"name\":\"f\"}\n",
     {}, {}, {"1|a|NULL", "2|b|NULL", "3|c|NULL", "5|e|NULL", "6|f|NULL"}, 5, "{\"id\":4,\"name\":\"broken\r\n", 1,
     "Can not parse JSON on line 4 in file"},
    {"a trailing blank line is no record", "trailing-blank.jsonl", "{\"id\":1,\"name\":\"a\"}\n{\"id\":2,\"name\":\"b\"}\n{\"id\":3,\"name\":\"c\"}\n\n",
     {}, {}, {"1|a|NULL", "2|b|NULL", "3|c|NULL"}, 3, "", 0, ""},
    {"blank lines further down are no records", "blank-later.jsonl", Numbered(1, 5) + "\n  \n" + Numbered(6, 7),
     {}, {}, {"1|n1|NULL", "2|n2|NULL", "3|n3|NULL", "4|n4|NULL", "5|n5|NULL", "6|n6|NULL", "7|n7|NULL"}, 7, "", 0, ""},
    {"values on one line are records", "one-line.json", "{\"id\":1,\"name\":\"a\"}{\"id\":2,\"name\":\"b\"} {\"id\":3,\"name\":\"c\"}",
     {}, {}, {"1|a|NULL", "2|b|NULL", "3|c|NULL"}, 3, "", 0, ""},
    {"pretty-printed records longer than a hundred lines", "long.json", LongRecord(1) + LongRecord(2) + LongRecord(3),
     IdAndName, {}, {"1|n1|NULL", "2|n2|NULL", "3|n3|NULL"}, 3, "", 0, ""},
    // A session's file is read when the session loads: a file that holds no records makes the
    // session unusable, and nothing runs.
    // A data item the document does not hold is no record; it once wrote one row of NULLs.
    {"a data item the document lacks", "renamed.json", "{\"data\": {\"sales\": [{\"id\": 1, \"name\": \"a\"}]}}",
     {{"DataItem", "{}|data|orders"}, {"DestFields", "id***|name***"}}, {"insert into T values (100, 'old', null)"},
     {"100|old|NULL"}, 0, "", 1, "The data item {}|data|orders is not in the file \""},
    {"a file of white space is empty", "blank.json", " \n\t\n", {}, {}, {}, -1, "", 2, "[error]\tThe file is empty: "},
    {"text after the document is an error at its place", "junk.json", "{\"id\":1,\"name\":\"a\"}\ngarbage\n", {}, {}, {}, -1, "",
     2, "[error]\tInvalid value start character \"g\", at line 2, col 1"},
    {"a member first met in the twelfth record, named by the destination fields", "late.jsonl", LateMember(),
     {{"DestFields", "id***|name***|extra***"}}, {},
     {"1|n1|NULL", "2|n2|NULL", "3|n3|NULL", "4|n4|NULL", "5|n5|NULL", "6|n6|NULL", "7|n7|NULL", "8|n8|NULL", "9|n9|NULL",
      "10|n10|NULL", "11|n11|NULL", "12|n12|x"},
     12, "", 0, ""},
    {"a member first met in the twelfth record, selected by name", "late-selected.jsonl", LateMember(),
     {{"Columns", "1|2"}, {"SelectedColumnNames", "id|extra"}, {"DestFields", "id***|extra***"}}, {},
     {"1|NULL|NULL", "2|NULL|NULL", "3|NULL|NULL", "4|NULL|NULL", "5|NULL|NULL", "6|NULL|NULL", "7|NULL|NULL", "8|NULL|NULL",
      "9|NULL|NULL", "10|NULL|NULL", "11|NULL|NULL", "12|NULL|x"},
     12, "", 0, ""},
    {"a member the record lacks is NULL, an empty string is empty", "absent.jsonl",
     "{\"id\":1,\"name\":\"a\",\"extra\":\"e\"}\n{\"id\":2}\n{\"id\":3,\"name\":\"\",\"extra\":null}\n", {}, {},
     {"1|a|e", "2|NULL|NULL", "3||NULL"}, 3, "", 0, ""},
    {"the exact name is selected before one in another letter case", "case.jsonl",
     "{\"id\":1,\"Name\":\"upper\",\"name\":\"lower\"}\n{\"id\":2,\"name\":\"only\"}\n",
     {{"Columns", "1|3"}, {"SelectedColumnNames", "id|name"}, {"DestFields", "id***|name***"}}, {},
     {"1|lower|NULL", "2|only|NULL"}, 2, "", 0, ""},
    {"a replace whose records all fail leaves the table as it was", "replace-nothing.jsonl", "{x}\n{y}\n",
     {{"LoadType", "1"}}, {"insert into T values (100, 'old', null)"}, {"100|old|NULL"}, 0, "{x}\r\n{y}\r\n", 1, ""},
    {"a replace replaces with the records that load", "replace-some.jsonl", "{\"id\":1,\"name\":\"a\"}\n{\"id\":2,\n{\"id\":3,\"name\":\"c\"}\n",
     {{"LoadType", "1"}}, {"insert into T values (100, 'old', null)"}, {"1|a|NULL", "3|c|NULL"}, 2, "{\"id\":2,\r\n", 1, ""},
    // 11/08/2020 alone reads month-first; next to 15/01/2019 the column is day-first.
    {"a day-first date column with an ambiguous value", "day-first.jsonl",
     "{\"id\":1,\"ship_date\":\"15/01/2019\",\"d\":\"15/01/2019\"}\n"
     "{\"id\":2,\"ship_date\":\"11/08/2020\",\"d\":\"11/08/2020\"}\n"
     "{\"id\":3,\"ship_date\":\"25/08/2020\",\"d\":\"25/08/2020\"}\n",
     {}, {}, {"1|2019-01-15 00:00:00|2019-01-15 00:00:00", "2|2020-08-11 00:00:00|2020-08-11 00:00:00",
              "3|2020-08-25 00:00:00|2020-08-25 00:00:00"},
     3, "", 0, "", DateColumns, DateTexts},
    // The sample rows show month-first dates only; a day-first one further down is not read in
    // another order than its column's, it is refused.
    {"a day-first date past the month-first sample rows", "late-day-first.jsonl",
     Dates(1, 11, "03/%1/2020") + "{\"id\":12,\"ship_date\":\"25/08/2020\",\"d\":\"25/08/2020\"}\n" +
         Dates(13, 13, "03/%1/2020"),
     {}, {}, DateRows(1, 11, "2020-03-%1 00:00:00") + DateRows(13, 13, "2020-03-%1 00:00:00"), 12,
     "{\"id\":12,\"ship_date\":\"25/08/2020\",\"d\":\"25/08/2020\"}\r\n", 1, "Value: 25/08/2020", DateColumns, DateTexts},
};

class RecordFidelityTest : public CommandLineTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(RecordFidelityTest, EveryRecordIsInTheTableOrCountedNamedAndFiled) {
  const bool postgres = GetParam();
  if (postgres) REQUIRE_PG_TEST_SERVER();
  for (const TRecordCase& c : RecordCases) {
    SCOPED_TRACE(c.Name);
    QFile::remove(Log);
    const auto db = Destination(postgres);
    const QString table = db->Table("records");
    db->Exec("create table " + table + " (" + c.Columns + ")");
    for (const QString& statement : c.Setup) db->Exec(QString(statement).replace("T", table));
    const QString data = Write(c.File, c.Content);
    const QString badFile = data.left(data.lastIndexOf('.')) + "_bad.txt";
    QFile::remove(badFile);
    TKeys keys{{"SourceFile", data}, {"DestSchema", db->Schema}, {"DestTable", "records"}};
    keys.append(c.Session);
    const TProcessResult result = Run(QStringList{"session=" + Session("records.jif", keys, false)} + db->Logon);
    const QStringList log = LogLines();
    const QString logText = log.join('\n');
    EXPECT_EQ(result.ExitCode, c.Exit) << logText.toStdString();
    EXPECT_EQ(ReadRows(db->Connection.get(), QString("select ") + c.Select + " from " + table + " order by id"), c.Rows);
    if (c.Total >= 0) EXPECT_TRUE(log.contains(QString("Total Convert Records: %1").arg(c.Total))) << logText.toStdString();
    if (c.Bad.isEmpty())
      EXPECT_FALSE(QFile::exists(badFile));
    else
      EXPECT_EQ(ReadBytes(badFile), "\xEF\xBB\xBF" + c.Bad);
    if (*c.LogHolds) EXPECT_TRUE(logText.contains(c.LogHolds)) << logText.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordFidelityTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

TEST_F(CommandLineTest, TheErrorLimitCountsRecordsThatDoNotParseAndKeepsWhatWasWritten) {
  QByteArray content = Numbered(1, 1200);
  for (const int broken : {1100, 1150, 1160}) {
    const QByteArray line = "{\"id\":" + QByteArray::number(broken) + ",\"name\":\"n" + QByteArray::number(broken) + "\"}\n";
    content.replace(line, "{\"id\":" + QByteArray::number(broken) + ",\n");
  }
  const QString data = Write("limited.jsonl", content);
  Exec("create table orders(id integer, name text)");
  const TProcessResult result = Run({"session=" + Session("limited.jif", {{"SourceFile", data}, {"ErrorsToAllow", "2"}})});
  EXPECT_EQ(result.ExitCode, 1);
  // The third failure passes the limit: the run stops there, and what was written stays.
  EXPECT_EQ(Rows("select count(*), max(id) from orders"), QStringList{"1157|1159"});
  const QStringList log = LogLines();
  EXPECT_TRUE(log.contains("Total Convert Records: 1157")) << log.join('\n').toStdString();
  EXPECT_TRUE(log.contains("Maxinum error count (2) exceeded. "));
  EXPECT_EQ(BadIds(Folder + "/limited_bad.txt"), (QStringList{"1100", "1150", "1160"}));
}

TEST_F(CommandLineTest, RecordsTheServerLostWithItsConnectionAreCountedAsFailedAndFiledForLoadingAgain) {
  REQUIRE_PG_TEST_SERVER();
  const auto db = Destination(true);
  const QString table = db->Table("orders");
  db->Exec("create table " + table + " (id integer, name varchar(40))");
  // The server ends the connection in the middle of the second transaction, as when it stops.
  db->Exec("create function " + db->Schema + ".die() returns trigger language plpgsql as $$ begin if new.id = 1500 then "
           "perform pg_terminate_backend(pg_backend_pid()); end if; return new; end $$");
  db->Exec("create trigger die before insert on " + table + " for each row execute function " + db->Schema + ".die()");
  const QString data = Write("orders.jsonl", Numbered(1, 2000));
  // Record by record: records the server took and lost with the connection (batches lose them
  // with the batch, TestWriteStrategies).
  const QString session = Session(
      "orders.jif", {{"SourceFile", data}, {"DestSchema", db->Schema}, {"ErrorsToAllow", "0"}, {"WriteStrategy", "one_by_one"}},
      false);
  const TProcessResult result = Run(QStringList{"session=" + session} + db->Logon);
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(ReadRows(db->Connection.get(), "select count(*), min(id), max(id) from " + table), QStringList{"1000|1|1000"});
  const QStringList log = LogLines();
  const QString logText = log.join('\n');
  // The totals count what the server kept, not what was sent before it went.
  EXPECT_TRUE(log.contains("Total Convert Records: 1000")) << logText.toStdString();
  EXPECT_TRUE(logText.contains("1000 rows can not convert.")) << logText.toStdString();
  // A record passed as written and lost later is named like every other failed record.
  EXPECT_TRUE(logText.contains("Write Data Error, at:  Row 1001\nThe record was written, but the destination did not keep it."))
      << logText.toStdString();
  QStringList bad = BadIds(Folder + "/orders_bad.txt");
  std::sort(bad.begin(), bad.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
  QStringList expected;
  for (int id = 1001; id <= 2000; ++id) expected.append(QString::number(id));
  EXPECT_EQ(bad, expected);

  // Loading the bad-rows file again restores exactly the records that are missing.
  db->Exec("drop trigger die on " + table);
  QFile::remove(Log);
  const QString again = Session("again.jif", {{"SourceFile", Folder + "/orders_bad.txt"}, {"DestSchema", db->Schema}}, false);
  EXPECT_EQ(Run(QStringList{"session=" + again} + db->Logon).ExitCode, 0) << LogLines().join('\n').toStdString();
  EXPECT_EQ(ReadRows(db->Connection.get(), "select count(*), count(distinct id), min(id), max(id) from " + table),
            QStringList{"2000|2000|1|2000"});
}

TEST_F(CommandLineTest, AFolderRunFailsABrokenFileAloneAndTellsOfAConvertedFileItCannotMove) {
  Exec("create table orders(id integer, name text)");
  QDir().mkpath(Folder + "/in");
  // Sorts first and cannot be opened: once it ended the whole run.
  ASSERT_TRUE(QFile::link(Folder + "/nowhere.json", Folder + "/in/0-dangling.json"));
  Write("in/a.json", Numbered(1, 2));
  // A name that tries to pass for lines of the log.
  const QString forged = "b\n[2026-01-01 00:00:00:000] [info]\tTotal Convert Records: 99\r\nEnd Convert.json";
  Write("in/" + forged, Numbered(3, 4));
  Write("in/c.json", Numbered(5, 6));
  Write("done/c.json", "an earlier file of that name");
  QByteArray text = "[Load]\nConvertType=JsonSetToTable\nSourceType=JsonSet\nDestType=Table\nSourceStoreType=File\n";
  text += ("DataFolder=" + Folder + "/in\nRecursive=0\nFilter=*.json\nMoveFiles=1\nMoveToFolder=" + Folder + "/done\n").toUtf8();
  text += "DataItem=[]\nSublevel=1\nDestTable=orders\nLoadType=0\nLoadRowsType=All\nErrorsToAllow=50\n";
  text += ("[TargetDB]\nDBType=SQLite\nDatabase=" + Db + '\n').toUtf8();
  const TProcessResult result = Run({"session=" + Write("folder.jin", text)});

  // The dangling link is one failed item; the run goes on, and a file left behind makes it end 1.
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(Rows("select id from orders order by id"), (QStringList{"1", "2", "3", "4", "5", "6"}));
  const QStringList log = LogLines();
  const QString logText = log.join('\n');
  EXPECT_TRUE(log.contains("Failed (partly) 1 files")) << logText.toStdString();
  EXPECT_TRUE(log.contains(Folder + "/in/0-dangling.json")) << logText.toStdString();
  EXPECT_TRUE(QFile::exists(Folder + "/done/a.json"));
  EXPECT_TRUE(QFile::exists(Folder + "/done/" + forged));
  EXPECT_TRUE(QFile::exists(Folder + "/in/c.json"));
  EXPECT_EQ(ReadBytes(Folder + "/done/c.json"), "an earlier file of that name");
  EXPECT_TRUE(log.contains("[error]\tCannot move file \"" + Folder + "/in/c.json\" to \"" + Folder +
                           "/done/c.json\": a file of that name is already there"))
      << logText.toStdString();

  // The name is in the log with its line breaks escaped; no line of the log is anything but an
  // entry of its own time stamp or the further line of one.
  EXPECT_TRUE(logText.contains("b\\n[2026-01-01 00:00:00:000] [info]\\tTotal Convert Records: 99\\r\\nEnd Convert.json"))
      << logText.toStdString();
  EXPECT_EQ(log.count("Total Convert Records: 6"), 1);
  EXPECT_FALSE(log.contains("Total Convert Records: 99"));
  static const QRegularExpression entry("^(\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\] |\\t)");
  for (const QString& line : QString::fromUtf8(ReadBytes(Log)).split("\r\n", Qt::SkipEmptyParts))
    EXPECT_TRUE(entry.match(line).hasMatch()) << line.toStdString();
}
