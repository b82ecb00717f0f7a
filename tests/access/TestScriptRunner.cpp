// The query window's script runner against real databases: a SQLite file and the PostgreSQL test
// server, each on a connection of the runner's own that reads rows as they are fetched. Events
// come from the runner's thread; the test waits for them.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <condition_variable>
#include <mutex>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "access/UUniScriptRunner.h"

namespace {

// What a runner reported, kept for the test thread.
class TRunRecord {
 public:
  struct TFetch {
    TResultRows Rows;
    bool AtEnd = false;
    QString Error;
  };

  TScriptRunnerEvents Events() {
    TScriptRunnerEvents events;
    events.Connected = [this](const QString& error) { Add([&] { ConnectErrors << error; }); };
    events.ResultOpened = [this](const std::vector<TField>& columns) {
      Add([&] {
        QStringList names;
        for (const TField& column : columns) names << column.Name;
        Columns << names.join(u',');
      });
    };
    events.RowsFetched = [this](const TResultRows& rows, bool atEnd, const QString& error) {
      Add([&] { Fetches.push_back({rows, atEnd, error}); });
    };
    events.StatementDone = [this](const TStatementOutcome& outcome) { Add([&] { Outcomes.push_back(outcome); }); };
    events.RunEnded = [this](const TScriptRunEnd& end) { Add([&] { Ends.push_back(end); }); };
    return events;
  }

  // Waits until the condition holds (checked under the record's lock); false after the time.
  bool WaitFor(const std::function<bool()>& condition, int seconds = 30) {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, std::chrono::seconds(seconds), condition);
  }
  bool WaitForRuns(size_t count) {
    return WaitFor([&] { return Ends.size() >= count; });
  }
  bool WaitForFetches(size_t count) {
    return WaitFor([&] { return Fetches.size() >= count; });
  }

  // Read once the runner is idle (after a wait), when nothing else writes them.
  QStringList ConnectErrors;
  QStringList Columns;
  std::vector<TFetch> Fetches;
  std::vector<TStatementOutcome> Outcomes;
  std::vector<TScriptRunEnd> Ends;

 private:
  void Add(const std::function<void()>& change) {
    {
      std::lock_guard guard(FLock);
      change();
    }
    FChanged.notify_all();
  }

  std::mutex FLock;
  std::condition_variable FChanged;
};

struct TKindCase {
  const char* Name;
  bool Postgres;
  const char* Driver;  // of SQLite: empty for the default (the SQLite library)
  // A statement that runs for at least 30 seconds unless stopped.
  const char* LongStatement;
};

const TKindCase Kinds[] = {
    {"Sqlite", false, "",
     "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) select count(*) from c"},
    {"SqliteOdbc", false, "SQLite3",
     "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) select count(*) from c"},
    {"Postgres", true, "", "select pg_sleep(30)"},
};

void PrintTo(const TKindCase& kind, std::ostream* out) { *out << kind.Name; }

class ScriptRunner : public ::testing::TestWithParam<TKindCase> {
 protected:
  void SetUp() override {
    if (GetParam().Postgres) {
      REQUIRE_PG_TEST_SERVER();
      Setup = ConnectPgTestServer();
      const QString schema = UniqueName("runner");
      Setup->ExecSQL("create schema " + schema);
      Prefix = schema + ".";
    } else {
      Setup = ConnectSqliteFile(MakeTestFolder("runner") + "/runner.db", GetParam().Driver);
    }
  }
  void TearDown() override {
    Runner.reset();
    if (Setup && !Prefix.isEmpty()) Setup->ExecSQL("drop schema " + Prefix.chopped(1) + " cascade");
  }

