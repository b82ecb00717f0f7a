// The access layer against real databases: a SQLite file through the SQLite library and through the
// SQLite3 ODBC driver, and the PostgreSQL test server through psqlODBC. The same cases run on all.

#include <QDateTime>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniMetaData.h"
#include "access/UUniQuery.h"
#include "access/UUniScript.h"

namespace {

// One database kind under test. Every QueryTest case runs once for each entry of Kinds.
struct TKindCase {
  const char* Name;
  // Chooses the server path in SetUp, which needs the PostgreSQL test server and works in a fresh
  // schema.
  bool Postgres;
  const char* Driver;  // empty for the kind's default (its own client library)
  // The test table; %1 is the qualified name prefix ("schema." or empty).
  const char* CreateTable;
  // The field types that a varchar column and a blob column are expected to come back as. They
  // differ between the SQLite and PostgreSQL kinds.
  TFieldType TextType;
  TFieldType BlobType;
};

// For SQLite %1 is filled with an empty Prefix, so the table is plain rt in the test file.
constexpr const char* SqliteTable =
    "create table %1rt (id integer primary key, txt varchar(100), memo text, big bigint, f double, b boolean, "
    "d datetime, bl blob, n varchar(10))";

// The ODBC entries name the driver to load. The others pass an empty driver and use the kind's own
// client library. Both PostgreSQL entries use the same table text.
const TKindCase Kinds[] = {
    {"Sqlite", false, "", SqliteTable, ftString, ftBytes},
    {"SqliteOdbc", false, "SQLite3", SqliteTable, ftString, ftBytes},
    {"Postgres", true, "",
     "create table %1rt (id integer primary key, txt varchar(100), memo text, big bigint, f double precision, "
     "b boolean, d timestamp(3), bl bytea, n varchar(10))",
     ftWideString, ftBlob},
    {"PostgresOdbc", true, "PostgreSQL Unicode",
     "create table %1rt (id integer primary key, txt varchar(100), memo text, big bigint, f double precision, "
     "b boolean, d timestamp(3), bl bytea, n varchar(10))",
     ftWideString, ftBlob},
};

// Lets gtest show a case by its Name in messages instead of dumping the struct.
void PrintTo(const TKindCase& kind, std::ostream* out) { *out << kind.Name; }

class QueryTest : public ::testing::TestWithParam<TKindCase> {
 protected:
  // SQLite cases get a new file in an emptied folder. PostgreSQL cases get a uniquely named
  // schema, so tables from earlier runs are never in the way. Prefix stays empty for SQLite, and
  // every SQL text in the tests relies on that.
  void SetUp() override {
    if (GetParam().Postgres) {
      // Skips the case when no PostgreSQL test server is set up. The skip returns from SetUp, so
      // Connection stays null.
      REQUIRE_PG_TEST_SERVER();
      Connection = ConnectPgTestServer(GetParam().Driver);
      const QString schema = UniqueName("access");
      Connection->ExecSQL("create schema " + schema);
      Prefix = schema + ".";
    } else {
      Connection = ConnectSqliteFile(MakeTestFolder("sqlite") + "/test.db", GetParam().Driver);
    }
    Connection->ExecSQL(QString(GetParam().CreateTable).arg(Prefix));
  }
  void TearDown() override {
    // Connection is null after a skipped SetUp. chopped(1) drops the trailing dot of Prefix to
    // give the schema name, and cascade drops its tables with it. SQLite needs nothing here
    // because MakeTestFolder empties the folder next time.
    if (Connection && !Prefix.isEmpty()) Connection->ExecSQL("drop schema " + Prefix.chopped(1) + " cascade");
  }

  // Counts the rows of rt on the same connection. The transaction test uses it after Rollback and
  // Commit to see what was kept.
  qint64 Count() {
    TUniQuery query(Connection.get());
    query.SetSQL("select count(*) from " + Prefix + "rt");
    query.Open();
    return query.Fields(0).AsLargeInt();
  }

