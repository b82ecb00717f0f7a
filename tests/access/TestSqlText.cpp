// The access layer's text handling that needs no database: parameter markers, statement splitting
// and connection strings.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniProvider.h"
#include "access/UUniQuery.h"
#include "access/UUniScript.h"
#include "access/USqlLexer.h"
#include "access/UUniScriptRunner.h"

// Each case gives the query text, whether square brackets quote names, the text expected for the
// driver with every marker turned into ?, and the marker names in order. Markers inside quotes,
// backticks, comments (block comments nest), dollar-quoted bodies and bracketed names stay as they
// are. A :: cast keeps its second colon, and := is not a marker.
TEST(SqlText, ParameterMarkersAreFoundOnlyInCode) {
  const struct {
    const char* Sql;
    bool Brackets;
    const char* Driver;
    QStringList Names;
  } cases[] = {
      {"insert into t (a,b) values (:a, :b_2)", false, "insert into t (a,b) values (?, ?)", {"a", "b_2"}},
      {"select ? , ?", false, "select ? , ?", {"", ""}},
      {"update t set a=:v where b=:v", false, "update t set a=? where b=?", {"v", "v"}},
      {"select ':no', \":no\", `:no` from t where a=:yes", false, "select ':no', \":no\", `:no` from t where a=?", {"yes"}},
      {"select 'it''s :no' || :p", false, "select 'it''s :no' || ?", {"p"}},
      {"select E'\\' :no' , :p", false, "select E'\\' :no' , ?", {"p"}},
      {"select a::int, :p::text from t", false, "select a::int, ?::text from t", {"p"}},
      {"select 1 -- :no\n, :p /* :no /* :no */ :no */", false, "select 1 -- :no\n, ? /* :no /* :no */ :no */", {"p"}},
      {"select $$ :no $$, $tag$ :no $$ $tag$, :p", false, "select $$ :no $$, $tag$ :no $$ $tag$, ?", {"p"}},
      {"select [a :no], :p", true, "select [a :no], ?", {"p"}},
      {"select arr[:i] from t", false, "select arr[?] from t", {"i"}},
      {"select 'unclosed :no", false, "select 'unclosed :no", {}},
      {"a := 1", false, "a := 1", {}},
  };
  // The unclosed-quote case expects no names: everything after the opening quote counts as text.
  for (const auto& c : cases) {
    QStringList names;
    // ParseSQL returns the driver text and appends one name per marker, so a bare ? adds an empty
    // name and a repeated :v adds "v" twice.
    EXPECT_EQ(TUniQuery::ParseSQL(c.Sql, c.Brackets, &names), c.Driver) << c.Sql;
    EXPECT_EQ(names, c.Names) << c.Sql;
  }
}

// Four markers give three parameters: :a and :A are matched without regard to case and share one
// parameter, while the bare ? gets one of its own. The first spelling, "a", is kept as the name.
TEST(SqlText, ARepeatedNameIsOneParameterBoundAtEveryMarker) {
  TConnection connection("PostgreSQL");
  TUniQuery query(&connection);
  query.SetSQL("select :a, :B, :A, ?");
  ASSERT_EQ(query.ParamCount(), 3);
  EXPECT_EQ(query.Params(0).Name(), "a");
  // The lookup by "b" finds the parameter written :B, so ParamByName also ignores case.
  EXPECT_EQ(&query.ParamByName("b"), &query.Params(1));
  EXPECT_EQ(query.Params(2).Name(), "");
  // An unknown name throws an Exception rather than returning a value.
  try {
    query.ParamByName("c");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Parameter 'c' not found");
  }
}

