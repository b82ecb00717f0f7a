// SQL Server's catalogue reader. SQL Server cannot run here, so its statements are checked as
// texts, and its handling of their results by running the very same statements where another
// server answers them: PostgreSQL's own INFORMATION_SCHEMA, and a SQLite file with attached
// databases named INFORMATION_SCHEMA and sys that hold SQL Server's catalogue rows for a table.

#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "catalogue/UMsSqlDBDictionary.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"

namespace {

// Records each text the logger hands to Append, in order, so tests can tell from the logged class
// name which GetTableInfo reading ran and which statement GetFieldNames sent.
class TRecordingAppender : public TLogAppender {
 public:
  void Append(const QString& text) override { Texts.append(text); }
  // Each TEST_F builds a new fixture, so Texts starts empty in every test and holds only that
  // test's log lines.
  QStringList Texts;
};

// SQL Server 2019 and 2000, without asking the server for "select @@version".
class TMsSql2019Dictionary : public TMsSqlDBDictionary {
 public:
  // A fixed version keeps GetServerVersion from querying the server; with 2019 the catalogue-rows
  // test expects TMsSqlDBDictionary's own GetTableInfo to run, as its log line shows.
  int GetServerVersion() override { return 2019; }
};
// With 2000 GetTableInfo takes TDBDictionary's generic reading instead, which the old-server test
// checks against PostgreSQL's catalogue.
class TMsSql2000Dictionary : public TMsSqlDBDictionary {
 public:
  int GetServerVersion() override { return 2000; }
};

// SQL Server's catalogue rows for dbo.orders (and a sales.orders that must not leak in):
//   id int identity primary key (PK_orders), code nvarchar(20) not null (unique constraint
//   UQ_code), note nvarchar(max) default ('none'), amount decimal(18,2), blob varbinary(max),
//   hash binary(16), created datetime2(7); index IX_amount_created on (amount, created)
//   including note; unique index UX_amount_hash on (amount, hash). SQL Server's statement has no
//   ORDER BY, so the rows here come in key order as the server would usually give them.
const char* const FakeCatalogue = R"(
attach database ':memory:' as INFORMATION_SCHEMA;
attach database ':memory:' as sys;
create table INFORMATION_SCHEMA.COLUMNS (TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT,
  IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH);
insert into INFORMATION_SCHEMA.COLUMNS values
  ('dbo', 'orders', 'id', 'int', null, 'NO', 10, 0, null),
  ('dbo', 'orders', 'code', 'nvarchar', null, 'NO', null, null, 20),
  ('dbo', 'orders', 'note', 'nvarchar', '(''none'')', 'YES', null, null, -1),
  ('dbo', 'orders', 'amount', 'decimal', null, 'YES', 18, 2, null),
  ('dbo', 'orders', 'blob', 'varbinary', null, 'YES', null, null, -1),
  ('dbo', 'orders', 'hash', 'binary', null, 'YES', null, null, 16),
  ('dbo', 'orders', 'created', 'datetime2', null, 'YES', null, null, null),
  ('sales', 'orders', 'other', 'int', null, 'NO', 10, 0, null);
create table sys.schemas (schema_id, name);
insert into sys.schemas values (1, 'dbo'), (5, 'sales');
create table sys.objects (object_id, schema_id, name);
insert into sys.objects values (100, 1, 'orders'), (200, 5, 'orders');
create table sys.columns (object_id, column_id, name, is_identity);
insert into sys.columns values (100, 1, 'id', 1), (100, 2, 'code', 0), (100, 3, 'note', 0), (100, 4, 'amount', 0),
  (100, 5, 'blob', 0), (100, 6, 'hash', 0), (100, 7, 'created', 0), (200, 1, 'other', 1);
create table sys.indexes (object_id, index_id, name, is_unique, is_primary_key);
insert into sys.indexes values (100, 1, 'PK_orders', 1, 1), (100, 2, 'UQ_code', 1, 0),
  (100, 3, 'IX_amount_created', 0, 0), (100, 4, 'UX_amount_hash', 1, 0), (200, 1, 'PK_sales', 1, 1);
create table sys.index_columns (object_id, index_id, column_id, is_included_column);
insert into sys.index_columns values (100, 1, 1, 0), (100, 2, 2, 0), (100, 3, 4, 0), (100, 3, 7, 0), (100, 3, 3, 1),
  (100, 4, 4, 0), (100, 4, 6, 0), (200, 1, 1, 0);
)";

