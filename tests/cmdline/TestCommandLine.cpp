// Unattended runs through the real executable: session files and JSON fixtures in, rows in a real
// SQLite file or on the PostgreSQL test server out, plus the log lines, the bad-rows file, the
// moved files and the exit code.

#include <QMap>
#include <QProcess>

#include "CommandLineFixture.h"


// The data item sits under the "data" key of the top-level object, and Sublevel 2 flattens the
// nested addr object into addr.city and addr.zip columns. Columns 1|2|3|5 then pick id, name,
// addr.city and created out of id, name, addr.city, addr.zip, created, which leaves the zip out.
// For the dates, 31/01 and 13/02 only make sense day first, and the expected rows show 01/03/2020
// read the same way, as 1 March.
TEST_F(CommandLineTest, ANestedDataItemAtSublevelTwoWithMappedColumnsAndDayFirstDates) {
  const QString data = Write("orders.json",
                             "{\"data\":[\n"
                             " {\"id\":1,\"name\":\"Anna\",\"addr\":{\"city\":\"Kraków\",\"zip\":\"31-000\"},\"created\":\"31/01/2020\"},\n"
                             " {\"id\":2,\"name\":\"José\",\"addr\":{\"city\":\"Zürich\",\"zip\":\"8001\"},\"created\":\"13/02/2020\"},\n"
                             " {\"id\":3,\"name\":\"Zoë\",\"addr\":{\"city\":\"Malmö\",\"zip\":\"211 20\"},\"created\":\"01/03/2020\"}\n"
                             "]}\n");
  Exec("create table orders(id integer primary key, name text, city text, created timestamp)");
  const QString session = Session("orders.jif", {{"SourceFile", data},
                                                 {"DataItem", "{}|data"},
                                                 {"Sublevel", "2"},
                                                 {"Columns", "1|2|3|5"},
                                                 {"SelectedColumnNames", "id|name|addr.city|created"},
                                                 {"MapColumns", "1"},
                                                 {"DestFields", "id***|name***|city***|created**auto detect*"}});
  // The session carries its own target logon, so no database parameters are given on the command
  // line.
  const TProcessResult result = Run({"session=" + session});
  EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
  EXPECT_EQ(Rows("select * from orders order by id"),
            (QStringList{"1|Anna|Kraków|2020-01-31 00:00:00", "2|José|Zürich|2020-02-13 00:00:00", "3|Zoë|Malmö|2020-03-01 00:00:00"}));
  // The log opens with the session path and closes with "End Convert". No bad-rows file appears
  // when every record loads.
  const QStringList lines = LogLines();
  EXPECT_EQ(lines.first(), "[info]\t" + session);
  EXPECT_TRUE(lines.contains("Start Convert"));
  EXPECT_TRUE(lines.contains("Total Convert Records: 3"));
  EXPECT_EQ(lines.last(), "End Convert");
  EXPECT_FALSE(QFile::exists(Folder + "/orders_bad.txt"));
}

