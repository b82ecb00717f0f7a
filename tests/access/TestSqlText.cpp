// The access layer's text handling that needs no database: parameter markers, statement splitting
// and connection strings.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniProvider.h"
#include "access/UUniQuery.h"
#include "access/UUniScript.h"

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
  for (const auto& c : cases) {
    QStringList names;
    EXPECT_EQ(TUniQuery::ParseSQL(c.Sql, c.Brackets, &names), c.Driver) << c.Sql;
    EXPECT_EQ(names, c.Names) << c.Sql;
  }
}

TEST(SqlText, ARepeatedNameIsOneParameterBoundAtEveryMarker) {
  TConnection connection("PostgreSQL");
  TUniQuery query(&connection);
  query.SetSQL("select :a, :B, :A, ?");
  ASSERT_EQ(query.ParamCount(), 3);
  EXPECT_EQ(query.Params(0).Name(), "a");
  EXPECT_EQ(&query.ParamByName("b"), &query.Params(1));
  EXPECT_EQ(query.Params(2).Name(), "");
  try {
    query.ParamByName("c");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Parameter 'c' not found");
  }
}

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
  for (const auto& c : cases)
    EXPECT_EQ(TUniScript::SplitStatements(c.Script, c.SqlServer, c.SqlServer), c.Statements) << c.Script;
}

TEST(SqlText, ConnectionStringsNameTheDriverAndNeverShowThePassword) {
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
  EXPECT_EQ(sqlServer->SafeConnectionString(),
            "Driver=FreeTDS;Server=dbhost;Port=1500;ClientCharset=UTF-8;Database=sales;UID=loader;PWD=***;");
  sqlServer->SpecificOptions().SetValue("Authentication", "auWindows");
  sqlServer->SetServer("dbhost\\inst");
  EXPECT_EQ(sqlServer->SafeConnectionString(),
            "Driver=FreeTDS;Server=dbhost\\inst;ClientCharset=UTF-8;Database=sales;Trusted_Connection=Yes;");
  sqlServer->SetServer("dbhost");
  sqlServer->SetDriver("ODBC Driver 18 for SQL Server");
  sqlServer->SetDriverOptions("TrustServerCertificate=yes;");
  EXPECT_EQ(sqlServer->SafeConnectionString(),
            "Driver=ODBC Driver 18 for SQL Server;Server=tcp:dbhost,1500;Database=sales;Trusted_Connection=Yes;"
            "TrustServerCertificate=yes;");

  auto postgres = make("PostgreSQL");
  postgres->SetPort(0);
  EXPECT_EQ(postgres->SafeConnectionString(),
            "Driver=PostgreSQL Unicode;Server=dbhost;Port=5432;Database=sales;UID=loader;PWD=***;CommLog=0;Debug=0;"
            "BoolsAsChar=0;");

  TConnection sqlite("SQLite");
  sqlite.SetDatabase("/data/a;b.db");
  EXPECT_EQ(sqlite.SafeConnectionString(), "Driver=SQLite3;Database={/data/a;b.db};Timeout=15000;");

  EXPECT_EQ(TUniProvider::Attribute("PWD", " a}b "), "PWD={ a}}b };");
  try {
    TConnection("Oracle").SafeConnectionString();
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Unknown provider: Oracle");
  }
}