class MsSqlDictionaryTest : public ::testing::Test {
 protected:
  // The class registry is reset and refilled so that name-based creation starts from the program's
  // own set, and Log joins the shared logger before any dictionary call writes to it.
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    TLog::GetLogger().AddAppender(&Log);
  }
  // TLog::Finalize runs while Log, a fixture member, is still alive; resetting the registry keeps
  // this test's registrations out of the next one.
  void TearDown() override {
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // A connection to a SQLite file that answers SQL Server's catalogue statements.
  std::unique_ptr<TConnection> FakeSqlServer() {
    // The SQLite file takes the server's place; its attached databases named INFORMATION_SCHEMA
    // and sys let SQL Server's two-part names resolve unchanged.
    auto connection = ConnectSqliteFile(MakeTestFolder("fake-sql-server") + "/catalogue.db");
    // Splitting on ";\n" works because each statement in FakeCatalogue ends with a semicolon and a
    // line break, and no literal holds that pair; the piece after the last one is empty and
    // SkipEmptyParts drops it, while the trimmed check skips any blank piece.
    for (const QString& statement : QString(FakeCatalogue).split(";\n", Qt::SkipEmptyParts))
      if (!statement.trimmed().isEmpty()) connection->ExecSQL(statement);
    // In SQLite the attached ':memory:' databases belong to this one connection, so the catalogue
    // rows exist only as long as the returned connection does.
    return connection;
  }

  TRecordingAppender Log;
};

}  // namespace

// Only statement texts are built here, from the two names, so a connection of the SQL Server kind
// with no server behind it is enough; the comparisons are exact, blanks included.
TEST_F(MsSqlDictionaryTest, CatalogueStatementsAreSqlServersWithEscapedNames) {
  TConnection connection("SQL Server");
  TMsSqlDBDictionary dictionary;
  dictionary.SetConnection(&connection);
  // The left(...,3)<>'db_' condition drops each schema whose name starts with db_; the PostgreSQL
  // test creates such a schema to see it left out.
  EXPECT_EQ(dictionary.SchemasSql(),
            "select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'");
  // FieldTypesSql is ColumnsSql without COLUMN_DEFAULT and IS_NULLABLE; both keep the blank before
  // "=" in TABLE_NAME ='orders'.
  EXPECT_EQ(dictionary.FieldTypesSql("dbo", "orders"),
            "SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH FROM "
            "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='dbo' and TABLE_NAME ='orders'");
  EXPECT_EQ(dictionary.ColumnsSql("dbo", "orders"),
            "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE, "
            "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='dbo' and TABLE_NAME "
            "='orders'");
  // The join through sys.schemas on s.name keeps FakeCatalogue's sales.orders rows (object 200)
  // out, and is_included_column = 0 drops note from IX_amount_created.
  EXPECT_EQ(dictionary.IndexesSql("dbo", "orders"),
            "select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  co.[name] as ColumnName "
            "from sys.indexes i  join sys.objects o on i.object_id = o.object_id join sys.schemas s on s.schema_id = "
            "o.schema_id join sys.index_columns ic on ic.object_id = i.object_id  and ic.index_id = i.index_id join "
            "sys.columns co on co.object_id = i.object_id  and co.column_id = ic.column_id where "
            "ic.is_included_column = 0 and s.name='dbo' and o.name='orders'");
  EXPECT_EQ(dictionary.IdentitySql("dbo", "orders"),
            "select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id = c.object_id "
            "join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 and s.name='dbo' and "
            "o.name='orders'");
  // Each single quote in a name is doubled, so x' or '1'='1 becomes the single literal 'x'' or
  // ''1''=''1' and O'Brien becomes 'O''Brien'; the where clause still compares against one name
  // each.
  EXPECT_EQ(dictionary.IdentitySql("x' or '1'='1", "O'Brien"),
            "select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id = c.object_id "
            "join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 and s.name='x'' or ''1''=''1' "
            "and o.name='O''Brien'");

  EXPECT_EQ(dictionary.GetDefaultSchema(), "dbo");
  EXPECT_TRUE(dictionary.SupportsSchemas());
  // Schema and table are bracketed separately; with an empty schema the drop statement carries
  // only [orders], with no leading dot.
  EXPECT_EQ(dictionary.GetSelectAllSql("dbo", "orders"), "select * from [dbo].[orders]");
  EXPECT_EQ(dictionary.GetCountSql("dbo", "orders"), "select count(1) from [dbo].[orders]");
  EXPECT_EQ(dictionary.GetDropTableSql("", "orders"), "drop table [orders]");
}