// Each case starts from rows 1|old1 and 2|old2 and loads ids 2 and 3. Load type 0 appends. Type 1
// empties the table first. Type 2 only updates the existing id 2. Type 3 updates 2 and inserts 3,
// and it does so even without a primary key, by matching on UpdateKey. Ordering by name desc puts
// old2 before new2 for the append case.
TEST_F(CommandLineTest, LoadTypes) {
  const QString data = Write("changes.jsonl", "{\"id\":2,\"name\":\"new2\"}\n{\"id\":3,\"name\":\"new3\"}\n");
  const struct {
    const char* LoadType;
    const char* Table;
    QStringList Rows;
  } cases[] = {
      {"0", "create table orders(id integer, name text)", {"1|old1", "2|old2", "2|new2", "3|new3"}},
      {"1", "create table orders(id integer, name text)", {"2|new2", "3|new3"}},
      {"2", "create table orders(id integer primary key, name text)", {"1|old1", "2|new2"}},
      {"3", "create table orders(id integer primary key, name text)", {"1|old1", "2|new2", "3|new3"}},
      {"3", "create table orders(id integer, name text)", {"1|old1", "2|new2", "3|new3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.LoadType) + " " + c.Table);
    // Each case gets a fresh database file, otherwise the create table of the next case would fail
    // on the existing table.
    QFile::remove(Db);
    Exec(c.Table);
    Exec("insert into orders values (1, 'old1'), (2, 'old2')");
    const QString session = Session("load.jif", {{"SourceFile", data}, {"LoadType", c.LoadType}, {"UpdateKey", "id"}});
    const TProcessResult result = Run({"session=" + session});
    EXPECT_EQ(result.ExitCode, 0) << QString::fromUtf8(ReadBytes(Log)).toStdString();
    EXPECT_EQ(Rows("select * from orders order by id, name desc"), c.Rows);
  }
}

// Ten records with id = qty run from 1 to 10, and the CHECK refuses 4, 6 and 7. Skipping 2 rows
// and loading 3 gives records 3, 4 and 5. Record 4 is refused, so 3 and 5 land and the log counts
// 2 records and 1 failure. Any refused record makes the exit code 1.
TEST_F(CommandLineTest, ARowWindowAndTheErrorLimit) {
  const QString data = Write("ten.jsonl", Lines(1, 10, "{\"id\":%1,\"qty\":%1}\n"));
  Exec("create table t(id integer, qty integer check (qty <> 4 and qty <> 6 and qty <> 7))");
  const QString window = Session("window.jif", {{"SourceFile", data}, {"DestTable", "t"}, {"LoadRowsType", "Part"}, {"SkipRows", "2"}, {"LoadRows", "3"}});
  TProcessResult result = Run({"session=" + window});
  // Record 4 is rejected by the table: it is filed and the item is "Partly".
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(Rows("select id from t order by id"), (QStringList{"3", "5"}));
  EXPECT_TRUE(LogLines().contains("2 records    Elapsed: 00:00:00.  1 rows can not convert.")) << LogLines().join('\n').toStdString();

  Exec("delete from t");
  QFile::remove(Log);
  // With one error allowed, record 4 is the first failure and record 6 the second, which exceeds
  // the limit. Record 7, itself refused by the CHECK, is never tried, and neither are 8 to 10.
  const QString limited = Session("limited.jif", {{"SourceFile", data}, {"DestTable", "t"}, {"ErrorsToAllow", "1"}});
  result = Run({"session=" + limited});
  EXPECT_EQ(result.ExitCode, 1);
  // Records 4 and 6 fail; the run stops before record 7.
  EXPECT_EQ(Rows("select id from t order by id"), (QStringList{"1", "2", "3", "5"}));
  EXPECT_TRUE(LogLines().contains("Maxinum error count (1) exceeded. ")) << LogLines().join('\n').toStdString();
  // The bad-rows file starts with a UTF-8 byte order mark and ends each refused record with CRLF,
  // holding the record's JSON as read.
  EXPECT_EQ(ReadBytes(Folder + "/ten_bad.txt"), QByteArray("\xEF\xBB\xBF{\"id\":4,\"qty\":4}\r\n{\"id\":6,\"qty\":6}\r\n"));
}

// Files are taken in name order: "0.json" sorts before a.json and "z.json" after m.json. That is
// why the list of failed files is swapped for the second case.
TEST_F(CommandLineTest, AFolderRunCommitsEveryGoodFileMovesThemAndReportsTheBadOne) {
  // The broken file first (the writer is then begun by the second) and last (the writer must still
  // be ended, or the records since the last commit are lost while their files count as done).
  for (const QString bad : {"0.json", "z.json"}) {
    SCOPED_TRACE(bad.toStdString());
    QDir(Folder + "/in").removeRecursively();
    QDir(Folder + "/done").removeRecursively();
    QFile::remove(Db);
    QFile::remove(Log);
    Exec("create table orders(id integer, name text)");
    Write("in/a.json", Lines(1, 2));
    Write("in/b.json", Lines(3, 5));
    // The *.json filter matches case-sensitively here, so c.JSON is neither counted among the 4
    // files nor moved.
    Write("in/c.JSON", Lines(90, 91));  // another extension: not listed
    Write("in/" + bad, "this is not JSON\n");
    Write("in/m.json", "");  // an empty file fails on its own
    QDir().mkpath(Folder + "/done");
    // The session is written out by hand because the folder, filter and move keys are not among
    // the ones the Session helper is given.
    QByteArray text = "[Load]\nConvertType=JsonSetToTable\nSourceType=JsonSet\nDestType=Table\nSourceStoreType=File\n";
    text += ("DataFolder=" + Folder + "/in\nRecursive=0\nFilter=*.json\nMoveFiles=1\nMoveToFolder=" + Folder + "/done\n").toUtf8();
    // LoadType=1 empties the table, yet the rows of both a.json and b.json remain, so the emptying
    // is not repeated for each file of the run.
    text += "DataItem=[]\nSublevel=1\nDestTable=orders\nLoadType=1\nLoadRowsType=All\nErrorsToAllow=50\n";
    text += ("[TargetDB]\nDBType=SQLite\nDatabase=" + Db + '\n').toUtf8();
    const QString session = Write("folder.jin", text);

    const TProcessResult result = Run({"session=" + session});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(Rows("select id from orders order by id"), (QStringList{"1", "2", "3", "4", "5"}));
    const QStringList lines = LogLines();
    QStringList failed{Folder + "/in/" + bad, Folder + "/in/m.json"};
    if (bad == "z.json") failed.swapItemsAt(0, 1);
    const QStringList summary = QStringList{"Total Convert Records: 5", "End Convert", "Total 4 files", "Converted 4 files",
                                            "Succeeded 2 files", "Failed (partly) 2 files", "Failed (partly) files:"} + failed;
    // The summary must appear as one unbroken run of lines, starting at the record total.
    const qsizetype at = lines.indexOf(summary.first());
    ASSERT_GE(at, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.mid(at, summary.size()), summary);
    // Only the files that converted fully are moved. The broken file stays in the input folder and
    // so does the file the filter skipped.
    EXPECT_TRUE(QFile::exists(Folder + "/done/a.json"));
    EXPECT_TRUE(QFile::exists(Folder + "/done/b.json"));
    EXPECT_TRUE(QFile::exists(Folder + "/in/" + bad));
    EXPECT_TRUE(QFile::exists(Folder + "/in/c.JSON"));
  }
}

TEST_F(CommandLineTest, WorkspacesMissingAndInvalidFiles) {
  const QString data = Write("w.jsonl", Lines(1, 2));
  Exec("create table orders(id integer, name text)");
  const QString good = Session("good.jif", {{"SourceFile", data}});
  // The workspace names the good session twice with a missing one between them. The missing entry
  // is logged and skipped while the others still run.
  const QString workspace = Write("runs.txt", (good + "\n" + Folder + "/missing.jif\n" + good + "\n").toUtf8());
  TProcessResult result = Run({"workspace=" + workspace, "session=" + good});
  EXPECT_EQ(result.ExitCode, 1);
  // The count of 4 fits two appending runs of two records each, so the session= argument given
  // next to the workspace adds no run of its own.
  EXPECT_EQ(Rows("select count(*) from orders"), QStringList{"4"});
  EXPECT_TRUE(LogLines().contains("[error]\tsession file: " + Folder + "/missing.jif not exists."));

  // Each of these cases is a setup error: a missing file, a file that is no session, or no target
  // logon. Setup errors end with exit code 2, unlike record errors, which give 1.
  const struct {
    QStringList Arguments;
    QString Line;
  } cases[] = {
      {{"session=" + Folder + "/nothing.jif", "dbtype=SQLite", "database=" + Db}, "[error]\tsession file: " + Folder + "/nothing.jif not exists."},
      {{"session=" + data, "dbtype=SQLite", "database=" + Db}, "[error]\tinvalid session file: " + data},
      {{"workspace=" + Folder + "/none.txt", "dbtype=SQLite", "database=" + Db}, "[error]\tworkspace file: " + Folder + "/none.txt not exists."},
      {{"session=" + Session("notarget.jif", {{"SourceFile", data}}, false)}, "[error]\tCan not logon Target DB, no cmd params, no ini values."},
  };
  for (const auto& c : cases) {
    QFile::remove(Log);
    result = Run(c.Arguments);
    EXPECT_EQ(result.ExitCode, 2) << c.Line.toStdString();
    EXPECT_TRUE(LogLines().contains(c.Line)) << LogLines().join('\n').toStdString();
  }

  // A log file that cannot be written: nothing runs, and standard error says why.
  const TProcessResult noLog = RunQuillmarrow({"session=" + good, "logfile=" + Folder + "/no/such/folder/run.log"});
  EXPECT_EQ(noLog.ExitCode, 2);
  EXPECT_TRUE(noLog.Err.contains("Cannot open log file")) << noLog.Err.toStdString();

  // A session whose table does not exist runs nothing and says why.
  QFile::remove(Log);
  // A missing destination table is found before any record is read, and the run ends as a setup
  // error.
  result = Run({"session=" + Session("notable.jif", {{"SourceFile", data}, {"DestTable", "no_such_table"}})});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_TRUE(LogLines().join('\n').contains("no_such_table")) << LogLines().join('\n').toStdString();
}

// The statements run in order. The third fails on a missing table, so the fourth never runs and
// only the value 1 reaches s.
TEST_F(CommandLineTest, ASqlScriptRunsOnTheDestinationUntilItsFirstFailingStatement) {
  const QString script = Write("setup.sql", "create table s(a integer);\ninsert into s values (1);\ninsert into nowhere values (2);\ninsert into s values (3);\n");
  const TProcessResult result = Run({"dest_sql=" + script, "dbtype=SQLite", "database=" + Db});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(Rows("select a from s"), QStringList{"1"});
  const QStringList lines = LogLines();
  // At least four lines are required before index 2 and the last line are read.
  ASSERT_GE(lines.size(), 4) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.first(), "[info]\tstart execute sql.");
  // The error comes third, after the start line and one more line.
  EXPECT_TRUE(lines.at(2).startsWith("[error]\texception: ")) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.last(), "[info]\tend execute sql.");
}