  std::unique_ptr<TConnection> Connection;
  QString Prefix;
};

// The last argument names each instance after its kind, e.g.
// Kinds/QueryTest.TypedParametersSurviveTheRoundTrip/SqliteOdbc, so gtest filters can pick one
// backend.
INSTANTIATE_TEST_SUITE_P(Kinds, QueryTest, ::testing::ValuesIn(Kinds),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

// Writes two rows whose parameters cover every bound type and its edge values. It then checks both
// the field types the select reports and the values read back.
TEST_P(QueryTest, TypedParametersSurviveTheRoundTrip) {
  const QString text = QString::fromUtf8("h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x98\x80 it's");
  // 10 digits repeated 10000 times plus one non-ASCII character: 100001 characters, so both the
  // length and the final character are checked.
  const QString memo = QString("0123456789").repeated(10000) + QString::fromUtf8("\xC3\xA9");
  // The length 8 is passed so the zero bytes are kept. Built from the pointer alone, the array
  // would stop at the first zero.
  const QByteArray blob("\x00\x01\xFF\x00tail", 8);
  // The 123 milliseconds check that the fraction survives the round trip, both as a date-time and
  // in the text form below.
  const QDateTime stamp(QDate(2021, 12, 31), QTime(23, 59, 58, 123));
  TUniQuery insert(Connection.get());
  insert.SetSQL("insert into " + Prefix + "rt (id, txt, memo, big, f, b, d, bl, n) values (:id, :txt, :memo, :big, :f, :b, :d, :bl, :n)");
  insert.ParamByName("id").SetAsInteger(1);
  insert.ParamByName("txt").SetAsWideString(text);
  insert.ParamByName("memo").SetAsMemo(memo);
  // Both qint64 extremes go through SetAsInteger: row 1 gets the minimum and row 2 the maximum.
  insert.ParamByName("big").SetAsInteger(std::numeric_limits<qint64>::min());
  insert.ParamByName("f").SetAsFloat(-1.5e300);
  insert.ParamByName("b").SetAsBoolean(true);
  insert.ParamByName("d").SetAsDateTime(stamp);
  insert.ParamByName("bl").SetAsBlob(blob);
  // Clearing with a type binds a NULL that still carries ftString.
  insert.ParamByName("n").Clear(ftString);
  EXPECT_EQ(insert.Execute(), 1);
  // Row 2 reuses the statement. Parameters not set again (memo, f and d) keep their row-1 values.
  insert.ParamByName("id").SetAsInteger(2);
  // An empty string must come back as an empty string, not NULL, as checked for row 2 below.
  insert.ParamByName("txt").SetAsString("");
  insert.ParamByName("big").SetAsInteger(std::numeric_limits<qint64>::max());
  insert.ParamByName("b").SetAsBoolean(false);
  insert.ParamByName("bl").Clear(ftBlob);
  insert.ParamByName("n").SetAsString("x");
  EXPECT_EQ(insert.Execute(), 1);

  TUniQuery select(Connection.get());
  select.SetSQL("select id, txt, memo, big, f, b, d, bl, n from " + Prefix + "rt order by id");
  select.Open();
  ASSERT_FALSE(select.Eof());
  EXPECT_EQ(select.FieldByName("id").DataType, ftInteger);
  // The expected types come from the kind because the backends report text and blob columns
  // differently.
  EXPECT_EQ(select.FieldByName("txt").DataType, GetParam().TextType);
  EXPECT_EQ(select.FieldByName("big").DataType, ftLargeint);
  EXPECT_EQ(select.FieldByName("f").DataType, ftFloat);
  EXPECT_EQ(select.FieldByName("b").DataType, ftBoolean);
  EXPECT_EQ(select.FieldByName("d").DataType, ftDateTime);
  EXPECT_EQ(select.FieldByName("bl").DataType, GetParam().BlobType);

  EXPECT_EQ(select.FieldByName("txt").AsString(), text);
  EXPECT_EQ(select.FieldByName("memo").AsString(), memo);
  EXPECT_EQ(select.FieldByName("big").AsLargeInt(), std::numeric_limits<qint64>::min());
  EXPECT_EQ(select.FieldByName("f").AsFloat(), -1.5e300);
  EXPECT_TRUE(select.FieldByName("b").AsBoolean());
  EXPECT_EQ(select.FieldByName("d").Value.toDateTime(), stamp);
  EXPECT_EQ(select.FieldByName("d").AsString(), "2021-12-31 23:59:58.123");
  EXPECT_EQ(select.FieldByName("bl").Value.toByteArray(), blob);
  EXPECT_TRUE(select.FieldByName("n").IsNull());

  select.Next();
  ASSERT_FALSE(select.Eof());
  EXPECT_FALSE(select.FieldByName("txt").IsNull());
  EXPECT_EQ(select.FieldByName("txt").AsString(), "");
  EXPECT_EQ(select.FieldByName("big").AsLargeInt(), std::numeric_limits<qint64>::max());
  // A false boolean reads as the text "False".
  EXPECT_EQ(select.FieldByName("b").AsString(), "False");
  EXPECT_TRUE(select.FieldByName("bl").IsNull());
  EXPECT_EQ(select.FieldByName("n").AsString(), "x");
  select.Next();
  EXPECT_TRUE(select.Eof());
}

// Puts non-ASCII characters in a quoted column name, in a literal inside the SQL text and in a
// bound text. Each must come back unchanged.
TEST_P(QueryTest, NamesLiteralsAndTextsWithAnyCharacterArriveAsWritten) {
  const QString name = QString::fromUtf8("ñø名€");
  const QString literal = QString::fromUtf8("x ñ € 😀");
  Connection->ExecSQL("create table " + Prefix + "names (id integer, \"" + name + "\" varchar(20), t text)");
  TUniQuery insert(Connection.get());
  insert.SetSQL("insert into " + Prefix + "names (id, \"" + name + "\", t) values (:id, '" + literal + "', :t)");
  // Prepared once. The SQLite-only part below runs it again with new values.
  insert.Prepare();
  insert.ParamByName("id").SetAsInteger(1);
  insert.ParamByName("t").SetAsMemo(literal);
  insert.Execute();

  TUniQuery select(Connection.get());
  select.SetSQL("select \"" + name + "\", t from " + Prefix + "names");
  select.Open();
  // The SQLite driver's narrow column names once came back padded with NUL characters.
  EXPECT_EQ(select.Fields(0).Name, name);
  EXPECT_EQ(select.Fields(0).AsString(), literal);
  EXPECT_EQ(select.Fields(1).AsString(), literal);

  // The rest runs on SQLite only. Its select names the table without a prefix, which works because
  // Prefix is empty there.
  if (GetParam().Postgres) return;
  // SQLite keeps a NUL inside a text bound with its length; a surrogate alone has no UTF-8 form.
  const QString nul = QString("a") + QChar(0) + "b";
  insert.ParamByName("id").SetAsInteger(2);
  insert.ParamByName("t").SetAsWideString(nul);
  insert.Execute();
  insert.ParamByName("id").SetAsInteger(3);
  insert.ParamByName("t").SetAsMemo(nul);
  insert.Execute();
  TUniQuery bytes(Connection.get());
  // hex shows the stored bytes and length(cast(t as blob)) counts them. 'a', NUL, 'b' gives
  // "610062 3", so the NUL was neither dropped nor ended the text, for both the wide-string and
  // the memo binding.
  bytes.SetSQL("select hex(t) || ' ' || length(cast(t as blob)) from names where id > 1 order by id");
  bytes.Open();
  EXPECT_EQ(bytes.Fields(0).AsString(), "610062 3");
  bytes.Next();
  EXPECT_EQ(bytes.Fields(0).AsString(), "610062 3");
  // U+D800 alone is an unpaired surrogate. The message counts characters from 1, so it is
  // character 2 after "x".
  insert.ParamByName("t").SetAsString(QString("x") + QChar(0xD800));
  try {
    insert.Execute();
    // Reached only if Execute did not throw.
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "The text of parameter t holds an unpaired UTF-16 surrogate (U+D800) at character 2, "
                               "which has no UTF-8 form");
  }
}

// Checks that one prepared insert runs 100 times inside a transaction, that Rollback discards
// every row and Commit keeps them, and what row counts Execute and ExecSQL return.
TEST_P(QueryTest, APreparedStatementRunsManyTimesInsideATransaction) {
  TUniQuery insert(Connection.get());
  insert.SetSQL("insert into " + Prefix + "rt (id, txt) values (:id, :txt)");
  insert.Prepare();
  Connection->StartTransaction();
  for (int id = 1; id <= 100; ++id) {
    insert.ParamByName("id").SetAsInteger(id);
    insert.ParamByName("txt").SetAsString(QString::number(id));
    insert.Execute();
  }
  Connection->Rollback();
  EXPECT_EQ(Count(), 0);

  Connection->StartTransaction();
  for (int id = 1; id <= 100; ++id) {
    insert.ParamByName("id").SetAsInteger(id);
    insert.ParamByName("txt").SetAsString(QString::number(id));
    insert.Execute();
  }
  Connection->Commit();
  EXPECT_FALSE(Connection->InTransaction());
  EXPECT_EQ(Count(), 100);

  TUniQuery update(Connection.get());
  // :last appears twice and both markers take the same value. With 7, ids 1 to 7 match and the
  // second condition adds nothing, so 7 rows change. With 0 no row matches.
  update.SetSQL("update " + Prefix + "rt set txt = :t where id <= :last or id = :last");
  update.ParamByName("t").SetAsString("changed");
  update.ParamByName("last").SetAsInteger(7);
  EXPECT_EQ(update.Execute(), 7);
  update.ParamByName("last").SetAsInteger(0);
  EXPECT_EQ(update.Execute(), 0);
  // Ids 91 to 100 of the 100 committed rows match, so 10.
  EXPECT_EQ(Connection->ExecSQL("delete from " + Prefix + "rt where id > 90"), 10);
}

// Runs a script of three statements in which the second names a table that does not exist.
TEST_P(QueryTest, AScriptStopsAtTheFirstFailingStatementWithTheServersMessage) {
  TUniScript script(Connection.get());
  script.SetSQL("insert into " + Prefix + "rt (id) values (1);\n"
                "insert into " + Prefix + "nosuch (id) values (2);\n"
                "insert into " + Prefix + "rt (id) values (3);");
  try {
    script.Execute();
    FAIL() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_TRUE(error.Message().contains("nosuch")) << error.Message().toStdString();
  }
  // Only the first insert ran and its row stays: the script stopped at the failure, so the third
  // insert never ran.
  EXPECT_EQ(script.ExecutedCount(), 1);
  EXPECT_EQ(Count(), 1);
}

TEST_P(QueryTest, CatalogueListingsDescribeTablesColumnsAndIndexes) {
  Connection->ExecSQL("create unique index rt_txt_n on " + Prefix + "rt (txt, n)");
  Connection->ExecSQL("create index rt_f on " + Prefix + "rt (f)");
  // For SQLite the empty Prefix gives an empty schema restriction; otherwise the trailing dot is
  // dropped.
  const QString schema = Prefix.chopped(Prefix.isEmpty() ? 0 : 1);

  TUniMetaData tables(Connection.get());
  tables.SetMetaDataKind("Tables");
  tables.Restrictions().SetValue("TABLE_SCHEMA", schema);
  tables.Restrictions().SetValue("TABLE_NAME", "rt");
  tables.Open();
  ASSERT_EQ(tables.RecordCount(), 1);
  EXPECT_EQ(tables.FieldByName("TABLE_TYPE").AsString(), "TABLE");

  TUniMetaData columns(Connection.get());
  columns.SetMetaDataKind("Columns");
  columns.Restrictions().SetValue("TABLE_SCHEMA", schema);
  columns.Restrictions().SetValue("TABLE_NAME", "rt");
  columns.Open();
  QStringList names;
  for (; !columns.Eof(); columns.Next()) {
    names.append(columns.FieldByName("COLUMN_NAME").AsString());
    if (names.last() == "txt") {
      EXPECT_EQ(columns.FieldByName("DATA_TYPE").AsString(), "varchar");
      EXPECT_EQ(columns.FieldByName("DATA_LENGTH").AsInteger(), 100);
      EXPECT_EQ(columns.FieldByName("NULLABLE").AsInteger(), 1);
    }
  }
  // Column names must come in their declared order.
  EXPECT_EQ(names, QStringList({"id", "txt", "memo", "big", "f", "b", "d", "bl", "n"}));

  TUniMetaData indexes(Connection.get());
  indexes.SetMetaDataKind("Indexes");
  indexes.Restrictions().SetValue("TABLE_SCHEMA", schema);
  indexes.Restrictions().SetValue("TABLE_NAME", "rt");
  indexes.Open();
  QStringList indexNames;
  for (; !indexes.Eof(); indexes.Next())
    indexNames.append(indexes.FieldByName("INDEX_NAME").AsString() + "=" + indexes.FieldByName("UNIQUE").AsString());
  EXPECT_TRUE(indexNames.contains("rt_txt_n=1")) << indexNames.join(" ").toStdString();
  EXPECT_TRUE(indexNames.contains("rt_f=0")) << indexNames.join(" ").toStdString();

  TUniMetaData indexColumns(Connection.get());
  indexColumns.SetMetaDataKind("IndexColumns");
  indexColumns.Restrictions().SetValue("TABLE_SCHEMA", schema);
  indexColumns.Restrictions().SetValue("TABLE_NAME", "rt");
  indexColumns.Restrictions().SetValue("INDEX_NAME", "rt_txt_n");
  indexColumns.Open();
  QStringList keyColumns;
  for (; !indexColumns.Eof(); indexColumns.Next()) keyColumns.append(indexColumns.FieldByName("COLUMN_NAME").AsString());
  // The key columns must come in index order, txt before n, as in the create statement.
  EXPECT_EQ(keyColumns, QStringList({"txt", "n"}));

  TUniMetaData unknown(Connection.get());
  unknown.SetMetaDataKind("Procedures");
  // An unsupported listing kind makes Open throw.
  EXPECT_THROW(unknown.Open(), Exception);
}

// Checks that a statement fails while its connection is closed, works again after a reconnect, and
// fails once the connection object is destroyed.
TEST_P(QueryTest, StatementsNeedAnOpenConnectionThatOutlivesThem) {
  auto query = std::make_unique<TUniQuery>(Connection.get());
  query->SetSQL("select 1");
  query->Open();
  Connection->Disconnect();
  try {
    query->Open();
    FAIL() << "no error";
  } catch (const Exception& error) {
    // The message names the provider of the closed connection.
    EXPECT_EQ(error.Message(), "Connection is not open: " + Connection->ProviderName());
  }
  Connection->Connect();
  query->Open();
  EXPECT_EQ(query->Fields(0).AsInteger(), 1);
  // The schema is dropped here because the connection is reset next. TearDown then finds
  // Connection null and cannot drop it.
  if (!Prefix.isEmpty()) Connection->ExecSQL("drop schema " + Prefix.chopped(1) + " cascade");
  Connection.reset();
  // Opening after the connection is destroyed must throw.
  EXPECT_THROW(query->Open(), Exception);
}

// Connects with a wrong password to check that the server's message is passed on without the
// password. It then connects properly to check the server version and a query error.
TEST(PostgresAccess, ErrorsCarryTheServersMessageAndNeverThePassword) {
  REQUIRE_PG_TEST_SERVER();
  const TPgTestServer server = *PgTestServer();
  TConnection connection("PostgreSQL");
  connection.SetServer(server.Host);
  connection.SetPort(server.Port);
  connection.SetDatabase(server.Database);
  connection.SetUsername(server.User);
  // The wrong password contains the real one, so a message that echoed it would fail the contains
  // check below.
  connection.SetPassword("wrong-" + server.Password);
  try {
    connection.Connect();
    FAIL() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_TRUE(error.Message().contains("password authentication failed")) << error.Message().toStdString();
    EXPECT_FALSE(error.Message().contains(server.Password));
  }
  EXPECT_FALSE(connection.IsConnected());

  connection.SetPassword(server.Password);
  connection.Connect();
  // The test server is expected to report a version starting with 15.
  EXPECT_TRUE(connection.ServerVersion().startsWith("15")) << connection.ServerVersion().toStdString();
  TUniQuery query(&connection);
  query.SetSQL("select * from no_such_table");
  try {
    query.Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_TRUE(error.Message().contains("relation \"no_such_table\" does not exist")) << error.Message().toStdString();
  }
}

// Needs no SQL Server. It connects to a loopback port where nothing listens and expects an error
// with FreeTDS's prefix.
TEST(SqlServerAccess, FreeTdsReportsAServerWhereNothingListens) {
  // Listening and then closing at once finds a port number that is free, with nothing listening by
  // the time Connect runs.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const int port = probe.serverPort();
  probe.close();
  TConnection connection("SQL Server");
  connection.SetServer("127.0.0.1");
  connection.SetPort(port);
  connection.SetDatabase("sales");
  connection.SpecificOptions().SetValue("Authentication", "auServer");
  connection.SetUsername("sa");
  connection.SetPassword("pa55word");
  try {
    connection.Connect();
    FAIL() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_TRUE(error.Message().startsWith("[FreeTDS][SQL Server]")) << error.Message().toStdString();
  }
}

// --- The two SQLite clients -------------------------------------------------------------------
// Everything above the access layer sees the SQLite library exactly as it saw the ODBC driver:
// the same field types, sizes and values, the same stored values, row counts, messages and
// catalogue listings, for every kind of declared column type.

namespace {

// Everything one client shows in RunOnSqlite or RunOnPostgres, as text, so the two clients' runs
// can be compared line by line.
struct TSqliteRun {
  QStringList Fields;        // name, type, ODBC type code, size of every result column
  QStringList Values;        // every row of the results, as the layer reads them
  QStringList Stored;        // the values as the file holds them (quote() of each)
  QStringList RowCounts;     // of the writes
  QStringList Errors;
  QStringList Catalogue;     // every listing, row by row
};

// Turns one row into text: each field as value:Qt type name, or NULL. A text over 40 characters is
// shortened to its length and first 8 characters, so the 10000-character memo becomes "10000
// characters mmmmmmmm...".
QString Describe(const TUniDataSet& data) {
  QStringList cells;
  for (int i = 0; i < data.FieldCount(); ++i) {
    const TField& field = data.Fields(i);
    QString text = field.AsString();
    if (text.size() > 40) text = QString("%1 characters %2...").arg(text.size()).arg(text.left(8));
    cells.append(field.IsNull() ? "NULL" : text + ":" + field.Value.typeName());
  }
  return cells.join(" | ");
}

// Runs a fixed sequence on a new file through the given driver, recording everything in a
// TSqliteRun. It creates a table, indexes and a view, inserts three rows in a transaction, and
// triggers a duplicate insert and a failing select. Then come further writes, the selects, the
// stored forms and the catalogue listings.
TSqliteRun RunOnSqlite(const QString& file, const QString& driver) {
  TSqliteRun run;
  std::unique_ptr<TConnection> connection = ConnectSqliteFile(file, driver);
  // The declared types include many different names, plus column x with no type at all, so each is
  // compared between the clients.
  connection->ExecSQL(
      "create table t(a integer primary key, b int, c bigint, d smallint, e tinyint, f varchar(20) not null default "
      "'x', g nvarchar(30), h text, i char(5), k real, l float, n numeric(10,2), o decimal(8,3), p date, q time, "
      "r datetime, s timestamp, u blob, v boolean, x, y varbinary(10), z clob)");
  // Two statements in one ExecSQL text.
  connection->ExecSQL("create unique index ix on t(f desc, b); create index ix2 on t(c)");
  connection->ExecSQL("create view vw as select a, b + 1 as bb, f || 'y' as ff from t");

  TUniQuery insert(connection.get());
  insert.SetSQL("insert into t values (:a, :b, :c, :d, :e, :f, :g, :h, :i, :k, :l, :n, :o, :p, :q, :r, :s, :u, :v, "
                ":x, :y, :z)");
  insert.Prepare();
  connection->StartTransaction();
  for (int row = 1; row <= 3; ++row) {
    insert.ParamByName("a").SetAsInteger(row);
    insert.ParamByName("b").SetAsInteger(-row);
    // c sits just below the qint64 maximum, e.g. max - 1 for row 1.
    insert.ParamByName("c").SetAsInteger(std::numeric_limits<qint64>::max() - row);
    insert.ParamByName("d").SetAsInteger(7);
    insert.ParamByName("e").SetAsInteger(1);
    insert.ParamByName("f").SetAsString(QString("f%1").arg(row));
    insert.ParamByName("g").SetAsWideString(QString::fromUtf8("ñø\xe2\x82\xac"));
    insert.ParamByName("h").SetAsMemo(QString(10000, u'm'));
    insert.ParamByName("i").SetAsString("");
    insert.ParamByName("k").SetAsFloat(1.5);
    insert.ParamByName("l").SetAsFloat(-2.25e-300);
    insert.ParamByName("n").SetAsFloat(4.25);
    insert.ParamByName("o").SetAsString("5.125");
    insert.ParamByName("p").SetAsDateTime(QDateTime(QDate(2020, 1, 31), QTime(0, 0)));
    insert.ParamByName("q").SetAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(10, 11, 12)));
    insert.ParamByName("r").SetAsTimestamp(TTimestamp(QDate(2020, 1, 31), QTime(10, 11, 12), 123456));
    // 500000 microseconds with an offset of 3600 seconds, one hour.
    insert.ParamByName("s").SetAsTimestamp(TTimestamp(QDate(2020, 1, 31), QTime(10, 11, 12), 500000).WithOffset(3600));
    insert.ParamByName("u").SetAsBlob(QByteArray("\x00\x01\xff", 3));
    insert.ParamByName("v").SetAsBoolean(row % 2 == 0);
    // Row 3 binds NULL to x without a type and to y as a blob, so both NULL paths are compared.
    if (row == 3) {
      insert.ParamByName("x").Clear();
      insert.ParamByName("y").Clear(ftBlob);
    } else {
      insert.ParamByName("x").SetAsInteger(row);
      insert.ParamByName("y").SetAsBlob("yy");
    }
    insert.ParamByName("z").SetAsString("clob");
    // Each insert adds its row count, 1, giving the first three entries of RowCounts.
    run.RowCounts.append(QString::number(insert.Execute()));
  }
  connection->Commit();
  try {
    // Executes again with row 3's values after the commit. a = 3 already exists, so the primary
    // key fails, and that message becomes Errors[0], checked in the test below.
    insert.Execute();
  } catch (const EDatabaseError& error) {
    run.Errors.append(error.Message());
  }
  try {
    connection->ExecSQL("select * from nosuch");
  } catch (const EDatabaseError& error) {
    run.Errors.append(error.Message());
  }
  // Rows with a = 1 and a = 2 match, so 2.
  run.RowCounts.append(QString::number(connection->ExecSQL("update t set b = b * 2 where a < 3")));
  run.RowCounts.append(QString::number(connection->ExecSQL("create table other (o int)")));
  TUniQuery several(connection.get());
  // Parameter checking is turned off so the text runs as written, three statements in one query.
  several.SetParamCheck(false);
  several.SetSQL("create table two (x int); insert into two values (1); insert into two values (2);");
  several.Execute();
  // Two is left holding two rows, so 2. The six counts are then "1 1 1 2 0 2".
  run.RowCounts.append(QString::number(connection->ExecSQL("delete from two")));