  // A runner on a clone of the set-up connection that reads rows as they are fetched.
  void StartRunner() {
    std::unique_ptr<TConnection> connection = Setup->Clone();
    connection->SpecificOptions().SetValue("FetchAll", "False");
    Runner = std::make_unique<TUniScriptRunner>(std::move(connection), Record.Events());
  }
  // %1 in the script is the table name prefix.
  void RunAndWait(const QString& script, int firstRows = 100) {
    const size_t runs = Record.Ends.size();
    Runner->Run(script.arg(Prefix), firstRows);
    ASSERT_TRUE(Record.WaitForRuns(runs + 1)) << script.toStdString();
  }
  qint64 Count(const QString& table) {
    TUniQuery query(Setup.get());
    query.SetSQL("select count(*) from " + Prefix + table);
    query.Open();
    return query.Fields(0).AsLargeInt();
  }

  std::unique_ptr<TConnection> Setup;
  QString Prefix;
  TRunRecord Record;
  std::unique_ptr<TUniScriptRunner> Runner;
};

INSTANTIATE_TEST_SUITE_P(Kinds, ScriptRunner, ::testing::ValuesIn(Kinds),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

TEST_P(ScriptRunner, AScriptReportsEachStatementAndTheRowsOfItsLastResult) {
  StartRunner();
  RunAndWait(
      "create table %1t (id integer, name varchar(20));\n"
      "insert into %1t values (1, 'one'), (2, 'two'), (3, 'three');\n"
      "select name from %1t where id = 1;\n"
      "update %1t set name = 'many' where id > 1;\n"
      "select id, name from %1t order by id");
  ASSERT_EQ(Record.Ends.size(), 1u);
  EXPECT_EQ(Record.ConnectErrors, QStringList{""});
  const TScriptRunEnd& end = Record.Ends[0];
  EXPECT_EQ(end.Count, 5);
  EXPECT_EQ(end.Succeeded, 5);
  EXPECT_FALSE(end.Failed || end.Stopped);
  ASSERT_EQ(Record.Outcomes.size(), 5u);
  EXPECT_EQ(Record.Outcomes[1].RowsAffected, 3);
  EXPECT_EQ(Record.Outcomes[1].Statement.Line, 2);
  EXPECT_TRUE(Record.Outcomes[2].ReturnsRows);
  EXPECT_EQ(Record.Outcomes[3].RowsAffected, 2);
  EXPECT_EQ(Record.Outcomes[4].Number, 5);
  EXPECT_TRUE(Record.Outcomes[4].ReturnsRows);
  for (const TStatementOutcome& outcome : Record.Outcomes) EXPECT_EQ(outcome.Error, "") << outcome.Number;

  // Each result replaced the one before; the last one's rows came whole.
  EXPECT_EQ(Record.Columns, (QStringList{"name", "id,name"}));
  ASSERT_FALSE(Record.Fetches.empty());
  const TRunRecord::TFetch& last = Record.Fetches.back();
  EXPECT_TRUE(last.AtEnd);
  ASSERT_EQ(last.Rows.size(), 3);
  EXPECT_EQ(last.Rows[0].value(1).toString(), "one");
  EXPECT_EQ(last.Rows[2].value(0).toLongLong(), 3);
  EXPECT_EQ(last.Rows[2].value(1).toString(), "many");
}

TEST_P(ScriptRunner, AFailingStatementEndsTheRunWithTheServersMessageAndWhereItIs) {
  Setup->ExecSQL("create table " + Prefix + "f (id integer)");
  StartRunner();
  RunAndWait("insert into %1f values (1);\n\nselect * from %1nosuch;\ninsert into %1f values (2)");
  const TScriptRunEnd& end = Record.Ends.back();
  EXPECT_TRUE(end.Failed);
  EXPECT_FALSE(end.Stopped);
  EXPECT_EQ(end.Succeeded, 1);
  ASSERT_EQ(Record.Outcomes.size(), 2u);
  const TStatementOutcome& failed = Record.Outcomes[1];
  EXPECT_EQ(failed.Number, 2);
  EXPECT_EQ(failed.Statement.Line, 3);
  EXPECT_EQ(failed.Statement.SQL, "select * from " + Prefix + "nosuch");
  EXPECT_TRUE(failed.Error.contains("nosuch")) << failed.Error.toStdString();
  EXPECT_EQ(Count("f"), 1);

  // The connection goes on.
  RunAndWait("select count(*) from %1f");
  EXPECT_EQ(Record.Fetches.back().Rows.value(0).value(0).toLongLong(), 1);
}

TEST_P(ScriptRunner, RowsComeAsTheyAreFetchedNotWhenTheStatementRuns) {
  StartRunner();
  // A row past the first thousands fails: a driver that read the whole result when the statement
  // ran would fail the statement; one that reads as it goes hands over the rows before it.
  const QString failingLate =
      GetParam().Postgres ? "select g, case when g > 4500 then 1 / (g - g) else g end from generate_series(1, 5000) g"
                          : "with recursive c(x) as (select 1 union all select x + 1 from c where x < 5000) "
                            "select x, case when x > 4500 then abs(-9223372036854775807 - 1) else x end from c";
  RunAndWait(failingLate, 100);
  EXPECT_EQ(Record.Outcomes.back().Error, "");
  ASSERT_EQ(Record.Fetches.size(), 1u);
  EXPECT_EQ(Record.Fetches[0].Rows.size(), 100);
  EXPECT_FALSE(Record.Fetches[0].AtEnd);

  Runner->Fetch(3000);
  ASSERT_TRUE(Record.WaitForFetches(2));
  EXPECT_EQ(Record.Fetches[1].Rows.size(), 3000);
  EXPECT_EQ(Record.Fetches[1].Rows.back().value(0).toLongLong(), 3100);
  EXPECT_FALSE(Record.Fetches[1].AtEnd);

  Runner->Fetch(3000);
  ASSERT_TRUE(Record.WaitForFetches(3));
  EXPECT_TRUE(Record.Fetches[2].AtEnd);
  EXPECT_FALSE(Record.Fetches[2].Error.isEmpty());
  EXPECT_LE(Record.Fetches[2].Rows.size(), 1400);

  // Nothing is open any more: a fetch reports the end at once.
  Runner->Fetch(10);
  ASSERT_TRUE(Record.WaitForFetches(4));
  EXPECT_TRUE(Record.Fetches[3].AtEnd);
  EXPECT_TRUE(Record.Fetches[3].Rows.isEmpty());
}

TEST_P(ScriptRunner, ClosingAResultLeavesItsRowsUnreadAndFreesTheTables) {
  Setup->ExecSQL("create table " + Prefix + "c (id integer)");
  Setup->ExecSQL("insert into " + Prefix + "c values (1), (2), (3)");
  StartRunner();
  RunAndWait("select * from %1c", 1);
  ASSERT_EQ(Record.Fetches.size(), 1u);
  EXPECT_FALSE(Record.Fetches[0].AtEnd);

  Runner->CloseResult();
  ASSERT_TRUE(Record.WaitForFetches(2));
  EXPECT_TRUE(Record.Fetches[1].AtEnd);
  EXPECT_TRUE(Record.Fetches[1].Rows.isEmpty());
  EXPECT_EQ(Record.Fetches[1].Error, "");
  // Another connection may change the table now; with the result open it would wait (on
  // PostgreSQL for the reader's transaction, on SQLite for its read lock).
  if (GetParam().Postgres) Setup->ExecSQL("set lock_timeout = '10s'");
  Setup->ExecSQL(GetParam().Postgres ? "drop table " + Prefix + "c" : "insert into c values (4)");
}

TEST_P(ScriptRunner, CancelStopsALongStatementAndTheStatementsAfterIt) {
  Setup->ExecSQL("create table " + Prefix + "s (id integer)");
  StartRunner();
  Runner->Run(
      QString("insert into %1s values (1);\n" + QString(GetParam().LongStatement) + ";\ninsert into %1s values (2)")
          .arg(Prefix),
      100);
  // Once the long statement runs, stop it (again and again: a Cancel may come before it starts).
  ASSERT_TRUE(Record.WaitFor([&] { return !Record.Outcomes.empty(); }));
  QElapsedTimer stopping;
  stopping.start();
  while (!Record.WaitFor([&] { return !Record.Ends.empty(); }, 1)) Runner->Cancel();
  // Well before the statement's 30 seconds.
  EXPECT_LT(stopping.elapsed(), 20000);

  const TScriptRunEnd& end = Record.Ends[0];
  EXPECT_TRUE(end.Stopped);
  EXPECT_FALSE(end.Failed);
  EXPECT_EQ(end.Succeeded, 1);
  ASSERT_EQ(Record.Outcomes.size(), 2u);
  EXPECT_TRUE(Record.Outcomes[1].Stopped);
  EXPECT_FALSE(Record.Outcomes[1].Error.isEmpty());
  EXPECT_EQ(Count("s"), 1);

  // The runner's connection stays usable.
  RunAndWait("select 42");
  EXPECT_FALSE(Record.Ends.back().Failed || Record.Ends.back().Stopped);
  EXPECT_EQ(Record.Fetches.back().Rows.value(0).value(0).toLongLong(), 42);
}

TEST_P(ScriptRunner, ReleasingTheRunnerStopsWhatRunsAndSilencesIt) {
  StartRunner();
  Runner->Run(GetParam().LongStatement, 100);
  ASSERT_TRUE(Record.WaitFor([&] { return !Record.ConnectErrors.isEmpty(); }));
  QThread::msleep(500);  // the statement is running by now
  QElapsedTimer closing;
  closing.start();
  Runner.reset();
  EXPECT_LT(closing.elapsed(), 20000);
  EXPECT_TRUE(Record.Ends.empty());
}

TEST(ScriptRunnerConnection, AConnectionTheServerDroppedFailsOneStatementAndOpensAgainAtTheNextRun) {
  REQUIRE_PG_TEST_SERVER();
  std::unique_ptr<TConnection> setup = ConnectPgTestServer();
  std::unique_ptr<TConnection> connection = setup->Clone();
  connection->SpecificOptions().SetValue("FetchAll", "False");
  TRunRecord record;
  TUniScriptRunner runner(std::move(connection), record.Events());
  runner.Run("select pg_backend_pid()", 10);
  ASSERT_TRUE(record.WaitForRuns(1));
  const qint64 pid = record.Fetches.back().Rows.value(0).value(0).toLongLong();
  ASSERT_GT(pid, 0);
  setup->ExecSQL(QString("select pg_terminate_backend(%1)").arg(pid));

  runner.Run("select 1", 10);
  ASSERT_TRUE(record.WaitForRuns(2));
  EXPECT_TRUE(record.Ends[1].Failed);
  EXPECT_TRUE(record.Outcomes.back().Error.contains("terminating connection"))
      << record.Outcomes.back().Error.toStdString();

  runner.Run("select pg_backend_pid()", 10);
  ASSERT_TRUE(record.WaitForRuns(3));
  EXPECT_FALSE(record.Ends[2].Failed);
  EXPECT_NE(record.Fetches.back().Rows.value(0).value(0).toLongLong(), pid);
}

TEST(ScriptRunnerConnection, AConnectionThatCannotOpenIsReportedAndTriedAgainAtTheNextRun) {
  auto connection = std::make_unique<TConnection>("SQLite");
  connection->SetDatabase(MakeTestFolder("runner-missing") + "/no/such/folder/x.db");
  TRunRecord record;
  TUniScriptRunner runner(std::move(connection), record.Events());
  ASSERT_TRUE(record.WaitFor([&] { return !record.ConnectErrors.isEmpty(); }));
  EXPECT_FALSE(record.ConnectErrors[0].isEmpty());
  runner.Run("select 1", 10);
  ASSERT_TRUE(record.WaitForRuns(1));
  EXPECT_TRUE(record.Ends[0].Failed);
  EXPECT_FALSE(record.Ends[0].ConnectError.isEmpty());
  EXPECT_EQ(record.ConnectErrors.size(), 2);
  EXPECT_TRUE(record.Outcomes.empty());
}