TEST_F(CommandLineTest, PostgreSqlFromLogonParameters) {
  REQUIRE_PG_TEST_SERVER();
  const TPgTestServer server = *PgTestServer();
  // A unique schema keeps this run's tables apart from any other run on the shared server.
  const QString schema = UniqueName("cmdline");
  auto connection = ConnectPgTestServer();
  const auto run = [&](const QString& sql) {
    TUniQuery query(connection.get());
    query.SetSQL(sql);
    query.Execute();
  };
  run("create schema " + schema);
  run("create table " + schema + ".orders(id integer primary key, name text, created timestamp)");
  run("insert into " + schema + ".orders values (1, 'old', null)");
  const QString data = Write("pg.jsonl", "{\"id\":1,\"name\":\"Anna\",\"created\":\"2020-01-31T10:11:12Z\"}\n"
                                         "{\"id\":2,\"name\":\"Zoë\",\"created\":\"2020-02-01 08:00:00.250\"}\n");
  // With false, the session holds no target logon, so every logon value comes from the
  // command-line parameters below. Load type 3 with UpdateKey id overwrites row 1 'old'.
  const QString session = Session("pg.jif", {{"SourceFile", data}, {"DestSchema", schema}, {"LoadType", "3"}, {"UpdateKey", "id"},
                                             {"DestFields", "id***|name***|created**auto detect*"}}, false);
  const TProcessResult result = Run({"session=" + session, "dbtype=PostgreSQL", "server=" + server.Host, "port=" + QString::number(server.Port),
                                     "database=" + server.Database, "username=" + server.User, "password=" + server.Password});
  EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  // to_char shows the milliseconds, so the .250 of the second record is seen to survive. The
  // trailing Z of the first record ends up as 10:11:12 unchanged.
  EXPECT_EQ(ReadRows(connection.get(), "select id, name, to_char(created, 'YYYY-MM-DD HH24:MI:SS.MS') from " + schema + ".orders order by id"),
            (QStringList{"1|Anna|2020-01-31 10:11:12.000", "2|Zoë|2020-02-01 08:00:00.250"}));
  // The password passed on the command line must not be echoed into the log.
  EXPECT_FALSE(ReadBytes(Log).contains(server.Password.toUtf8()));
  run("drop schema " + schema + " cascade");
}

