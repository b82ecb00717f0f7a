/*
 * Checks the SQL each catalogue helper writes for its database kind: quoting of names and strings,
 * the shape of upsert and row-limit statements, fixed settings, and which texts a kind's text
 * columns cannot hold. TMsSqlDBHelper brackets names. The SQLite and PostgreSQL helpers
 * double-quote them and share the same upsert and limit forms, checked through the TDBHelper base
 * pointer. A last test runs the upsert against a real SQLite file, and against PostgreSQL when a
 * test server is available.
 */
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "catalogue/UMsSqlDBHelper.h"
#include "catalogue/UPostgresDBHelper.h"
#include "catalogue/USqliteDBHelper.h"
#include "platform/UException.h"

namespace {

// Says it uses a string-to-date function without supplying one, so the base
// GetStringToDateFunction throws an error naming this class.
class TDateFunctionHelper : public TMsSqlDBHelper {
 public:
  bool UsesStringToDateFunction() const override { return true; }
};

}  // namespace

TEST(MsSqlDBHelper, NamesAreAlwaysBracketedWithInnerClosingBracketsDoubled) {
  const TMsSqlDBHelper helper;
  // As SQL Server's QUOTENAME writes them: a name that looks quoted already, or holds a bracket
  // anywhere, is quoted like any other, so no name can close its brackets early.
  const struct {
    const char* Name;
    const char* Quoted;
  } names[] = {{"orders", "[orders]"},
               {"Order Details", "[Order Details]"},
               {"[Order Details]", "[[Order Details]]]"},
               {"a]b", "[a]]b]"},
               {"a[b", "[a[b]"},
               {"]]", "[]]]]]"},
               {"x]; drop table t; --", "[x]]; drop table t; --]"},
               {"", "[]"}};
  for (const auto& c : names) EXPECT_EQ(helper.QuoteName(c.Name), c.Quoted) << c.Name;
  EXPECT_EQ(helper.QuoteTableName("t]"), "[t]]]");
  EXPECT_EQ(helper.QuoteFieldName("f]"), "[f]]]");
  // GetQualifiedName trims each part and drops an owner that is blank after trimming, so "  " with
  // "orders" gives just "[orders]"; the parts are quoted separately and joined by a dot.
  EXPECT_EQ(helper.GetQualifiedName(" dbo ", " t "), "[dbo].[t]");
  EXPECT_EQ(helper.GetQualifiedName("s]x", "[t]"), "[s]]x].[[t]]]");
  EXPECT_EQ(helper.GetQualifiedName("  ", "orders"), "[orders]");
  // Names as the catalogue lists them keep their blanks.
  EXPECT_EQ(helper.GetExactQualifiedName(" dbo ", " t "), "[ dbo ].[ t ]");
  // An empty owner gives no owner part here either, while the table name keeps its brackets
  // doubled.
  EXPECT_EQ(helper.GetExactQualifiedName("", "a]b"), "[a]]b]");
  EXPECT_EQ(helper.JoinQuotedNames({"a", "b c", "d]"}), "[a],[b c],[d]]]");
  EXPECT_TRUE(helper.BracketsQuoteNames());
  // QuoteString only doubles single quotes and adds no surrounding quotes.
  EXPECT_EQ(helper.QuoteString("O'Brien's"), "O''Brien''s");
}