// SqlServer is passed for both flags. With it set, a line holding only GO, in any case and with
// spaces around it, ends a batch, and brackets quote names. Without it, GO is ordinary text.
// Semicolons inside quotes, quoted names, comments, dollar-quoted bodies and a trigger's
// begin...end body do not split. Pieces that are empty or contain only comments are dropped.
TEST(SqlText, ScriptsSplitAtSemicolonsAndGoLines) {
  const struct {
    const char* Script;
    bool SqlServer;
    QStringList Statements;
  } cases[] = {
      {"create table t (a int);\ninsert into t values (1);  \n\n", false,
       {"create table t (a int)", "insert into t values (1)"}},
      {"insert into t values ('a;b'); insert into \"x;y\" values (1)", false,
       {"insert into t values ('a;b')", "insert into \"x;y\" values (1)"}},
      {"select 1; -- done; really\n;/* ; */", false, {"select 1"}},
      {"create table t (a int)\nGO\n  go  \ninsert into t values (1)\nGO", true,
       {"create table t (a int)", "insert into t values (1)"}},
      {"select 'GO\nGO'\nGO\nselect [a;b]", true, {"select 'GO\nGO'", "select [a;b]"}},
      {"select 1\nGO\nselect 2", false, {"select 1\nGO\nselect 2"}},
      {"create function f() returns int as $$ begin return 1; end $$ language plpgsql; select f()", false,
       {"create function f() returns int as $$ begin return 1; end $$ language plpgsql", "select f()"}},
      {"create trigger tr after insert on t begin insert into u values (1); delete from v; end; select 1", false,
       {"create trigger tr after insert on t begin insert into u values (1); delete from v; end", "select 1"}},
      {"create trigger tr after insert on t execute function f(); select 1", false,
       {"create trigger tr after insert on t execute function f()", "select 1"}},
      {"", false, {}},
      {" ; ;\n", false, {}},
  };
  // Trailing blanks and the separator are trimmed from each statement, so "insert into t values
  // (1);  \n\n" becomes "insert into t values (1)".
  for (const auto& c : cases)
    EXPECT_EQ(TUniScript::SplitStatements(c.Script, c.SqlServer, c.SqlServer), c.Statements) << c.Script;
}

TEST(SqlText, ConnectionStringsNameTheDriverAndNeverShowThePassword) {
  // Every provider below starts from the same server, port, database, user and password. The
  // password always shows as *** in SafeConnectionString.
  const auto make = [](const char* provider) {
    auto connection = std::make_unique<TConnection>(provider);
    connection->SetServer("dbhost");
    connection->SetPort(1500);
    connection->SetDatabase("sales");
    connection->SetUsername("loader");
    connection->SetPassword("s3cr;t}");
    return connection;
  };
  auto sqlServer = make("SQL Server");
  sqlServer->SpecificOptions().SetValue("Authentication", "auServer");
  // The FreeTDS default for SQL Server writes the port as its own attribute and adds
  // ClientCharset=UTF-8.
  EXPECT_EQ(sqlServer->SafeConnectionString(),
            "Driver=FreeTDS;Server=dbhost;Port=1500;ClientCharset=UTF-8;Database=sales;UID=loader;PWD=***;");
  // Windows authentication drops UID and PWD for Trusted_Connection=Yes. With an instance name in
  // the server, no Port attribute is written.
  sqlServer->SpecificOptions().SetValue("Authentication", "auWindows");
  sqlServer->SetServer("dbhost\\inst");
  EXPECT_EQ(sqlServer->SafeConnectionString(),
            "Driver=FreeTDS;Server=dbhost\\inst;ClientCharset=UTF-8;Database=sales;Trusted_Connection=Yes;");
  sqlServer->SetServer("dbhost");
  // A named ODBC driver takes the port in the server as tcp:host,port. The driver options are
  // appended last, unchanged.
  sqlServer->SetDriver("ODBC Driver 18 for SQL Server");
  sqlServer->SetDriverOptions("TrustServerCertificate=yes;");
  EXPECT_EQ(sqlServer->SafeConnectionString(),
            "Driver=ODBC Driver 18 for SQL Server;Server=tcp:dbhost,1500;Database=sales;Trusted_Connection=Yes;"
            "TrustServerCertificate=yes;");

  auto postgres = make("PostgreSQL");
  // Port 0 falls back to 5432 in the string. With no driver named, the driver is "native".
  postgres->SetPort(0);
  EXPECT_EQ(postgres->SafeConnectionString(), "Driver=native;Server=dbhost;Port=5432;Database=sales;UID=loader;PWD=***;");
  EXPECT_TRUE(postgres->Provider().UsesNativeClient(*postgres));
  // Naming an ODBC driver for PostgreSQL adds the CommLog, Debug and BoolsAsChar attributes.
  postgres->SetDriver("PostgreSQL Unicode");
  EXPECT_FALSE(postgres->Provider().UsesNativeClient(*postgres));
  EXPECT_EQ(postgres->SafeConnectionString(),
            "Driver=PostgreSQL Unicode;Server=dbhost;Port=5432;Database=sales;UID=loader;PWD=***;CommLog=0;Debug=0;"
            "BoolsAsChar=0;");

  // SQLite goes through the SQLite library unless an ODBC driver is named.
  TConnection sqlite("SQLite");
  sqlite.SetDatabase("/data/a;b.db");
  sqlite.SetDriverOptions("BigInt=1;");
  // The path contains a semicolon, so it is wrapped in braces. BigInt=1 is left out while the
  // SQLite library is used; it appears once the SQLite3 ODBC driver is named below.
  EXPECT_EQ(sqlite.SafeConnectionString(), "Database={/data/a;b.db};Timeout=15000;");
  EXPECT_TRUE(sqlite.Provider().UsesNativeClient(sqlite));
  sqlite.SetDriver("NATIVE");
  EXPECT_TRUE(sqlite.Provider().UsesNativeClient(sqlite));
  sqlite.SetDriver("SQLite3");
  EXPECT_FALSE(sqlite.Provider().UsesNativeClient(sqlite));
  EXPECT_EQ(sqlite.SafeConnectionString(), "Driver=SQLite3;Database={/data/a;b.db};Timeout=15000;BigInt=1;");

  // Attribute wraps the value in braces, doubles each closing brace and keeps the spaces: " a}b "
  // becomes { a}}b }.
  EXPECT_EQ(TUniProvider::Attribute("PWD", " a}b "), "PWD={ a}}b };");
  try {
    // An unknown provider throws as soon as a string is asked for.
    TConnection("Oracle").SafeConnectionString();
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Unknown provider: Oracle");
  }
}