// TypeText's three trailing flags are shown here only by their effect: with the first true, length
// -1 becomes MAX; with the second true, varchar2 and vargraphic get their length too; the third is
// true only in the identity case.
TEST_F(MsSqlDictionaryTest, TypeTextsFollowTheRule) {
  const struct {
    const char* Type;
    const char* Precision;
    const char* Scale;
    const char* Length;
    bool Generic;
    const char* Text;
  } cases[] = {{"DECIMAL", "18", "2", "", false, "decimal(18,2)"},   {"numeric", "5", "0", "", false, "numeric(5,0)"},
               {"nvarchar", "", "", "-1", false, "nvarchar(MAX)"},   {"varbinary", "", "", "-1", false, "varbinary(MAX)"},
               {"varchar", "", "", "50", false, "varchar(50)"},      {"nchar", "", "", "10", false, "nchar(10)"},
               {"binary", "", "", "16", false, "binary"},            {"datetime2", "", "", "", false, "datetime2"},
               {"varchar2", "", "", "30", false, "varchar2"},        {"varchar2", "", "", "30", true, "varchar2(30)"},
               {"vargraphic", "", "", "-1", true, "vargraphic(MAX)"}, {"int", "10", "0", "", false, "int"}};
  // DECIMAL comes back lower-cased as decimal(18,2); binary with length 16, datetime2, and int
  // with precision 10 and scale 0 all come back bare; varchar2 gets (30) only when Generic is
  // true.
  for (const auto& c : cases)
    EXPECT_EQ(TDBDictionary::TypeText(c.Type, c.Precision, c.Scale, c.Length, true, c.Generic, false), c.Text) << c.Type;
  // With the first flag false, a length of -1 is written as it stands, giving nvarchar(-1).
  EXPECT_EQ(TDBDictionary::TypeText("nvarchar", "", "", "-1", false, false, false), "nvarchar(-1)");
  // Precision and scale are appended after the whole type text, so a type already holding "()" and
  // " identity" ends as decimal() identity(9,0).
  EXPECT_EQ(TDBDictionary::TypeText("decimal() identity", "9", "0", "", true, false, true), "decimal() identity(9,0)");
}

// ParseServerVersion is static on TUniDBDictionary and works on the text alone, with no
// connection.
TEST_F(MsSqlDictionaryTest, ServerVersionTexts) {
  const struct {
    const char* Text;
    int Version;
  } cases[] = {{"Microsoft SQL Server 2000 - 8.00.2039 (Intel X86)", 2000},
               {"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)", 0},
               {"Microsoft SQL Server  2005 - 9.00.1399.06", 2005},
               {"PostgreSQL 15.4", 0},
               {"", 0}};
  // The doubled blank before 2005 is still read; the text naming 2019 with "(RTM)", a text from
  // another server and the empty text all give 0.
  for (const auto& c : cases) EXPECT_EQ(TUniDBDictionary::ParseServerVersion(c.Text), c.Version) << c.Text;
}

