// The catalogues of SQLite and PostgreSQL read from real databases.

#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "catalogue/UPostgresDBDictionary.h"
#include "catalogue/USqliteDBDictionary.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"

namespace {

// Registers the program classes before each test. On teardown it drops the PostgreSQL schema if
// one was made, even when a check failed partway, then resets the log and registry.
class KindDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
  }
  void TearDown() override {
    if (Postgres && !Schema.isEmpty()) Postgres->ExecSQL("drop schema " + Schema + " cascade");
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  std::unique_ptr<TConnection> Postgres;
  QString Schema;
};

// Takes a copy, sorts it and returns it, so lists can be compared without regard to order.
QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

}  // namespace

// One database covers an autoincrement key, a unique column, a default, a two-column unique index,
// a descending index and an expression index. It also has a without-rowid table with a composite
// key, a name holding an apostrophe, and a view.
TEST_F(KindDictionaryTest, SqliteTablesColumnsKeysAndIndexes) {
  const auto connection = ConnectSqliteFile(MakeTestFolder("dictionary") + "/d.db");
  for (const char* statement :
       {"create table orders (id integer primary key autoincrement, code varchar(20) not null unique, "
        "note text default 'none', amount decimal(18,2), created datetime, a int, b int)",
        "create unique index ux_ab on orders (a, b)", "create index ix_created on orders (created desc)",
        "create index ix_expression on orders (lower(code))",
        "create table pairs (x int, y int, label, primary key (x, y)) without rowid",
        "create table \"it's\" (ID Integer Primary Key)", "create view v_orders as select id from orders"})
    connection->ExecSQL(statement);
  TSqliteDBDictionary dictionary;
  dictionary.SetConnection(connection.get());
  // Tables come back sorted by name and without the view; SQLite has no schemas, so the owner is
  // empty throughout.
  EXPECT_EQ(dictionary.GetTables(""), QStringList({"it's", "orders", "pairs"}));
  EXPECT_EQ(dictionary.GetViews(""), QStringList({"v_orders"}));
  EXPECT_TRUE(dictionary.GetSchemas().isEmpty());
  EXPECT_EQ(dictionary.GetDefaultSchema(), "");
  EXPECT_FALSE(dictionary.SupportsSchemas());
  EXPECT_EQ(dictionary.GetServerVersion(), 3);
  // The name is double-quoted, and the apostrophe needs no escaping inside double quotes.
  EXPECT_EQ(dictionary.GetDropTableSql("", "it's"), "drop table \"it's\"");

  const auto info = dictionary.GetTableInfo("", "orders");
  EXPECT_EQ(info->FieldNames, QStringList({"id", "code", "note", "amount", "created", "a", "b"}));
  EXPECT_EQ(info->FieldTypes.Lines(), QStringList({"id=integer", "code=varchar(20)", "note=text", "amount=decimal(18,2)",
                                                   "created=datetime", "a=int", "b=int"}));
  // Flags use -1 for true and 0 for false; the integer primary key is reported as not null and
  // autoincrement.
  EXPECT_EQ(info->NotNulls.Lines(), QStringList({"id=-1", "code=-1", "note=0", "amount=0", "created=0", "a=0", "b=0"}));
  EXPECT_EQ(info->PrimaryKeys.Lines(), QStringList({"id=-1"}));
  EXPECT_EQ(info->AutoIncs.Lines(), QStringList({"id=-1"}));
  EXPECT_EQ(info->DefaultValues.Value("note"), "'none'");
  // The expression index is absent, and the unique constraint on code appears under SQLite's
  // automatic index name. Lists come sorted by index name, and ux_ab gives its columns
  // comma-separated in index order.
  EXPECT_EQ(info->IndexColumns.Lines(),
            QStringList({"ix_created=created", "sqlite_autoindex_orders_1=code", "ux_ab=a,b"}));
  EXPECT_EQ(info->IndexTypes.Lines(),
            QStringList({"ix_created=NON_UNIQUE", "sqlite_autoindex_orders_1=UNIQUE", "ux_ab=UNIQUE"}));
  EXPECT_EQ(dictionary.GetDBFieldTypes("", "orders").Lines(), info->FieldTypes.Lines());
  // The primary key and the unique code column are listed, while the two-column ux_ab is not.
  EXPECT_EQ(dictionary.GetUniqueKeyColumns("", "orders"), QStringList({"id", "code"}));

  // The composite key on the without-rowid table has no autoincrement and no index listed here,
  // and the column declared without a type has an empty type.
  const auto pairs = dictionary.GetTableInfo("", "pairs");
  EXPECT_EQ(pairs->PrimaryKeys.Lines(), QStringList({"x=-1", "y=-1"}));
  EXPECT_TRUE(pairs->AutoIncs.IsEmpty());
  EXPECT_TRUE(pairs->IndexColumns.IsEmpty());
  EXPECT_EQ(pairs->FieldTypes.Value("label"), "");
  EXPECT_TRUE(dictionary.GetUniqueKeyColumns("", "pairs").isEmpty());

  const auto quoted = dictionary.GetTableInfo("", "it's");
  EXPECT_EQ(quoted->FieldNames, QStringList({"ID"}));
  EXPECT_EQ(quoted->AutoIncs.Lines(), QStringList({"ID=-1"}));
  // Unknown names, including text shaped to end a quoted string early, give no fields rather than
  // an error.
  EXPECT_TRUE(dictionary.GetTableInfo("", "missing")->FieldNames.isEmpty());
  EXPECT_TRUE(dictionary.GetTableInfo("", "x') union select 1,2,3,4,5,6 --")->FieldNames.isEmpty());
}