TEST_F(CommandLineTest, ATerminalGetsOneUpdatingProgressLineAndTheLogStaysAsItIs) {
  const QString data = Write("many.jsonl", Lines(1, 3000));
  Exec("create table orders(id integer, name text)");
  const QString session = Session("many.jif", {{"SourceFile", data}});
  // script(1) gives the program a terminal as standard error.
  QProcess process;
  // script -q -e -c runs the program under a pseudo-terminal, returns the program's exit code and
  // discards the typescript to /dev/null. What the program wrote to that terminal arrives on
  // script's standard output.
  process.start("script", {"-qec", QuillmarrowExecutable() + " session=" + session + " logfile=" + Log, "/dev/null"});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QString terminal = QString::fromUtf8(process.readAllStandardOutput());
  // The progress line is rewritten in place after a carriage return. Its last state shows all 3000
  // records and the file name.
  EXPECT_TRUE(terminal.contains(QRegularExpression("\\r3000 records  \\d+ records/s  many\\.jsonl"))) << terminal.toStdString();
  EXPECT_EQ(Rows("select count(*) from orders"), QStringList{"3000"});
  EXPECT_FALSE(LogLines().join('\n').contains("records/s"));

  // Without a terminal nothing is written there.
  Exec("delete from orders");
  const TProcessResult quiet = Run({"session=" + session});
  EXPECT_EQ(quiet.ExitCode, 0);
  EXPECT_TRUE(quiet.Err.isEmpty()) << quiet.Err.toStdString();
}

