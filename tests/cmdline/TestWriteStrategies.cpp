// Batches through the copy protocol give what a statement per record gives: the same rows, the same
// bad-rows file and the same log, for every load type, with records the server refuses (a check
// constraint, a repeated key, a value too long) and records the load refuses itself (a date that is
// no date) in the same batches, with and without an error limit that stops the run inside a batch.
// Through the real executable; SQLite has no copy protocol and runs both settings record by record.

#include "CommandLineFixture.h"

namespace {

// 2,600 records over three commit points, with a failure every few dozen records.
QByteArray Records() {
  QByteArray text;
  for (int i = 1; i <= 2600; ++i) {
    int id = i, qty = i % 50;
    QByteArray name = "n" + QByteArray::number(i), day = "2024-01-" + QByteArray::number(i % 28 + 1).rightJustified(2, '0');
    if (i % 97 == 0) qty = -1;               // the check constraint
    if (i % 131 == 0) id = i - 1;            // the key of the record before
    if (i % 151 == 0) day = "2024-13-45";    // no date
    if (i % 173 == 0) name = "toolongname";  // longer than the column
    if (i % 113 == 0) name = "t\\tb\\\\c\\nd\\r";  // what the copy's text form escapes
    text += "{\"id\":" + QByteArray::number(id) + ",\"qty\":" + QByteArray::number(qty) + ",\"name\":\"" + name +
            "\",\"day\":\"" + day + "\"}\n";
  }
  return text;
}

struct TStrategyCase {
  const char* Name;
  const char* LoadType;  // the session's number
  bool UniqueKey;        // the table's id is its primary key
  const char* ErrorsToAllow;
};

const TStrategyCase StrategyCases[] = {
    {"append", "0", true, "0"},
    {"append stopped by the error limit inside a batch", "0", true, "50"},
    {"replace", "1", true, "0"},
    {"update", "2", true, "0"},
    {"update stopped by the error limit inside a batch", "2", true, "50"},
    {"upsert on a primary key", "3", true, "0"},
    {"upsert on a key without a unique index", "3", false, "0"},
};

struct TRunResult {
  int ExitCode;
  QStringList Rows;
  QByteArray Bad;
  QStringList Log;
  int Statements;  // insert and update statements the table saw
};

class WriteStrategyTest : public CommandLineTest, public ::testing::WithParamInterface<bool> {
 protected:
  TRunResult RunCase(const TStrategyCase& c, const QString& strategy) {
    QFile::remove(Log);
    const auto db = Destination(GetParam());
    const QString table = db->Table("t");
    db->Exec("create table " + table + " (id integer" + (c.UniqueKey ? " primary key" : "") +
             ", qty integer check (qty >= 0), name varchar(8), day date)");
    // Rows of earlier loads: for an update or upsert every third id, and ids no record has
    // (Replace removes them).
    if (QByteArray(c.LoadType) >= "2")
      db->Exec("insert into " + table +
               " with recursive ids(id) as (select 3 union all select id + 3 from ids where id < 3000) "
               "select id, 7, 'old', '2000-01-01' from ids");
    db->Exec("insert into " + table + " values (9001, 7, 'other', '2000-01-01')");
    db->Exec("create table " + db->Table("statements") + " (n integer)");
    const QString count = db->Postgres ? "create function " + db->Table("count_statement") +
                                             "() returns trigger language plpgsql as $$ begin insert into " +
                                             db->Table("statements") + " values (1); return null; end $$"
                                       : QString();
    if (db->Postgres) {
      db->Exec(count);
      db->Exec("create trigger counted after insert or update on " + table + " for each statement execute function " +
               db->Table("count_statement") + "()");
    }
    const QString data = Write("records.jsonl", Records());
    const QString badFile = Folder + "/records_bad.txt";
    QFile::remove(badFile);
    const TKeys keys{{"SourceFile", data},
                     {"DestSchema", db->Schema},
                     {"DestTable", "t"},
                     {"LoadType", c.LoadType},
                     {"UpdateKey", "id"},
                     {"ErrorsToAllow", c.ErrorsToAllow},
                     {"WriteStrategy", strategy}};
    const TProcessResult result = Run(QStringList{"session=" + Session("records.jif", keys, false)} + db->Logon);
    TRunResult run{result.ExitCode,
                   ReadRows(db->Connection.get(), "select id, qty, name, cast(day as varchar(10)) from " + table +
                                                      " order by id, qty, name, day"),
                   ReadBytes(badFile), LogLines(), 0};
    if (!db->Schema.isEmpty()) run.Log.replaceInStrings(db->Schema, "S");
    run.Log.replaceInStrings(QRegularExpression("Elapsed: [0-9:.]+"), "Elapsed: (time)");
    if (db->Postgres) run.Statements = ReadRows(db->Connection.get(), "select count(*) from " + db->Table("statements")).value(0).toInt();
    return run;
  }
};

}  // namespace