  for (const char* sql :
       {"select * from t order by a", "select * from vw order by a",
        "select 1, 'a', 1.5, x'00', null, a + 1, typeof(a), b || '' from t order by a", "select * from t where 0",
        "pragma synchronous"}) {
    TUniQuery select(connection.get());
    select.SetSQL(sql);
    select.Open();
    for (int i = 0; i < select.FieldCount(); ++i) {
      const TField& field = select.Fields(i);
      run.Fields.append(QString("%1 %2 %3 %4").arg(field.Name).arg(field.DataType).arg(field.SqlType).arg(field.Size));
    }
    for (; !select.Eof(); select.Next()) run.Values.append(Describe(select));
  }
  TUniQuery stored(connection.get());
  // quote gives each stored value as an SQLite literal, which shows how it was stored. h is
  // compared with itself so its 10000 characters are not recorded.
  stored.SetSQL("select quote(a), quote(b), quote(c), quote(g), quote(h) = quote(h), quote(k), quote(l), quote(n), "
                "quote(o), quote(p), quote(q), quote(r), quote(s), quote(u), quote(v), quote(x), quote(y) from t");
  for (stored.Open(); !stored.Eof(); stored.Next()) run.Stored.append(Describe(stored));

  // Records each listing's field names and then every row. An empty table name leaves TABLE_NAME
  // unrestricted.
  const auto list = [&](const char* kind, const QString& table, const QString& column = QString()) {
    TUniMetaData listing(connection.get());
    listing.SetMetaDataKind(kind);
    if (!table.isEmpty()) listing.Restrictions().SetValue("TABLE_NAME", table);
    if (!column.isEmpty()) listing.Restrictions().SetValue("COLUMN_NAME", column);
    listing.Open();
    run.Catalogue.append(QString(kind) + " " + table + " " + listing.FieldNames().join(","));
    for (; !listing.Eof(); listing.Next()) run.Catalogue.append(Describe(listing));
  };
  list("Tables", "");
  list("Tables", "vw");
  list("Columns", "t");
  list("Columns", "vw");
  list("Columns", "t", "f");
  list("Indexes", "t");
  list("IndexColumns", "t");
  return run;
}

}  // namespace