// With the check off, neither : nor ? is rewritten, and no parameters are made.
TEST(SqlText, WithoutParamCheckTheTextGoesToTheDriverAsItIs) {
  TConnection connection("PostgreSQL");
  TUniQuery query(&connection);
  query.SetParamCheck(false);
  query.SetSQL("select :a, ? where x = :a");
  EXPECT_EQ(query.DriverSQL(), "select :a, ? where x = :a");
  EXPECT_EQ(query.ParamCount(), 0);
}

// FetchAll counts as off for "False", "0" and "no", and as on for "True", "-1" and an empty value.
// Only "off" adds the attributes for fetching rows as they are read.
TEST(SqlText, AConnectionThatDoesNotFetchAllAsksTheDriverForRowsAsTheyAreRead) {
  TConnection postgres("PostgreSQL");
  postgres.SetServer("dbhost");
  postgres.SetDriver("PostgreSQL Unicode");  // libpq streams rows without a connection string attribute
  postgres.SetDriverOptions("Pooling=0;");
  TConnection sqlite("SQLite");
  sqlite.SetDatabase("/data/a.db");
  sqlite.SetDriver("SQLite3");
  for (const char* value : {"False", "0", "no"}) {
    postgres.SpecificOptions().SetValue("FetchAll", value);
    sqlite.SpecificOptions().SetValue("FetchAll", value);
    // For the PostgreSQL ODBC driver, UseDeclareFetch=1;Fetch=1000 is inserted before the
    // connection's own driver options.
    EXPECT_TRUE(postgres.SafeConnectionString().endsWith("BoolsAsChar=0;UseDeclareFetch=1;Fetch=1000;Pooling=0;"))
        << postgres.SafeConnectionString().toStdString();
    // A path without special characters gets no braces. For the SQLite ODBC driver, the streaming
    // attribute is StepAPI=1.
    EXPECT_EQ(sqlite.SafeConnectionString(), "Driver=SQLite3;Database=/data/a.db;Timeout=15000;StepAPI=1;");
  }
  for (const char* value : {"True", "-1", ""}) {
    postgres.SpecificOptions().SetValue("FetchAll", value);
    sqlite.SpecificOptions().SetValue("FetchAll", value);
    EXPECT_TRUE(postgres.SafeConnectionString().endsWith("BoolsAsChar=0;Pooling=0;"));
    EXPECT_EQ(sqlite.SafeConnectionString(), "Driver=SQLite3;Database=/data/a.db;Timeout=15000;");
  }
}