TEST_P(WriteStrategyTest, BatchesRefuseExactlyTheRecordsAStatementPerRecordRefuses) {
  if (GetParam()) REQUIRE_PG_TEST_SERVER();
  for (const TStrategyCase& c : StrategyCases) {
    SCOPED_TRACE(c.Name);
    const TRunResult single = RunCase(c, "one_by_one");
    const TRunResult bulk = RunCase(c, "bulk");
    EXPECT_EQ(bulk.ExitCode, single.ExitCode);
    EXPECT_EQ(bulk.Rows, single.Rows);
    EXPECT_EQ(bulk.Bad, single.Bad);
    EXPECT_EQ(bulk.Log.size(), single.Log.size());
    for (qsizetype i = 0; i < std::min(bulk.Log.size(), single.Log.size()); ++i)
      if (bulk.Log.at(i) != single.Log.at(i)) {
        ADD_FAILURE() << "log line " << i << " differs:\n" << bulk.Log.at(i).toStdString() << "\n--- one by one:\n"
                      << single.Log.at(i).toStdString();
        break;
      }
    // Not a case that passes because nothing happened.
    EXPECT_EQ(single.ExitCode, 1);
    EXPECT_GT(single.Rows.size(), 1000);
    EXPECT_GT(single.Bad.count('\n'), 20);
    if (GetParam()) {
      // The batches went as a few statements; a statement per record is one per record.
      EXPECT_GT(single.Statements, 1000);
      EXPECT_LT(bulk.Statements, single.Statements / 4);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriteStrategyTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

// The server ends the connection while a batch is on its way: the run ends with the server's
// message, and every record it counts as written is in the table, once.
TEST_F(CommandLineTest, AServerGoneWithABatchLeavesExactlyTheCountedRecords) {
  REQUIRE_PG_TEST_SERVER();
  const auto db = Destination(true);
  const QString table = db->Table("t");
  db->Exec("create table " + table + " (id integer primary key, name text)");
  db->Exec("create function " + db->Table("gone") +
           "() returns trigger language plpgsql as $$ begin if new.id = 1500 then perform "
           "pg_terminate_backend(pg_backend_pid()); end if; return new; end $$");
  db->Exec("create trigger gone before insert on " + table + " for each row execute function " + db->Table("gone") + "()");
  const QString data = Write("gone.jsonl", Lines(1, 3000));
  const TKeys keys{
      {"SourceFile", data}, {"DestSchema", db->Schema}, {"DestTable", "t"}, {"ErrorsToAllow", "0"}, {"WriteStrategy", "bulk"}};
  const TProcessResult result = Run(QStringList{"session=" + Session("gone.jif", keys, false)} + db->Logon);
  const QString log = LogLines().join('\n');
  EXPECT_EQ(result.ExitCode, 1) << log.toStdString();
  EXPECT_TRUE(log.contains("terminating connection due to administrator command")) << log.toStdString();
  EXPECT_TRUE(log.contains("Total Convert Records: 1000")) << log.toStdString();
  EXPECT_EQ(ReadRows(db->Connection.get(), "select count(*), count(distinct id), max(id) from " + table),
            QStringList{"1000|1000|1000"});
  // The records of the lost batch and of every batch after it fail and are filed, also the last
  // of each, whose Write sent its batch.
  EXPECT_TRUE(log.contains("2000 rows can not convert.")) << log.toStdString();
  QStringList bad;
  for (int id = 1001; id <= 3000; ++id) bad.append(QString::number(id));
  EXPECT_EQ(BadIds(Folder + "/gone_bad.txt"), bad);
}

TEST_F(CommandLineTest, TheImportAtOnceTakesAWriteStrategyAndKeepsItInTheSession) {
  const QString data = Write("few.jsonl", Lines(1, 3));
  const QString saved = Folder + "/few.jif";
  TProcessResult result = Run({"source=" + data, "table=few", "write_strategy=one_by_one", "save_session=" + saved,
                               "dbtype=SQLite", "database=" + Db});
  EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  EXPECT_TRUE(QString::fromUtf8(ReadBytes(saved)).contains("WriteStrategy=one_by_one"));
  EXPECT_EQ(Rows("select count(*) from few"), QStringList{"3"});

  QFile::remove(Log);
  result = Run({"source=" + data, "table=few", "write_strategy=fast", "dbtype=SQLite", "database=" + Db});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_TRUE(LogLines().join('\n').contains("write_strategy: \"fast\" is neither one_by_one nor bulk."))
      << LogLines().join('\n').toStdString();
}

// A batch whose every record is refused, the record whose Write sent it among them.
TEST_F(CommandLineTest, ABatchOfRecordsAllRefusedIsCountedAndFiledWhole) {
  REQUIRE_PG_TEST_SERVER();
  const auto db = Destination(true);
  db->Exec("create table " + db->Table("t") + " (id integer check (id < 0), name text)");
  const QString data = Write("refused.jsonl", Lines(1, 1500));
  const TKeys keys{
      {"SourceFile", data}, {"DestSchema", db->Schema}, {"DestTable", "t"}, {"ErrorsToAllow", "0"}, {"WriteStrategy", "bulk"}};
  const TProcessResult result = Run(QStringList{"session=" + Session("refused.jif", keys, false)} + db->Logon);
  const QStringList log = LogLines();
  EXPECT_EQ(result.ExitCode, 1) << log.join('\n').toStdString();
  EXPECT_TRUE(log.contains("Total Convert Records: 0")) << log.join('\n').toStdString();
  EXPECT_EQ(BadIds(Folder + "/refused_bad.txt").size(), 1500);
  EXPECT_EQ(ReadRows(db->Connection.get(), "select count(*) from " + db->Table("t")), QStringList{"0"});
}