TEST(MsSqlDBHelper, StatementShapesAndSettings) {
  const TMsSqlDBHelper helper;
  // The MsSql upsert tests for a row by the key column, then either inserts every column or
  // updates every column, key included, where the key matches; the parameter names appear as
  // given.
  EXPECT_EQ(helper.BuildUpsertSql("dbo", "t", {":a", ":b"}, {"a", "b"}, "a"),
            "if not exists (select 1 from [dbo].[t] where [a]=:a)\r\n"
            "\tinsert into [dbo].[t] ([a],[b]) values (:a,:b)\r\n"
            "else\r\n"
            "\tupdate [dbo].[t] set [a]=:a,[b]=:b where [a]=:a");
  EXPECT_EQ(helper.LimitRows("select * from t", 100), "select top 100 * from t");
  EXPECT_EQ(helper.LimitRows("SELECT * FROM t", 100), "select top 100");
  // The parameter is wrapped in convert with the given type first; GetDateParamSql2 produces the
  // same form here.
  EXPECT_EQ(helper.GetDateParamSql("d", "nvarchar(50)"), "convert(nvarchar(50),:d)");
  EXPECT_EQ(helper.GetDateParamSql2("d", "datetime"), "convert(datetime,:d)");
  EXPECT_EQ(helper.GetTestSql(), "select getdate()");
  EXPECT_EQ(helper.GetCurrentDateKeyword(), "");
  EXPECT_TRUE(helper.SupportsTransactions());
  EXPECT_EQ(helper.CommitRowCount(), 1000);
  // This helper uses no string-to-date function, so GetStringToDateFunction returns empty instead
  // of throwing.
  EXPECT_FALSE(helper.UsesStringToDateFunction());
  EXPECT_EQ(helper.GetStringToDateFunction(ftDateTime), "");
  EXPECT_EQ(helper.GetBlobTypesText(), "IMAGE, VARBINARY(MAX)");
  EXPECT_EQ(helper.GetClobTypesText(), "[N]TEXT, [N]VARCHAR(MAX)");
  try {
    TDateFunctionHelper().GetStringToDateFunction(ftDateTime);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Class: TDateFunctionHelper Should implement GetStringToDateFunction");
  }
}