// Every case loads the same five records. Record 5 holds a four-byte emoji, ñ and €, and must
// always arrive byte for byte.
TEST_F(CommandLineTest, TextThatTheDestinationCannotHoldExactlyIsARecordErrorNamingTheColumn) {
  // v is a varchar column, m a large text (the driver's long-text binding).
  const QString data = Write("text-fidelity.jsonl",
                             "{\"id\":1,\"v\":\"a\\u0000b\",\"m\":\"a\\u0000b\"}\n"
                             "{\"id\":2,\"v\":\"x\\ud800\",\"m\":\"ok\"}\n"
                             "{\"id\":3,\"v\":\"ok\",\"m\":\"\\udc00\"}\n"
                             "{\"id\":4,\"v\":\"plain\",\"m\":\"long\\u0000\"}\n"
                             "{\"id\":5,\"v\":\"\\ud83d\\ude00 \\u00f1\",\"m\":\"\\u20ac\"}\n");
  const QString nul = "The text holds a NUL character (U+0000) at character ";
  const QString surrogate = "The text holds an unpaired UTF-16 surrogate (U+";
  const struct {
    bool Postgres;
    QStringList Rows;      // id|UTF-8 bytes of v|UTF-8 bytes of m
    QStringList Failures;  // the lines that report each refused record
  } cases[] = {
      // SQLite keeps the NUL of a text bound with its length.
      {false,
       {"1|610062|610062", "4|706C61696E|6C6F6E6700", "5|F09F988020C3B1|E282AC"},
       {"TOneByOneExecutor.SetValue v\n" + surrogate + "D800) at character 2,",
        "TOneByOneExecutor.SetValue m\n" + surrogate + "DC00) at character 1,"}},
      // PostgreSQL texts hold no NUL.
      {true,
       {"5|F09F988020C3B1|E282AC"},
       {"TOneByOneExecutor.SetValue v\n" + nul + "2;", "TOneByOneExecutor.SetValue v\n" + surrogate + "D800) at character 2,",
        "TOneByOneExecutor.SetValue m\n" + surrogate + "DC00) at character 1,", "TOneByOneExecutor.SetValue m\n" + nul + "5;"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Postgres ? "PostgreSQL" : "SQLite");
    // GTEST_SKIP ends the whole test, which is why the SQLite case is listed first and still runs
    // without a server.
    if (c.Postgres && !PgTestServer()) GTEST_SKIP() << "no PostgreSQL test server; run the tests through ctest";
    QFile::remove(Log);
    QFile::remove(Folder + "/text-fidelity_bad.txt");
    const auto db = Destination(c.Postgres);
    db->Exec("create table " + db->Table("texts") + " (id integer, v varchar(20), m text)");
    const QString session =
        Session("texts.jif", {{"SourceFile", data}, {"DestSchema", db->Schema}, {"DestTable", "texts"}}, false);
    const TProcessResult result = Run(QStringList{"session=" + session} + db->Logon);
    EXPECT_EQ(result.ExitCode, 1);
    // The stored bytes are compared as hex so that a NUL or a broken encoding stays visible.
    // PostgreSQL has no hex(), so its bytes are encoded and uppercased to match SQLite's output.
    const QString bytes = c.Postgres ? "upper(encode(convert_to(%1, 'UTF8'), 'hex'))" : "hex(%1)";
    EXPECT_EQ(ReadRows(db->Connection.get(), "select id, " + QString(bytes).arg("v") + ", " + QString(bytes).arg("m") +
                                                 " from " + db->Table("texts") + " order by id"),
              c.Rows);
    const QString log = LogLines().join('\n');
    for (const QString& failure : c.Failures) EXPECT_TRUE(log.contains(failure)) << failure.toStdString() << "\n" << log.toStdString();
    // The record total equals the number of stored rows: 3 on SQLite, 1 on PostgreSQL.
    EXPECT_TRUE(log.contains(QString("Total Convert Records: %1").arg(c.Rows.size()))) << log.toStdString();
    // The refused ids are the ones with no stored row: 2 and 3 on SQLite, and 1 to 4 on
    // PostgreSQL. They are expected in the bad-rows file in the order of the source.
    QStringList failed;
    for (int id = 1; id <= 5; ++id)
      if (!std::any_of(c.Rows.begin(), c.Rows.end(), [id](const QString& row) { return row.startsWith(QString::number(id) + '|'); }))
        failed.append(QString::number(id));
    EXPECT_EQ(BadIds(Folder + "/text-fidelity_bad.txt"), failed);
  }
}

TEST_F(CommandLineTest, NonAsciiNamesAndLiteralsReachTheTableAsWrittenInAnyLocale) {
  // Names and values the SQLite driver once received padded with NUL characters (UTF-8 locale) or
  // as Latin-1 bytes (C locale).
  const QString data = Write("names.jsonl", QString("{\"id\":1,\"ñø\":\"x€\",\"名前\":\"😀 Zoë\"}\n").toUtf8());
  const struct {
    bool Postgres;
    const char* Locale;
  } cases[] = {{false, "C.UTF-8"}, {false, "C"}, {true, "C.UTF-8"}, {true, "C"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Postgres ? "PostgreSQL " : "SQLite ") + c.Locale);
    if (c.Postgres && !PgTestServer()) GTEST_SKIP() << "no PostgreSQL test server; run the tests through ctest";
    QFile::remove(Log);
    const auto db = Destination(c.Postgres);
    // The quoted non-ASCII table name is used as written in the SQL script. The session names it
    // unquoted, as tbl_ñ.
    const QString table = db->Table("\"tbl_ñ\"");
    const QString script = Write("names.sql", ("create table " + table + " (id integer, \"ñø\" varchar(20), \"名前\" text);\n"
                                               "insert into " + table + " values (0, 'ñ€', '😀');\n").toUtf8());
    // LC_ALL is set only for the child process, so the same names are tried under a UTF-8 locale
    // and under the plain C locale.
    TProcessResult result = Run(QStringList{"dest_sql=" + script} + db->Logon, {{"LC_ALL", c.Locale}});
    EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
    const QString session = Session("names.jif", {{"SourceFile", data}, {"DestSchema", db->Schema}, {"DestTable", "tbl_ñ"}}, false);
    result = Run(QStringList{"session=" + session} + db->Logon, {{"LC_ALL", c.Locale}});
    EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
    // Row 0 comes from the script and row 1 from the import, and both must read back unchanged.
    EXPECT_EQ(ReadRows(db->Connection.get(), "select id, \"ñø\", \"名前\" from " + table + " order by id"),
              (QStringList{"0|ñ€|😀", "1|x€|😀 Zoë"}));
    // The server's message names what it was given.
    QFile::remove(Log);
    const QString failing = Write("failing.sql", ("insert into " + db->Table("\"nosuch_ñ\"") + " values (1);\n").toUtf8());
    result = Run(QStringList{"dest_sql=" + failing} + db->Logon, {{"LC_ALL", c.Locale}});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(LogLines().join('\n').contains("nosuch_ñ")) << LogLines().join('\n').toStdString();
  }
}