// The PostgreSQL table adds serial and identity columns, a boolean default, char, time-zone and
// precision timestamps, time and an array, whose formatted type names come back shortened. The
// test is skipped without a test server.
TEST_F(KindDictionaryTest, PostgresTablesColumnsKeysAndIndexes) {
  REQUIRE_PG_TEST_SERVER();
  Postgres = ConnectPgTestServer();
  Schema = UniqueName("dictionary");
  const QString s = Schema + ".";
  for (const QString& statement :
       {"create schema " + Schema,
        "create table " + s + "orders (id serial primary key, code varchar(20) not null unique, "
                              "note text default 'none', amount numeric(18,2), created timestamp, a int, b int, "
                              "big bigint generated always as identity, flag boolean not null default true, "
                              "ch char(2), tz timestamptz, t3 timestamp(3), tm time, tags varchar(10)[])",
        "create unique index ux_ab on " + s + "orders (a, b)",
        "create index ix_created on " + s + "orders (created desc) include (note)",
        "create index ix_expression on " + s + "orders (lower(code))",
        "create table " + s + "\"It's\" (id integer)", "create view " + s + "v_orders as select id from " + s + "orders"})
    Postgres->ExecSQL(statement);
  TPostgresDBDictionary dictionary;
  dictionary.SetConnection(Postgres.get());
  // System schemas are left out of the list, and the default schema is public.
  EXPECT_TRUE(dictionary.GetSchemas().contains(Schema));
  EXPECT_FALSE(dictionary.GetSchemas().contains("pg_catalog"));
  EXPECT_FALSE(dictionary.GetSchemas().contains("information_schema"));
  EXPECT_EQ(dictionary.GetDefaultSchema(), "public");
  EXPECT_EQ(dictionary.GetTables(Schema), QStringList({"It's", "orders"}));
  EXPECT_EQ(dictionary.GetViews(Schema), QStringList({"v_orders"}));
  EXPECT_EQ(dictionary.GetServerVersion(), 15);
  EXPECT_TRUE(dictionary.GetDatabases().contains("postgres"));
  // The database list includes postgres but leaves out template1.
  EXPECT_FALSE(dictionary.GetDatabases().contains("template1"));
  // Both owner and table are double-quoted, keeping the table's case and apostrophe.
  EXPECT_EQ(dictionary.GetDropTableSql(Schema, "It's"), "drop table \"" + Schema + "\".\"It's\"");

  const auto info = dictionary.GetTableInfo(Schema, "orders");
  EXPECT_EQ(info->FieldTypes.Lines(),
            QStringList({"id=integer", "code=varchar(20)", "note=text", "amount=numeric(18,2)", "created=timestamp",
                         "a=integer", "b=integer", "big=bigint", "flag=boolean", "ch=char(2)", "tz=timestamptz",
                         "t3=timestamp(3)", "tm=time", "tags=varchar(10)[]"}));
  EXPECT_EQ(info->NotNulls.Value("id"), "-1");
  EXPECT_EQ(info->NotNulls.Value("code"), "-1");
  EXPECT_EQ(info->NotNulls.Value("note"), "0");
  EXPECT_EQ(info->NotNulls.Value("big"), "-1");
  EXPECT_EQ(info->PrimaryKeys.Lines(), QStringList({"id=-1"}));
  // Both the serial id and the identity column count as autoincrement, and the serial's default is
  // a nextval call.
  EXPECT_EQ(info->AutoIncs.Lines(), QStringList({"id=-1", "big=-1"}));
  // Defaults come back in the server's own form, including the cast it adds to the text literal.
  EXPECT_EQ(info->DefaultValues.Value("note"), "'none'::text");
  EXPECT_EQ(info->DefaultValues.Value("flag"), "true");
  EXPECT_TRUE(info->DefaultValues.Value("id").startsWith("nextval("));
  // The expression index is absent, the included column note is not listed under ix_created, and
  // the unique constraint appears under its constraint's index name.
  EXPECT_EQ(info->IndexColumns.Lines(),
            QStringList({"ix_created=created", "orders_code_key=code", "ux_ab=a,b"}));
  EXPECT_EQ(info->IndexTypes.Lines(), QStringList({"ix_created=NON_UNIQUE", "orders_code_key=UNIQUE", "ux_ab=UNIQUE"}));
  EXPECT_EQ(dictionary.GetDBFieldTypes(Schema, "orders").Lines(), info->FieldTypes.Lines());
  EXPECT_EQ(Sorted(dictionary.GetUniqueKeyColumns(Schema, "orders")), QStringList({"code", "id"}));

  EXPECT_EQ(dictionary.GetTableInfo(Schema, "It's")->FieldNames, QStringList({"id"}));
  // Names match case-sensitively, so "Orders" finds nothing, and a schema holding quote text finds
  // nothing either.
  EXPECT_TRUE(dictionary.GetTableInfo(Schema, "Orders")->FieldNames.isEmpty());
  EXPECT_TRUE(dictionary.GetTableInfo(Schema + "' or ''='", "orders")->FieldNames.isEmpty());
  EXPECT_EQ(dictionary.GetFieldNames(Schema, "It's"), QStringList({"id"}));
}

// ShortTypeText rewrites long formatted names to short ones while keeping any length, precision or
// array suffix; names with no short form, and the quoted "char" type, stay as they are.
TEST(PostgresTypeTexts, LongNamesAreShortened) {
  const struct {
    const char* Formatted;
    const char* Short;
  } cases[] = {{"character varying(50)", "varchar(50)"},
               {"character varying", "varchar"},
               {"character(1)", "char(1)"},
               {"timestamp without time zone", "timestamp"},
               {"timestamp(6) with time zone", "timestamptz(6)"},
               {"time without time zone[]", "time[]"},
               {"time with time zone", "timetz"},
               {"bit varying(8)", "varbit(8)"},
               {"double precision", "double precision"},
               {"numeric(10,2)", "numeric(10,2)"},
               {"\"char\"", "\"char\""}};
  for (const auto& c : cases) EXPECT_EQ(TPostgresDBDictionary::ShortTypeText(c.Formatted), c.Short) << c.Formatted;
}
