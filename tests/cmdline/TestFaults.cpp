// Faults from outside a run, through the real executable: the program killed in the middle of a
// run, its PostgreSQL server restarted, its disk full, its table dropped or altered by another
// connection. Whatever happens, the table holds exactly the records the run counted (killed, the
// records it committed), the files it leaves are whole, and a run that lost records never ends
// as a success.

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "CommandLineFixture.h"

namespace {

// The program running in the background while the test acts on it or on its database.
class TBackgroundRun {
 public:
  explicit TBackgroundRun(const QStringList& arguments) {
    FProcess.start(QuillmarrowExecutable(), arguments);
    FProcess.waitForStarted();
  }
  ~TBackgroundRun() { Kill(); }

  // Polls the condition while the program runs; false when the program ended first or the time
  // ran out (a loaded machine is given a minute).
  bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
      if (FProcess.state() == QProcess::NotRunning) return false;
      if (condition()) return true;
      if (FProcess.waitForFinished(20)) return false;
    }
    return false;
  }
  // SIGKILL; true when it was the kill that ended the program.
  bool Kill() {
    if (FProcess.state() == QProcess::NotRunning) return false;
    FProcess.kill();
    FProcess.waitForFinished();
    return FProcess.exitStatus() == QProcess::CrashExit;
  }
  // The exit code; -1 when the program crashed or did not end in time.
  int Wait(int timeoutMs = 120000) {
    if (!FProcess.waitForFinished(timeoutMs)) Kill();
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
  }
  QByteArray StandardError() { return FProcess.readAllStandardError(); }

 private:
  QProcess FProcess;
};

// Records of ids 1 to count, one a line, every fiftieth broken off in the middle of a long name
// (a record that does not parse goes to the bad-rows file, so that file grows as the run goes).
QByteArray Records(int count) {
  QByteArray text;
  const QByteArray padding(400, 'x');
  for (int id = 1; id <= count; ++id) {
    const QByteArray number = QByteArray::number(id);
    text += id % 50 == 0 ? "{\"id\":" + number + ",\"name\":\"" + padding + number + "\n"
                         : "{\"id\":" + number + ",\"name\":\"n" + number + "\"}\n";
  }
  return text;
}

// The lines of Records(count) that do not parse, as the bad-rows file holds them.
QList<QByteArray> BrokenLines(int count) {
  QList<QByteArray> lines;
  for (const QByteArray& line : Records(count).split('\n'))
    if (!line.endsWith('}') && !line.isEmpty()) lines.append(line + "\r\n");
  return lines;
}

int GoodRecords(int count) { return count - count / 50; }

// The id of the n-th record of Records that parses (counted from 1).
int NthGoodId(int n) { return n + (n - 1) / 49; }

// Checks that a file written by lines (CR LF) holds only whole lines, but for a last line the
// kill may have cut off; each whole line must pass the check. Returns the bytes of that cut line.
QByteArray CheckWholeLines(const QByteArray& text, const std::function<void(const QByteArray&, int)>& check) {
  qsizetype start = 0;
  int index = 0;
  for (qsizetype end; (end = text.indexOf("\r\n", start)) >= 0; start = end + 2) check(text.mid(start, end + 2 - start), index++);
  return text.mid(start);
}

class FaultTest : public CommandLineTest {
 protected:
  static int Count(TConnection* connection, const QString& sql) { return ReadRows(connection, sql).value(0).toInt(); }