// Runs the same sequence through the library and the ODBC driver on two files, then requires every
// recorded list to match entry by entry.
TEST(SqliteClients, TheLibraryAndTheOdbcDriverLookTheSameFromAboveTheLayer) {
  const QString folder = MakeTestFolder("clients");
  const TSqliteRun native = RunOnSqlite(folder + "/native.db", "");
  const TSqliteRun odbc = RunOnSqlite(folder + "/odbc.db", "SQLite3");
  const auto same = [](const QStringList& one, const QStringList& other, const char* what) {
    EXPECT_EQ(one.size(), other.size()) << what;
    // Loops up to the longer size. value(i) gives an empty string past the end, so an extra entry
    // shows up as a mismatch at its index.
    for (qsizetype i = 0; i < std::max(one.size(), other.size()); ++i)
      EXPECT_EQ(one.value(i).toStdString(), other.value(i).toStdString()) << what << " " << i;
  };
  same(native.Fields, odbc.Fields, "fields");
  same(native.Values, odbc.Values, "values");
  same(native.Stored, odbc.Stored, "stored");
  same(native.RowCounts, odbc.RowCounts, "row counts");
  same(native.Errors, odbc.Errors, "errors");
  same(native.Catalogue, odbc.Catalogue, "catalogue");
  // The message carries the [SQLite] prefix, SQLite's text and the result code in parentheses.
  EXPECT_EQ(native.Errors.value(0), "[SQLite]UNIQUE constraint failed: t.a (19)");
  EXPECT_EQ(native.RowCounts.join(" "), "1 1 1 2 0 2");  // the last: a query's text of several statements

  // Where they differ: a NUL inside a text read back survives the library, the driver ends the
  // text there.
  for (const char* driver : {"", "SQLite3"}) {
    std::unique_ptr<TConnection> connection = ConnectSqliteFile(folder + "/native.db", driver);
    TUniQuery select(connection.get());
    select.SetSQL("select char(97, 0, 98)");
    select.Open();
    // An empty driver name selects the library, which keeps 'a', NUL, 'b'. The ODBC driver gives
    // only "a".
    EXPECT_EQ(select.Fields(0).AsString(), *driver ? QString("a") : QString("a") + QChar(0) + "b") << driver;
  }
}