// GetTableInfo runs the SQL Server statements on the SQLite file from FakeSqlServer; the fixed
// version 2019 selects the dictionary's own reading, which the log line confirms.
TEST_F(MsSqlDictionaryTest, ATableDescriptionFromSqlServersCatalogueRows) {
  const auto connection = FakeSqlServer();
  TMsSql2019Dictionary dictionary;
  dictionary.SetConnection(connection.get());
  const auto info = dictionary.GetTableInfo("dbo", "orders");
  EXPECT_TRUE(Log.Texts.contains("[info]\tTMsSqlDBDictionary.GetTableInfo: dbo.orders"));
  EXPECT_EQ(info->SchemaName, "dbo");
  // Field order follows the rows of INFORMATION_SCHEMA.COLUMNS as inserted; sales.orders' column
  // other is filtered out by TABLE_SCHEMA.
  EXPECT_EQ(info->FieldNames, QStringList({"id", "code", "note", "amount", "blob", "hash", "created"}));
  // Each type text comes from TypeText on one row: length -1 gives nvarchar(MAX) and
  // varbinary(MAX), 18 and 2 give decimal(18,2), while binary with length 16 and int with
  // precision 10 stay bare.
  EXPECT_EQ(info->FieldTypes.Lines(), QStringList({"id=int", "code=nvarchar(20)", "note=nvarchar(MAX)",
                                                   "amount=decimal(18,2)", "blob=varbinary(MAX)", "hash=binary",
                                                   "created=datetime2"}));
  // IS_NULLABLE 'NO' becomes "-1" and 'YES' becomes "0", the flag strings used throughout
  // TTableInfo.
  EXPECT_EQ(info->NotNulls.Lines(),
            QStringList({"id=-1", "code=-1", "note=0", "amount=0", "blob=0", "hash=0", "created=0"}));
  // COLUMN_DEFAULT keeps SQL Server's parentheses and quotes: the inserted literal '(''none'')'
  // reads back as ('none'), and a null default reads as an empty string.
  EXPECT_EQ(info->DefaultValues.Value("note"), "('none')");
  EXPECT_EQ(info->DefaultValues.Value("id"), "");
  // PK_orders is the only index with is_primary_key 1; its column id goes to PrimaryKeys and the
  // index itself stays out of IndexColumns. AutoIncs comes from is_identity 1, where sales.orders'
  // identity column is again filtered out by schema.
  EXPECT_EQ(info->PrimaryKeys.Lines(), QStringList({"id=-1"}));
  EXPECT_EQ(info->AutoIncs.Lines(), QStringList({"id=-1"}));
  // An index's columns are joined by commas in the row order of sys.index_columns; the unique
  // constraint UQ_code shows up as a UNIQUE index, just like UX_amount_hash.
  EXPECT_EQ(info->IndexColumns.Lines(),
            QStringList({"UQ_code=code", "IX_amount_created=amount,created", "UX_amount_hash=amount,hash"}));
  EXPECT_EQ(info->IndexTypes.Lines(),
            QStringList({"UQ_code=UNIQUE", "IX_amount_created=NON_UNIQUE", "UX_amount_hash=UNIQUE"}));

  // GetDBFieldTypes builds the same type texts through FieldTypesSql; asked for sales, it returns
  // that schema's only column.
  EXPECT_EQ(dictionary.GetDBFieldTypes("dbo", "orders").Lines(), info->FieldTypes.Lines());
  EXPECT_EQ(dictionary.GetDBFieldTypes("sales", "orders").Lines(), QStringList({"other=int"}));

  // A table with no catalogue rows yields an empty description rather than an exception.
  const auto missing = dictionary.GetTableInfo("dbo", "no_such_table");
  EXPECT_TRUE(missing->FieldNames.isEmpty());
  EXPECT_TRUE(missing->IndexColumns.IsEmpty());
  // A quote in a name cannot widen the statement to every table.
  const auto injected = dictionary.GetTableInfo("dbo' or '1'='1", "orders' or '1'='1");
  // The doubled quotes keep each name a single literal that matches no row, so neither columns nor
  // identity columns come back.
  EXPECT_TRUE(injected->FieldNames.isEmpty());
  EXPECT_TRUE(injected->AutoIncs.IsEmpty());
}

// SQL Server's INFORMATION_SCHEMA statements run unchanged on PostgreSQL, whose information_schema
// has the same views and columns and folds the unquoted names to lower case.
TEST_F(MsSqlDictionaryTest, SchemasAndColumnsFromPostgresInformationSchema) {
  REQUIRE_PG_TEST_SERVER();
  const auto connection = ConnectPgTestServer();
  // The db_ prefix makes roleSchema one that SchemasSql must leave out, next to an ordinary schema
  // it must list.
  const QString roleSchema = "db_" + UniqueName("owner");
  const QString schema = UniqueName("sales");
  connection->ExecSQL("create schema " + roleSchema);
  connection->ExecSQL("create schema " + schema);
  connection->ExecSQL("create table " + schema + ".orders (id integer not null, price numeric(10,2) default 0, "
                                                  "note varchar(30))");
  TMsSql2019Dictionary dictionary;
  dictionary.SetConnection(connection.get());
  const QStringList schemas = dictionary.GetSchemas();
  EXPECT_TRUE(schemas.contains(schema));
  EXPECT_FALSE(schemas.contains(roleSchema));

  TTableInfo info(schema, "orders");
  // ReadColumns fills only the column lists of the TTableInfo passed in; keys and indexes are not
  // part of this check.
  dictionary.ReadColumns(schema, "orders", info);
  EXPECT_EQ(info.FieldNames, QStringList({"id", "price", "note"}));
  EXPECT_EQ(info.FieldTypes.Value("price"), "numeric(10,2)");
  // Only id is declared not null. PostgreSQL reports price's default 0 as the text "0" in
  // COLUMN_DEFAULT.
  EXPECT_EQ(info.NotNulls.Lines(), QStringList({"id=-1", "price=0", "note=0"}));
  EXPECT_EQ(info.DefaultValues.Value("price"), "0");
  EXPECT_EQ(dictionary.GetDBFieldTypes(schema, "orders").Value("price"), "numeric(10,2)");

  // GetTables lists the one table made here, and GetViews finds none in the new schema.
  EXPECT_EQ(dictionary.GetTables(schema), QStringList({"orders"}));
  EXPECT_TRUE(dictionary.GetViews(schema).isEmpty());
  // EXPECT failures do not end a test, so these drops still run after a failed check.
  connection->ExecSQL("drop schema " + roleSchema + " cascade");
  connection->ExecSQL("drop schema " + schema + " cascade");
}