  // Slows every insert into the table down (a fraction of a millisecond) so that a run of some
  // thousands of records is surely under way when the test acts on it, and keeps the id of every
  // row in the table "ledger" in the same transaction: the ledger holds exactly what was
  // committed even when the table itself is gone.
  static void AddBrake(const TDestination& db, const QString& table) {
    db.Exec("create table " + db.Table("ledger") + " (id integer)");
    if (db.Postgres) {
      db.Exec("create function " + db.Table("brake") + "() returns trigger language plpgsql as $$ begin perform count(*) from "
              "generate_series(1, 4000); insert into " + db.Table("ledger") + " values (new.id); return null; end $$");
      db.Exec("create trigger brake after insert on " + table + " for each row execute function " + db.Table("brake") + "()");
      return;
    }
    db.Exec("create table brake_rows (n integer)");
    db.Exec("insert into brake_rows with recursive n(i) as (select 1 union all select i + 1 from n where i < 150) select i from n");
    db.Exec("create trigger brake after insert on " + table +
            " begin select count(*) from brake_rows a, brake_rows b; insert into ledger values (new.id); end");
  }
  static void RemoveBrake(const TDestination& db, const QString& table) {
    db.Exec(db.Postgres ? "drop trigger brake on " + table : QString("drop trigger brake"));
  }

  // Runs the statement on the database while the program writes to it. SQLite lets another
  // connection write only between two of the program's transactions, a moment of some
  // microseconds: the write lock is asked for until it is had there (a cheap try that fails at
  // once), and the statement then runs while the program waits for the lock in its turn.
  static void ChangeWhileRunning(const TDestination& db, const QString& sql, const QString& fileName) {
    if (db.Postgres) return db.Exec(sql);
    TConnection connection(QStringLiteral("SQLite"));
    connection.SetDatabase(fileName);
    connection.SetLoginTimeout(0);
    connection.Connect();
    QElapsedTimer timer;
    timer.start();
    const auto untilDone = [&](const QString& statement) {
      for (;;) {
        try {
          return connection.ExecSQL(statement);
        } catch (const std::exception&) {
          if (timer.elapsed() > 30000) throw;
        }
      }
    };
    untilDone(QStringLiteral("begin immediate"));
    connection.ExecSQL(sql);
    // The commit waits for the program's readers to go.
    untilDone(QStringLiteral("commit"));
  }

  // The log holds only whole entries: each line starts with a time stamp or a TAB (the further
  // line of an entry).
  QByteArray CheckLogIsWhole() {
    static const QRegularExpression entry("^(\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\] |\\t)");
    return CheckWholeLines(ReadBytes(Log), [](const QByteArray& line, int) {
      EXPECT_TRUE(entry.match(QString::fromUtf8(line)).hasMatch()) << line.toStdString();
    });
  }

  // The bad-rows file holds the first of the broken records, each whole, in the source's order.
  // Returns how many.
  static int CheckBadRowsAreWhole(const QString& fileName, int recordCount) {
    const QList<QByteArray> broken = BrokenLines(recordCount);
    QByteArray text = ReadBytes(fileName);
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    int lines = 0;
    const QByteArray tail = CheckWholeLines(text, [&](const QByteArray& line, int index) {
      EXPECT_EQ(line, broken.value(index)) << "bad-rows line " << index;
      lines = index + 1;
    });
    EXPECT_TRUE(broken.value(lines).startsWith(tail)) << tail.toStdString();
    std::printf("bad-rows file: %d whole lines, then %d bytes of a line cut off\n", lines, int(tail.size()));
    return lines;
  }
};

// A PostgreSQL server of the test's own (scripts/pg-test-server.sh on a free loopback port), for a
// test that stops the server: stopping the shared one would break the tests running beside it.
class TPrivatePgServer {
 public:
  TPrivatePgServer() : FParent(QDir::tempPath() + "/qm-pg-XXXXXX") {
    // The server runs as the user "postgres" when the tests run as root; it must reach its folder.
    QFile::setPermissions(FParent.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther);
    FFolder = FParent.path() + "/server";
    if (Script("start") != 0) return;
    for (const QByteArray& line : ReadBytes(FFolder + "/server.env").split('\n')) {
      const QString value = QString::fromUtf8(line.mid(line.indexOf('=') + 1));
      if (line.startsWith("QM_PG_HOST=")) Server.Host = value;
      if (line.startsWith("QM_PG_PORT=")) Server.Port = value.toInt();
      if (line.startsWith("QM_PG_USER=")) Server.User = value;
      if (line.startsWith("QM_PG_PASSWORD=")) Server.Password = value;
      if (line.startsWith("QM_PG_DATABASE=")) Server.Database = value;
    }
  }
  ~TPrivatePgServer() { Script("stop"); }