TEST(StandardDBHelpers, NamesAreAlwaysDoubleQuotedWithInnerQuotesDoubled) {
  const TSqliteDBHelper sqlite;
  const TPostgresDBHelper postgres;
  // Both helpers are checked through the base pointer, so each result below must hold for SQLite
  // and PostgreSQL alike.
  for (const TDBHelper* helper : {static_cast<const TDBHelper*>(&sqlite), static_cast<const TDBHelper*>(&postgres)}) {
    EXPECT_EQ(helper->QuoteName("Order Details"), "\"Order Details\"");
    EXPECT_EQ(helper->QuoteName("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(helper->QuoteName("[a]"), "\"[a]\"");
    EXPECT_FALSE(helper->BracketsQuoteNames());
    EXPECT_EQ(helper->GetQualifiedName("s", "t"), "\"s\".\"t\"");
    EXPECT_EQ(helper->LimitRows("select * from t", 5), "select * from t limit 5");
    EXPECT_EQ(helper->GetTestSql(), "select 1");
    // With columns beyond the key, a conflict on the key updates each other column from excluded;
    // with the key alone there is nothing to set, so the statement ends in "do nothing".
    EXPECT_EQ(helper->BuildUpsertSql("", "t", {":id", ":v"}, {"id", "v"}, "id"),
              "insert into \"t\" (\"id\",\"v\") values (:id,:v) on conflict (\"id\") do update set \"v\"=excluded.\"v\"");
    EXPECT_EQ(helper->BuildUpsertSql("", "t", {":id"}, {"id"}, "id"),
              "insert into \"t\" (\"id\") values (:id) on conflict (\"id\") do nothing");
  }
  EXPECT_EQ(postgres.GetDateParamSql("d", "timestamp"), "cast(:d as timestamp)");
  // An empty type leaves the bare parameter, and SQLite never casts it.
  EXPECT_EQ(postgres.GetDateParamSql("d", ""), ":d");
  EXPECT_EQ(sqlite.GetDateParamSql("d", "datetime"), ":d");
  EXPECT_EQ(postgres.GetBlobTypesText(), "BYTEA");
  EXPECT_EQ(sqlite.GetClobTypesText(), "TEXT");
}

TEST(DBHelpers, EachKindSaysWhichTextsItsTextColumnsCannotHold) {
  const TMsSqlDBHelper msSql;
  const TSqliteDBHelper sqlite;
  const TPostgresDBHelper postgres;
  const QString nul = QString("a") + QChar(0) + "b";
  // Positions in the reasons count from 1: "x" followed by U+D800 reports character 2.
  const QString loneHigh = QString("x") + QChar(0xD800);
  const QString loneLow = QString(QChar(0xDC00));
  const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
  // A NUL at character 9 followed by a lone surrogate; for PostgreSQL the NUL is the problem
  // reported.
  const QString nulNul = QString("nul here") + QChar(0) + QChar(0xD800);
  // SQL Server's nvarchar holds any UTF-16 code unit; SQLite keeps a NUL in a text bound with its
  // length; UTF-8 has no form for a surrogate alone, and PostgreSQL texts hold no NUL.
  const struct {
    const TDBHelper* Helper;
    QString Value;
    const char* Problem;  // the start of the reason, empty when the text is held exactly
  } cases[] = {
      {&msSql, nul, ""},
      {&msSql, loneHigh, ""},
      {&sqlite, nul, ""},
      {&sqlite, pair, ""},
      {&sqlite, loneHigh, "The text holds an unpaired UTF-16 surrogate (U+D800) at character 2,"},
      {&sqlite, loneLow, "The text holds an unpaired UTF-16 surrogate (U+DC00) at character 1,"},
      {&postgres, pair, ""},
      {&postgres, "plain", ""},
      {&postgres, nul, "The text holds a NUL character (U+0000) at character 2;"},
      {&postgres, loneHigh, "The text holds an unpaired UTF-16 surrogate (U+D800) at character 2,"},
      {&postgres, nulNul, "The text holds a NUL character (U+0000) at character 9;"},
  };
  for (const auto& c : cases) {
    // Marks each failure with the index of its case in the table.
    SCOPED_TRACE(&c - cases);
    const QString problem = c.Helper->TextValueProblem(c.Value);
    // An empty Problem means no reason may come back; otherwise only the start of the reason is
    // compared.
    if (*c.Problem == 0)
      EXPECT_EQ(problem, "");
    else
      EXPECT_TRUE(problem.startsWith(c.Problem)) << problem.toStdString();
  }
}

// Each target pairs a connection with its kind's helper; PostgreSQL is added only when its test
// server is reachable, and its table lives in a fresh schema dropped at the end.
TEST(StandardDBHelpers, TheUpsertInsertsThenUpdatesOnBothServers) {
  std::vector<std::pair<std::unique_ptr<TConnection>, std::unique_ptr<TDBHelper>>> targets;
  targets.emplace_back(ConnectSqliteFile(MakeTestFolder("upsert") + "/u.db"), std::make_unique<TSqliteDBHelper>());
  QString schema;
  if (PgTestServer()) {
    targets.emplace_back(ConnectPgTestServer(), std::make_unique<TPostgresDBHelper>());
    schema = UniqueName("helper");
    targets.back().first->ExecSQL("create schema " + schema);
  }
  for (auto& [connection, helper] : targets) {
    // Only PostgreSQL gets an owner, so SQLite uses the bare quoted name.
    const QString owner = dynamic_cast<TPostgresDBHelper*>(helper.get()) ? schema : QString();
    connection->ExecSQL("create table " + helper->GetQualifiedName(owner, "Up Sert") + " (id integer primary key, \"v\" varchar(20))");
    TUniQuery upsert(connection.get());
    upsert.SetSQL(helper->BuildUpsertSql(owner, "Up Sert", {":id", ":v"}, {"id", "v"}, "id"));
    // Id 1 is written twice, so the second write must turn "first" into "changed" rather than add
    // a row.
    for (const auto& [id, value] : {std::pair{1, "first"}, std::pair{2, "second"}, std::pair{1, "changed"}}) {
      upsert.ParamByName("id").SetAsInteger(id);
      upsert.ParamByName("v").SetAsString(value);
      upsert.Execute();
    }
    TUniQuery select(connection.get());
    // LimitRows with 1 keeps only the lowest id, and Eof after one Next shows that no second row
    // came back.
    select.SetSQL(helper->LimitRows("select v from " + helper->GetQualifiedName(owner, "Up Sert") + " order by id", 1));
    select.Open();
    EXPECT_EQ(select.Fields(0).AsString(), "changed");
    select.Next();
    EXPECT_TRUE(select.Eof());
    if (!owner.isEmpty()) connection->ExecSQL("drop schema " + owner + " cascade");
  }
}