// Brackets negate a number, and a sign outside or inside them is taken once. 9007199254740993 is
// 2^53 + 1, which a double cannot hold, so the 64-bit value must not pass through floating point.
// "(+12)" stays 12, while " ( 5 ) " with spaces still becomes -5. The brackets of NumberLong(…) do
// not negate. Record 6 carries two signs and record 7 has text after its number, so both are
// refused.
TEST_F(CommandLineTest, ANumberInBracketsIsNegativeAndASignWrittenOnceIsKept) {
  // i integer, b a 64-bit integer, n floating; one row per way of writing a sign with brackets.
  const QString data = Write("brackets.jsonl",
                             "{\"id\":1,\"i\":\"(12)\",\"b\":\"(9007199254740993)\",\"n\":\"(12.50)\"}\n"
                             "{\"id\":2,\"i\":\"-(12)\",\"b\":\"- (5)\",\"n\":\"-(12.50)\"}\n"
                             "{\"id\":3,\"i\":\"(-12)\",\"b\":\"(-5)\",\"n\":\"(-12.50)\"}\n"
                             "{\"id\":4,\"i\":\"(+12)\",\"b\":\" ( 5 ) \",\"n\":\"+(0.5)\"}\n"
                             "{\"id\":5,\"i\":\"NumberLong(42)\",\"b\":\"NumberLong(-7)\",\"n\":\"2.5\"}\n"
                             "{\"id\":6,\"i\":\"-(-12)\",\"b\":\"1\",\"n\":\"1\"}\n"
                             "{\"id\":7,\"i\":\"1\",\"b\":\"1\",\"n\":\"12 (approx)\"}\n");
  Exec("create table nums(id integer, i integer, b bigint, n real)");
  const QString session = Session("brackets.jif", {{"SourceFile", data}, {"DestTable", "nums"}});
  const TProcessResult result = Run({"session=" + session});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(Rows("select id, i, b, n from nums order by id"),
            (QStringList{"1|-12|-9007199254740993|-12.5", "2|-12|-5|-12.5", "3|-12|-5|-12.5", "4|12|-5|0.5", "5|42|-7|2.5"}));
  const QString log = LogLines().join('\n');
  EXPECT_TRUE(log.contains("TOneByOneExecutor.SetValue i\n'-(-12)' carries a sign both before and inside its brackets")) << log.toStdString();
  EXPECT_TRUE(log.contains("TOneByOneExecutor.SetValue n\n'approx' is not a valid floating point value")) << log.toStdString();
  EXPECT_EQ(BadIds(Folder + "/brackets_bad.txt"), (QStringList{"6", "7"}));
}