  bool Started() const { return Server.Port != 0; }
  std::unique_ptr<TConnection> Connect() const {
    auto connection = std::make_unique<TConnection>(QStringLiteral("PostgreSQL"));
    connection->SetServer(Server.Host);
    connection->SetPort(Server.Port);
    connection->SetUsername(Server.User);
    connection->SetPassword(Server.Password);
    connection->SetDatabase(Server.Database);
    connection->Connect();
    return connection;
  }
  QStringList Logon() const {
    return {"dbtype=PostgreSQL", "server=" + Server.Host, "port=" + QString::number(Server.Port), "database=" + Server.Database,
            "username=" + Server.User, "password=" + Server.Password};
  }
  // Stops the server the fast way (every session is ended) and starts it again with the same
  // settings; true when it runs again.
  bool Restart() const {
    const QString bin = qEnvironmentVariable("PG_BIN", "/usr/lib/postgresql/15/bin");
    const QStringList command{"-D", FFolder + "/data", "-l", FFolder + "/server.log", "-m", "fast", "-w", "restart"};
    if (geteuid() == 0) return QProcess::execute("runuser", QStringList{"-u", "postgres", "--", bin + "/pg_ctl"} + command) == 0;
    return QProcess::execute(bin + "/pg_ctl", command) == 0;
  }

  TPgTestServer Server;

 private:
  int Script(const QString& action) const {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QUILLMARROW_SOURCE_DIR "/scripts/pg-test-server.sh", {action, FFolder});
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  QTemporaryDir FParent;
  QString FFolder;
};