// Every setter is given a non-default value, so the clone's getters and connection string show
// whether each setting was copied.
TEST(SqlText, ACloneHasEverySettingAndIsClosed) {
  TConnection connection("SQL Server");
  connection.SetLoginPrompt(false);
  connection.SetServer("dbhost");
  connection.SetPort(1500);
  connection.SetDatabase("sales");
  connection.SetUsername("loader");
  connection.SetPassword("s3cret");
  connection.SetDriver("ODBC Driver 18 for SQL Server");
  connection.SetDriverOptions("TrustServerCertificate=yes;");
  connection.SetLoginTimeout(7);
  connection.SpecificOptions().SetValue("Authentication", "auServer");
  const std::unique_ptr<TConnection> clone = connection.Clone();
  EXPECT_EQ(clone->ProviderName(), "SQL Server");
  EXPECT_FALSE(clone->LoginPrompt());
  EXPECT_EQ(clone->Password(), "s3cret");
  EXPECT_EQ(clone->LoginTimeout(), 7);
  EXPECT_EQ(clone->SafeConnectionString(), connection.SafeConnectionString());
  // The description has the form user@server:port:database, and it never includes the password.
  EXPECT_EQ(clone->Description(), "loader@dbhost:1500:sales");
  EXPECT_FALSE(clone->IsConnected());
  // The clone's options are its own.
  clone->SpecificOptions().SetValue("FetchAll", "False");
  EXPECT_FALSE(connection.SpecificOptions().Contains("FetchAll"));
}

TEST(SqlText, EditorSpansCarryQuotesAndCommentsFromLineToLine) {
  using K = TSqlTokenKind;
  const struct {
    const char* Line;
    const char* OpenBefore;
    bool Brackets;
    std::vector<TSqlToken> Tokens;
    const char* OpenAfter;
  } cases[] = {
      {"SELECT a, 'it''s', 12.5e3 FROM t -- x", "", false,
       {{0, 6, K::Keyword}, {10, 7, K::Text}, {19, 6, K::Number}, {26, 4, K::Keyword}, {33, 4, K::Comment}}, ""},
      {"select t1.c2, x1 from \"Order\" where id = 0x1F", "", false,
       {{0, 6, K::Keyword}, {17, 4, K::Keyword}, {22, 7, K::QuotedName}, {30, 5, K::Keyword}, {41, 4, K::Number}}, ""},
      {"insert into t values ('two", "", false,
       {{0, 6, K::Keyword}, {7, 4, K::Keyword}, {14, 6, K::Keyword}, {22, 4, K::Text}}, "'"},
      {"lines') -- done", "'", false, {{0, 6, K::Text}, {8, 7, K::Comment}}, ""},
      {"/* a /* nested", "", false, {{0, 14, K::Comment}}, "/*/*"},
      {"*/ still */ select", "/*/*", false, {{0, 11, K::Comment}, {12, 6, K::Keyword}}, ""},
      {"as $fn$ begin", "", false, {{0, 2, K::Keyword}, {3, 10, K::Text}}, "$fn$"},
      {"end $fn$ language", "$fn$", false, {{0, 8, K::Text}}, ""},
      {"select E'a\\'", "", false, {{0, 6, K::Keyword}, {8, 4, K::Text}}, "E'"},
      {"b' from [x y]", "E'", true, {{0, 2, K::Text}, {3, 4, K::Keyword}, {8, 5, K::QuotedName}}, ""},
      {"from [x y]", "", false, {{0, 4, K::Keyword}}, ""},
      {"", "/*", false, {}, "/*"},
  };
  for (const auto& c : cases) {
    QString open = c.OpenBefore;
    // An empty line inside a comment gives no tokens and passes the open comment on unchanged.
    EXPECT_EQ(SqlLineTokens(c.Line, &open, c.Brackets), QList<TSqlToken>(c.Tokens.begin(), c.Tokens.end())) << c.Line;
    EXPECT_EQ(open, c.OpenAfter) << c.Line;
  }
}

TEST(SqlText, ScriptStatementsKnowTheLineTheyStartOn) {
  const QList<TScriptStatement> statements = TUniScriptRunner::Statements(
      "-- setup\ncreate table t (a int);\n\n  insert into t\n  values (1);select 1;\nselect ';\n'", "SQLite");
  ASSERT_EQ(statements.size(), 4);
  EXPECT_EQ(statements[0].SQL, "-- setup\ncreate table t (a int)");
  EXPECT_EQ(statements[0].Line, 1);
  EXPECT_EQ(statements[1].SQL, "insert into t\n  values (1)");
  EXPECT_EQ(statements[1].Line, 4);
  EXPECT_EQ(statements[2].Line, 5);
  EXPECT_EQ(statements[3].SQL, "select ';\n'");
  EXPECT_EQ(statements[3].Line, 6);
  const QList<TScriptStatement> batches = TUniScriptRunner::Statements("select 1\nGO\nselect 2", "SQL Server");
  ASSERT_EQ(batches.size(), 2);
  EXPECT_EQ(batches[1].Line, 3);
}