TEST_F(MsSqlDictionaryTest, TheGenericReadingOfOldServersUsesTheCatalogueListings) {
  REQUIRE_PG_TEST_SERVER();
  const auto connection = ConnectPgTestServer();
  const QString schema = UniqueName("generic");
  connection->ExecSQL("create schema " + schema);
  connection->ExecSQL("create table " + schema + ".t (id integer primary key, a integer, b integer, "
                                                 "c varchar(20) not null, amount numeric(10,2), note text)");
  // t_ab is unique over two columns, t_c over one, and t_amount is not unique; the primary key
  // gives PostgreSQL's own index t_pkey.
  connection->ExecSQL("create unique index t_ab on " + schema + ".t (a, b)");
  connection->ExecSQL("create unique index t_c on " + schema + ".t (c)");
  connection->ExecSQL("create index t_amount on " + schema + ".t (amount)");
  TMsSql2000Dictionary dictionary;
  dictionary.SetConnection(connection.get());
  const auto info = dictionary.GetTableInfo(schema, "t");
  EXPECT_TRUE(Log.Texts.contains("[info]\tTDBDictionary.GetTableInfo: " + schema + ".t"));
  EXPECT_EQ(info->FieldNames, QStringList({"id", "a", "b", "c", "amount", "note"}));
  EXPECT_EQ(info->FieldTypes.Value("c"), "varchar(20)");
  EXPECT_EQ(info->FieldTypes.Value("amount"), "numeric(10,2)");
  EXPECT_EQ(info->NotNulls.Value("c"), "-1");
  EXPECT_EQ(info->NotNulls.Value("note"), "0");
  // The generic reading leaves an entry "No" under the column name note in IndexTypes, and the
  // test pins that as it is.
  EXPECT_EQ(info->IndexTypes.Value("note"), "No");
  EXPECT_EQ(info->IndexTypes.Value("t_ab"), "UNIQUE");
  EXPECT_EQ(info->IndexTypes.Value("t_amount"), "NON_UNIQUE");
  EXPECT_EQ(info->IndexColumns.Value("t_ab"), "a,b");
  // The SQL Server reading keeps PK_orders out, but the generic one lists the key's index t_pkey
  // among IndexColumns.
  EXPECT_EQ(info->IndexColumns.Value("t_pkey"), "id");

  // Only columns that are unique on their own come back: c through t_c and id through the key; a
  // and b are unique only together. The list is sorted because the server's order is not fixed.
  QStringList unique = dictionary.GetUniqueKeyColumns(schema, "t");
  unique.sort();
  EXPECT_EQ(unique, QStringList({"c", "id"}));
  connection->ExecSQL("drop schema " + schema + " cascade");
}

// The file made by FakeSqlServer also takes an ordinary table in main; GetFieldNames reads the
// names from a select that returns no rows.
TEST_F(MsSqlDictionaryTest, FieldNamesComeFromAnEmptySelectAndErrorsGiveNone) {
  const auto connection = FakeSqlServer();
  connection->ExecSQL("create table orders (id integer, \"Order Date\" text)");
  TMsSqlDBDictionary dictionary;
  dictionary.SetConnection(connection.get());
  EXPECT_EQ(dictionary.GetFieldNames("", "orders"), QStringList({"id", "Order Date"}));
  // On this SQLite connection the name is quoted with double quotes, not bracketed as in the SQL
  // Server texts above; the name with a blank comes back whole.
  EXPECT_TRUE(Log.Texts.contains("[info]\tTDBDictionary.GetFieldNames: select * from \"orders\" where 1=0"));
  // The select on a missing table fails, and GetFieldNames returns an empty list instead of
  // throwing.
  EXPECT_TRUE(dictionary.GetFieldNames("", "missing").isEmpty());
  EXPECT_EQ(dictionary.GetDatabaseName(), connection->Database());
  // SupportsSchemas is true on the SQL Server connection and false on this SQLite one, so it
  // depends on the connection.
  EXPECT_FALSE(dictionary.SupportsSchemas());
}