class KilledRunTest : public FaultTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// Killed in the middle, a run leaves the records of its last commit and whole files; the same
// session run again (it replaces the table's rows) loads every record once.
TEST_P(KilledRunTest, AKilledRunLeavesItsCommittedRecordsAndRunsAgainWhole) {
  if (GetParam()) REQUIRE_PG_TEST_SERVER();
  constexpr int RecordCount = 20000;
  const auto db = Destination(GetParam());
  const QString table = db->Table("orders");
  db->Exec("create table " + table + " (id integer, name varchar(500))");
  db->Exec("insert into " + table + " values (0, 'a row the replace removes')");
  AddBrake(*db, table);
  const QString data = Write("orders.jsonl", Records(RecordCount));
  const QString badFile = Folder + "/orders_bad.txt";
  const QString session = Session(
      "orders.jif", {{"SourceFile", data}, {"DestSchema", db->Schema}, {"LoadType", "1"}, {"ErrorsToAllow", "0"}}, false);
  const QByteArray sessionBytes = ReadBytes(session);
  const QStringList arguments = QStringList{"session=" + session, "logfile=" + Log} + db->Logon;

  int seen = 0;
  {
    TBackgroundRun run(arguments);
    ASSERT_TRUE(run.WaitUntil([&] { return (seen = Count(db->Connection.get(), "select count(*) from " + table)) >= 3000; }))
        << "the run ended before it had written 3000 records";
    ASSERT_TRUE(run.Kill());
  }
  // The rows of whole transactions, the records before them in the source's order, each once;
  // the replace's deletion went with the first.
  const QStringList rows = ReadRows(db->Connection.get(), "select count(*), count(distinct id), min(id), max(id) from " + table);
  const int kept = rows.value(0).section('|', 0, 0).toInt();
  std::printf("killed: %d rows seen, %d in the table\n", seen, kept);
  EXPECT_GE(kept, seen);
  EXPECT_EQ(kept % 1000, 0);
  EXPECT_EQ(rows, QStringList{QString("%1|%1|1|%2").arg(kept).arg(NthGoodId(kept))});
  EXPECT_EQ(ReadBytes(session), sessionBytes);
  const QByteArray logTail = CheckLogIsWhole();
  std::printf("log: %d bytes of a line cut off\n", int(logTail.size()));
  EXPECT_TRUE(logTail.isEmpty());
  // Written through: every record that failed before the last commit is in it.
  EXPECT_GE(CheckBadRowsAreWhole(badFile, RecordCount), NthGoodId(kept) / 50);

  RemoveBrake(*db, table);
  QFile::remove(Log);
  TBackgroundRun again(arguments);
  EXPECT_EQ(again.Wait(), 1) << LogLines().join('\n').toStdString();
  EXPECT_EQ(ReadRows(db->Connection.get(), "select count(*), count(distinct id), min(id), max(id) from " + table),
            QStringList{QString("%1|%1|1|%2").arg(GoodRecords(RecordCount)).arg(RecordCount - 1)});
  EXPECT_TRUE(LogLines().contains(QString("Total Convert Records: %1").arg(GoodRecords(RecordCount)))) << LogLines().join('\n').toStdString();
  EXPECT_EQ(CheckBadRowsAreWhole(badFile, RecordCount), RecordCount / 50);
  EXPECT_TRUE(CheckLogIsWhole().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, KilledRunTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

// A folder run moves each file it imported: killed in the middle and run again, it imports no
// file twice and every file once.
TEST_F(FaultTest, AKilledFolderRunImportsNoFileTwiceWhenRunAgain) {
  constexpr int FileCount = 30, PerFile = 200;
  const auto db = Destination(false);
  db->Exec("create table orders (id integer, name varchar(500))");
  AddBrake(*db, "orders");
  for (int file = 1; file <= FileCount; ++file) {
    QByteArray text;
    for (int i = 1; i <= PerFile; ++i) text += QString("{\"id\":%1,\"name\":\"f%2\"}\n").arg(file * 1000 + i).arg(file).toUtf8();
    Write(QString("in/%1.json").arg(file, 2, 10, QChar('0')), text);
  }
  QDir().mkpath(Folder + "/done");
  QByteArray text = "[Load]\nConvertType=JsonSetToTable\nSourceType=JsonSet\nDestType=Table\nSourceStoreType=File\n";
  text += ("DataFolder=" + Folder + "/in\nRecursive=0\nFilter=*.json\nMoveFiles=1\nMoveToFolder=" + Folder + "/done\n").toUtf8();
  text += "DataItem=[]\nSublevel=1\nDestTable=orders\nLoadType=0\nLoadRowsType=All\nErrorsToAllow=0\n";
  text += ("[TargetDB]\nDBType=SQLite\nDatabase=" + Db + '\n').toUtf8();
  const QString session = Write("folder.jin", text);
  const QByteArray sessionBytes = ReadBytes(session);
  const QStringList arguments{"session=" + session, "logfile=" + Log};
  const QString perFile = "select name, count(*) from orders group by name order by name";

  {
    TBackgroundRun run(arguments);
    int imported = 0;
    const auto count = [&] { return imported = Count(db->Connection.get(), "select count(*) from orders"); };
    ASSERT_TRUE(run.WaitUntil([&] { return count() >= 5 * PerFile; })) << "the run ended before it had imported five files";
    // A file is moved a fraction of a millisecond after its records are committed, and a kill
    // between the two leaves it to be imported again: the kill comes some milliseconds after a
    // commit, well before the next file's.
    const int seen = imported;
    ASSERT_TRUE(run.WaitUntil([&] { return count() > seen; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(run.Kill());
  }
  // Every file is in the table whole or not at all, and the files in it are the files moved away.
  const QStringList files = ReadRows(db->Connection.get(), perFile);
  const QStringList moved = QDir(Folder + "/done").entryList(QDir::Files);
  std::printf("killed: %d files in the table, %d moved\n", int(files.size()), int(moved.size()));
  for (const QString& row : files) EXPECT_TRUE(row.endsWith(QString("|%1").arg(PerFile))) << row.toStdString();
  EXPECT_EQ(moved.size(), files.size());
  EXPECT_EQ(moved.size() + QDir(Folder + "/in").entryList(QDir::Files).size(), FileCount);
  for (const QString& name : moved)
    EXPECT_TRUE(files.contains(QString("f%1|%2").arg(name.left(2).toInt()).arg(PerFile))) << name.toStdString();
  EXPECT_EQ(ReadBytes(session), sessionBytes);
  EXPECT_TRUE(CheckLogIsWhole().isEmpty());

  RemoveBrake(*db, "orders");
  QFile::remove(Log);
  TBackgroundRun again(arguments);
  EXPECT_EQ(again.Wait(), 0) << LogLines().join('\n').toStdString();
  QStringList everyFile;
  for (int file = 1; file <= FileCount; ++file) everyFile.append(QString("f%1|%2").arg(file).arg(PerFile));
  everyFile.sort();
  QStringList rows = ReadRows(db->Connection.get(), perFile);
  rows.sort();
  EXPECT_EQ(rows, everyFile);
  EXPECT_EQ(QDir(Folder + "/done").entryList(QDir::Files).size(), FileCount);
}

// The server stopped and started again in the middle of a run: the run ends with the server's
// message and not as a success, and every record it counted is in the table, once.
TEST_F(FaultTest, AServerRestartedInTheMiddleEndsTheRunWithItsMessageAndKeepsWhatWasCounted) {
  const TPrivatePgServer server;
  ASSERT_TRUE(server.Started()) << "the test's own PostgreSQL server did not start";
  TDestination db;
  db.Postgres = true;
  db.Connection = server.Connect();
  db.Schema = "faults";
  db.Exec("create schema faults");
  const QString table = db.Table("orders");
  db.Exec("create table " + table + " (id integer, name varchar(500))");
  AddBrake(db, table);
  constexpr int RecordCount = 20000;
  const QString data = Write("orders.jsonl", Records(RecordCount));
  for (const char* strategy : {"bulk", "one_by_one"}) {
    SCOPED_TRACE(strategy);
    QFile::remove(Log);
    db.Exec("truncate " + table);
    const QString session = Session(
        "orders.jif", {{"SourceFile", data}, {"DestSchema", "faults"}, {"ErrorsToAllow", "0"}, {"WriteStrategy", strategy}}, false);
    TBackgroundRun run(QStringList{"session=" + session, "logfile=" + Log} + server.Logon());
    ASSERT_TRUE(run.WaitUntil([&] { return Count(db.Connection.get(), "select count(*) from " + table) >= 2000; }))
        << "the run ended before it had written 2000 records";
    ASSERT_TRUE(server.Restart());
    EXPECT_EQ(run.Wait(), 1);
    db.Connection = server.Connect();
    const QStringList log = LogLines();
    const QString logText = log.join('\n');
    EXPECT_TRUE(logText.contains("terminating connection due to administrator command")) << logText.toStdString();
    const int counted = log.filter(QRegularExpression("^Total Convert Records: \\d+$")).value(0).section(' ', 3).toInt();
    const QStringList rows = ReadRows(db.Connection.get(), "select count(*), count(distinct id) from " + table);
    std::printf("%s: %d records counted, %s rows (all, distinct) in the table\n", strategy, counted, qPrintable(rows.value(0)));
    EXPECT_GE(counted, 2000);
    EXPECT_EQ(rows, QStringList{QString("%1|%1").arg(counted)});
  }
}

namespace {

struct TTableChangeCase {
  const char* Name;
  bool Postgres;
  const char* Change;     // "T" stands for the table
  const char* Message;    // the server's, in the log
  bool TableRemains;
};

const TTableChangeCase TableChangeCases[] = {
    {"SQLite: the table dropped", false, "drop table T", "no such table: orders", false},
    {"SQLite: a column dropped", false, "alter table T drop column name", "table orders has no column named name", true},
    {"PostgreSQL: the table dropped", true, "drop table T", "does not exist", false},
    {"PostgreSQL: a column dropped", true, "alter table T drop column name", "column \"name\" of relation \"orders\" does not exist", true},
    {"PostgreSQL: a column's type changed", true, "alter table T alter column name type integer using 0",
     "invalid input syntax for type integer: \"n", true},
};

class TableChangeTest : public FaultTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// The destination table dropped or altered by another connection while a run writes to it: the
// run ends with the server's message and not as a success, and it counts exactly the records
// committed before (the ledger's rows, which the table's trigger wrote in the same transactions).
TEST_P(TableChangeTest, ATableDroppedOrAlteredUnderARunEndsItWithTheServersMessageAndTrueCounts) {
  if (GetParam()) REQUIRE_PG_TEST_SERVER();
  constexpr int RecordCount = 20000;
  // The first records of the transactions after the second carry a value of some megabytes:
  // converting it keeps the program between two transactions long enough for SQLite's other
  // connection to take its turn there.
  QByteArray records = Lines(1, 2000);
  for (int from = 2001; from <= RecordCount; from += 1000) {
    records += from <= 6001 ? "{\"id\":" + QByteArray::number(from) + ",\"name\":\"" + QByteArray(1 << 21, 'x') + "\"}\n"
                            : Lines(from, from);
    records += Lines(from + 1, from + 999);
  }
  const QString data = Write("orders.jsonl", records);
  for (const TTableChangeCase& c : TableChangeCases) {
    if (c.Postgres != GetParam()) continue;
    SCOPED_TRACE(c.Name);
    QFile::remove(Log);
    const auto db = Destination(c.Postgres);
    const QString table = db->Table("orders");
    db->Exec("create table " + table + " (id integer, name text)");
    AddBrake(*db, table);
    const QString session = Session("orders.jif", {{"SourceFile", data}, {"DestSchema", db->Schema}}, false);
    TBackgroundRun run(QStringList{"session=" + session, "logfile=" + Log} + db->Logon);
    // From the first commit on, the change waits for its turn.
    ASSERT_TRUE(run.WaitUntil([&] { return Count(db->Connection.get(), "select count(*) from " + db->Table("ledger")) >= 1000; }))
        << "the run ended before it had written 1000 records";
    ChangeWhileRunning(*db, QString(c.Change).replace("T", table), Db);
    EXPECT_NE(run.Wait(), 0);
    const QStringList log = LogLines();
    const QString logText = log.join('\n');
    EXPECT_TRUE(logText.contains(c.Message)) << logText.toStdString();
    const int counted = log.filter(QRegularExpression("^Total Convert Records: \\d+$")).value(0).section(' ', 3).toInt();
    const int committed = Count(db->Connection.get(), "select count(*) from " + db->Table("ledger"));
    std::printf("%s: %d records counted, %d committed\n", c.Name, counted, committed);
    EXPECT_GE(committed, 1000);
    EXPECT_EQ(counted, committed) << logText.toStdString();
    if (c.TableRemains) {
      EXPECT_EQ(Count(db->Connection.get(), "select count(*) from " + table), committed);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TableChangeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

namespace {

// A file system of a megabyte of the test's own (a tmpfs: mounting one needs root), to be filled
// up but for the room a case gives it.
class TSmallDisk {
 public:
  explicit TSmallDisk(const QString& path) : FPath(path) {
    QDir().mkpath(path);
    FMounted = geteuid() == 0 && mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=1m") == 0;
  }
  ~TSmallDisk() {
    if (FMounted) umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
  }
  bool Mounted() const { return FMounted; }
  // Leaves room bytes free (whole pages), or none.
  void Fill(qint64 room) const {
    QFile filler(FPath + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray page(4096, '\0');
    while (filler.write(page) == page.size()) {
    }
    ASSERT_TRUE(filler.resize(std::max<qint64>(filler.size() - room, 0)));
  }

 private:
  QString FPath;
  bool FMounted = false;
};

struct TFullDiskCase {
  const char* Name;
  const char* Full;  // what is on the full disk: "log", "bad-rows file" or "database"
  qint64 Room;
  int Exit;
};

const TFullDiskCase FullDiskCases[] = {
    {"the log", "log", 0, 2},
    {"the bad-rows file", "bad-rows file", 8192, 1},
    {"the SQLite database", "database", 200 * 1024, 1},
};

}  // namespace

// The disk of the log, the bad-rows file or the SQLite database full: the run does not end as a
// success, it says so and why, and what it counted is in the table; the files stay whole.
TEST_F(FaultTest, AFullDiskFailsTheRunWithItsReasonAndTrueCounts) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting the small file system of a full disk needs root";
  constexpr int RecordCount = 5000;
  for (const TFullDiskCase& c : FullDiskCases) {
    SCOPED_TRACE(c.Name);
    const QString full = c.Full, disk = Folder + "/disk";
    const TSmallDisk small(disk);
    if (!small.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted at " << disk.toStdString();
    Log = full == "log" ? disk + "/run.log" : Folder + "/run.log";
    Db = full == "database" ? disk + "/out.db" : Folder + "/out.db";
    QFile::remove(Log);
    const auto db = Destination(false);
    db->Exec("create table orders (id integer, name text)");
    // Long names, so that the rows fill the database; records that do not parse, so that the
    // bad-rows file has some to take.
    const char* const longName = "{\"id\":%1,\"name\":\"%1 lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
                                 "eiusmod tempor incididunt ut labore\"}\n";
    const QString data = full == "bad-rows file" ? WriteFileIn(disk, "orders.jsonl", Records(RecordCount))
                                                 : Write("orders.jsonl", Lines(1, RecordCount, longName));
    const QString badFile = data.left(data.lastIndexOf('.')) + "_bad.txt";
    if (full == "log") {
      // An earlier run's lines fill most of the log's first page: this run's first lines fit.
      QByteArray earlier;
      while (earlier.size() < 3800) earlier += "[2026-01-01 00:00:00:000] [info]\tan earlier run\r\n";
      WriteBytes(Log, earlier);
    }
    small.Fill(c.Room);
    const QString session = Session("orders.jif", {{"SourceFile", data}, {"ErrorsToAllow", "0"}}, false);
    TBackgroundRun run(QStringList{"session=" + session, "logfile=" + Log} + db->Logon);
    EXPECT_EQ(run.Wait(), c.Exit);
    const QString standardError = QString::fromLocal8Bit(run.StandardError());
    const QStringList log = LogLines();
    const QString logText = log.join('\n');
    EXPECT_TRUE(CheckLogIsWhole().isEmpty());
    const int rows = Count(db->Connection.get(), "select count(*) from orders");
    const QString total = log.filter(QRegularExpression("^Total Convert Records: \\d+$")).value(0);
    std::printf("%s full: %s, %d rows in the table\n", c.Full, total.isEmpty() ? "no total" : qPrintable(total), rows);
    if (full == "log") {
      // Nothing is reported as done where the lines of the end could not go.
      EXPECT_TRUE(standardError.contains("Cannot write log file \"" + Log + "\": No space left on device")) << standardError.toStdString();
      EXPECT_TRUE(total.isEmpty()) << logText.toStdString();
      continue;
    }
    EXPECT_EQ(total, QString("Total Convert Records: %1").arg(rows)) << logText.toStdString();
    if (full == "bad-rows file") {
      EXPECT_EQ(rows, GoodRecords(RecordCount));
      const int filed = CheckBadRowsAreWhole(badFile, RecordCount);
      const QString missed = QString("%1 failed records could not be written to the Bad File: Cannot write file \"%2\": "
                                     "No space left on device").arg(RecordCount / 50 - filed).arg(badFile);
      EXPECT_TRUE(logText.contains(missed)) << logText.toStdString();
    } else {
      EXPECT_TRUE(logText.contains("database or disk is full")) << logText.toStdString();
      EXPECT_GT(rows, 0);
      EXPECT_EQ(BadIds(badFile).size() + rows, RecordCount);
    }
  }
}