// --- The two PostgreSQL clients ---------------------------------------------------------------
// libpq seen from above the layer as psqlODBC was: the same field types, sizes and values, row
// counts, messages and catalogue listings. Each client works in a schema of its own, whose name
// is left out of what is compared.

namespace {

// Runs on the PostgreSQL test server what RunOnSqlite runs on a file, in a uniquely named schema
// set as the search path. It adds more error cases, parameter typing and fraction checks, and
// drops the schema at the end.
TSqliteRun RunOnPostgres(const QString& driver) {
  TSqliteRun run;
  std::unique_ptr<TConnection> connection = ConnectPgTestServer(driver);
  const QString schema = UniqueName("clients");
  // Replaces the schema name with S, so messages and listings from two differently named schemas
  // compare equal.
  const auto named = [&](QString text) { return text.replace(schema, "S"); };
  connection->ExecSQL("create schema " + schema);
  // Unqualified names in the SQL below then resolve to the new schema.
  connection->ExecSQL("set search_path to " + schema);
  connection->ExecSQL(
      "create table t(a integer primary key, b int, c bigint, d smallint, f varchar(20) not null default 'x', "
      "g varchar, h text, i char(5), k real, l float, n numeric(10,2), o numeric, p date, q time, r timestamp, "
      "s timestamptz, u bytea, v boolean, w uuid, j jsonb, m name)");
  connection->ExecSQL("create unique index ix on t(f desc, b); create index ix2 on t(c)");
  connection->ExecSQL("create view vw as select a, b + 1 as bb, f || 'y' as ff from t");

  TUniQuery insert(connection.get());
  insert.SetSQL("insert into t values (:a, :b, :c, :d, :f, :g, :h, :i, :k, :l, :n, :o, :p, :q, :r, :s, :u, :v, "
                ":w, :j, :m)");
  insert.Prepare();
  connection->StartTransaction();
  for (int row = 1; row <= 3; ++row) {
    insert.ParamByName("a").SetAsInteger(row);
    insert.ParamByName("b").SetAsInteger(-row);
    insert.ParamByName("c").SetAsInteger(std::numeric_limits<qint64>::max() - row);
    insert.ParamByName("d").SetAsInteger(7);
    insert.ParamByName("f").SetAsString(QString("f%1").arg(row));
    insert.ParamByName("g").SetAsWideString(QString::fromUtf8("ñø\xe2\x82\xac"));
    insert.ParamByName("h").SetAsMemo(QString(10000, u'm'));
    insert.ParamByName("i").SetAsString("");
    insert.ParamByName("k").SetAsFloat(1.5);
    insert.ParamByName("l").SetAsFloat(-2.25e-300);
    insert.ParamByName("n").SetAsFloat(4.25);
    insert.ParamByName("o").SetAsString("5.125");
    insert.ParamByName("p").SetAsDateTime(QDateTime(QDate(2020, 1, 31), QTime(0, 0)));
    insert.ParamByName("q").SetAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(10, 11, 12)));
    insert.ParamByName("r").SetAsTimestamp(TTimestamp(QDate(2020, 1, 31), QTime(10, 11, 12), 123456));
    insert.ParamByName("s").SetAsTimestamp(TTimestamp(QDate(2020, 1, 31), QTime(10, 11, 12), 500000).WithOffset(3600));
    insert.ParamByName("u").SetAsBlob(QByteArray("\x00\x01\xff", 3));
    insert.ParamByName("v").SetAsBoolean(row % 2 == 0);
    if (row == 3) {
      // Row 3 leaves w, j and m NULL through Clear without a type.
      insert.ParamByName("w").Clear();
      insert.ParamByName("j").Clear();
      insert.ParamByName("m").Clear();
    } else {
      insert.ParamByName("w").SetAsString("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11");
      insert.ParamByName("j").SetAsMemo(R"({"k": [1, 2]})");
      insert.ParamByName("m").SetAsString("nm");
    }
    run.RowCounts.append(QString::number(insert.Execute()));
  }
  connection->Commit();
  try {
    insert.Execute();
  } catch (const EDatabaseError& error) {
    run.Errors.append(named(error.Message()));
  }
  // Each failing statement adds its message to Errors. A statement that succeeds adds nothing.
  for (const char* sql : {"select * from nosuch", "insert into t (a) values (9)", "select 1/0"}) {
    try {
      connection->ExecSQL(sql);
    } catch (const EDatabaseError& error) {
      run.Errors.append(named(error.Message()));
    }
  }
  run.RowCounts.append(QString::number(connection->ExecSQL("update t set b = b * 2 where a < 3")));
  run.RowCounts.append(QString::number(connection->ExecSQL("create table other (o int)")));
  run.RowCounts.append(QString::number(connection->ExecSQL("delete from t where a > 5")));
  TUniQuery several(connection.get());
  several.SetParamCheck(false);
  several.SetSQL("create table two (x int); insert into two values (1); insert into two values (2);");
  several.Execute();
  // The affected-row count after a text of several statements, compared between the clients.
  run.RowCounts.append(QString::number(several.RowsAffected()));
  run.RowCounts.append(QString::number(connection->ExecSQL("delete from two")));

  for (const char* sql : {"select * from t order by a", "select * from vw order by a",
                          "select 1, 'a', 1.5, null, a + 1, b::text, 2.5::float4, now() > '2000-01-01', "
                          "'x'::varchar(3), 'ab'::char(4), count(*) over () from t order by a",
                          "select * from t where false"}) {
    TUniQuery select(connection.get());
    select.SetSQL(sql);
    select.Open();
    for (int i = 0; i < select.FieldCount(); ++i) {
      const TField& field = select.Fields(i);
      run.Fields.append(
          QString("%1 %2 %3 %4 %5").arg(field.Name).arg(field.DataType).arg(field.SqlType).arg(field.Size).arg(field.Scale));
    }
    for (; !select.Eof(); select.Next()) run.Values.append(Describe(select));
  }
  // The types parameters reach the server with: those of its markers where the statement leaves
  // them open, and whether a fraction is refused where an integer belongs.
  TUniQuery typed(connection.get());
  // The statement leaves every marker's type open, so the reported field types show the type each
  // parameter reached the server with. If the server refuses, the error is recorded instead.
  typed.SetSQL("select :i, :f, :b, :s, :t, :i + 1, :f * 2");
  typed.ParamByName("i").SetAsInteger(4);
  typed.ParamByName("f").SetAsFloat(1.5);
  typed.ParamByName("b").SetAsBoolean(true);
  typed.ParamByName("s").SetAsString("s");
  typed.ParamByName("t").SetAsTimestamp(TTimestamp(QDate(2020, 1, 31), QTime(10, 11, 12), 0));
  try {
    typed.Open();
    for (int i = 0; i < typed.FieldCount(); ++i)
      run.Fields.append(QString("%1 %2 %3").arg(typed.Fields(i).DataType).arg(typed.Fields(i).SqlType).arg(typed.Fields(i).Size));
    run.Values.append(Describe(typed));
  } catch (const EDatabaseError& error) {
    run.Errors.append(named(error.Message()));
  }
  // For a, c, n and k, binds 2.5 as a float and then "3.5" as a string. Each refusal adds an
  // error, so both clients must refuse the same combinations.
  for (const char* column : {"a", "c", "n", "k"}) {
    TUniQuery fraction(connection.get());
    fraction.SetSQL(QString("update t set %1 = :v where a = 1").arg(column));
    fraction.ParamByName("v").SetAsFloat(2.5);
    try {
      fraction.Execute();
    } catch (const EDatabaseError& error) {
      run.Errors.append(named(error.Message()));
    }
    fraction.ParamByName("v").SetAsString("3.5");
    try {
      fraction.Execute();
    } catch (const EDatabaseError& error) {
      run.Errors.append(named(error.Message()));
    }
  }
  TUniQuery stored(connection.get());
  // Each stored value as the server's text. md5 stands in for the 10000-character h, and s is
  // shown in UTC so the session time zone cannot change it.
  stored.SetSQL("select a::text, b::text, c::text, f, g, md5(h), i::text, k::text, l::text, n::text, o::text, p::text, "
                "q::text, r::text, (s at time zone 'UTC')::text, u::text, v::text, w::text, j::text, m::text from t "
                "order by a");
  for (stored.Open(); !stored.Eof(); stored.Next()) run.Stored.append(Describe(stored));

  const auto list = [&](const char* kind, const QString& table, const QString& column = QString()) {
    TUniMetaData listing(connection.get());
    listing.SetMetaDataKind(kind);
    // Every listing is restricted to this run's schema.
    listing.Restrictions().SetValue("TABLE_SCHEMA", schema);
    if (!table.isEmpty()) listing.Restrictions().SetValue("TABLE_NAME", table);
    if (!column.isEmpty()) listing.Restrictions().SetValue("COLUMN_NAME", column);
    listing.Open();
    run.Catalogue.append(QString(kind) + " " + table + " " + listing.FieldNames().join(","));
    for (; !listing.Eof(); listing.Next()) run.Catalogue.append(named(Describe(listing)));
  };
  list("Tables", "");
  list("Tables", "vw");
  list("Columns", "t");
  list("Columns", "vw");
  list("Columns", "t", "f");
  list("Indexes", "t");
  list("IndexColumns", "t");
  connection->ExecSQL("drop schema " + schema + " cascade");
  return run;
}

}  // namespace

// Runs the sequence through libpq and psqlODBC in separate schemas and compares the recorded lists
// entry by entry.
TEST(PostgresClients, TheLibraryAndTheOdbcDriverLookTheSameFromAboveTheLayer) {
  REQUIRE_PG_TEST_SERVER();
  const TSqliteRun native = RunOnPostgres("native");
  const TSqliteRun odbc = RunOnPostgres("PostgreSQL Unicode");
  const auto same = [](const QStringList& one, const QStringList& other, const char* what) {
    EXPECT_EQ(one.size(), other.size()) << what;
    for (qsizetype i = 0; i < std::max(one.size(), other.size()); ++i)
      EXPECT_EQ(one.value(i).toStdString(), other.value(i).toStdString()) << what << " " << i;
  };
  same(native.Fields, odbc.Fields, "fields");
  same(native.Values, odbc.Values, "values");
  same(native.Stored, odbc.Stored, "stored");
  same(native.RowCounts, odbc.RowCounts, "row counts");
  // psqlODBC adds its own words to the server's message; the library gives the server's alone.
  QStringList odbcErrors = odbc.Errors;
  // Removes the text psqlODBC appends, so only the server's message is compared.
  odbcErrors.replaceInStrings("; Error while executing the query", "");
  same(native.Errors, odbcErrors, "errors");
  same(native.Catalogue, odbc.Catalogue, "catalogue");
}
