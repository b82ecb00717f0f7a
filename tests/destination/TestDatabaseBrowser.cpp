// The database browser's logic without widgets: the statements on a table in each kind's syntax
// (SQL Server by their text), the nodes, structure, row count and drop against a real SQLite file
// and the PostgreSQL test server, names no statement may misread, the proposal of a new table,
// and the message when the connection is gone.

#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UDatabaseBrowser.h"
#include "destination/UDestTableCreator.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"

namespace {

// Quotes, blanks at both ends, a semicolon and what looks like a parameter or a comment.
const QString HostileName = QStringLiteral(" it's \"odd\"; drop :x -- ");

// The names of the nodes in order, for comparing whole lists.
QStringList Names(const QList<TBrowserNode>& nodes) {
  QStringList names;
  for (const TBrowserNode& node : nodes) names << node.Name;
  return names;
}

class DatabaseBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
  }
  void TearDown() override {
    // A new connection is used for the drop, since one test kills the browser's own connection.
    // Factory is released before the logger is finalized.
    if (!Schema.isEmpty()) ConnectPgTestServer()->ExecSQL("drop schema if exists " + Schema + " cascade");
    Factory.reset();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // Each call opens a new database file in a fresh test folder.
  TDatabaseBrowser& OpenSqlite() {
    Factory = std::make_unique<TDBObjectFactory>("Sqlite");
    Factory->GetConnection()->SetDatabase(MakeTestFolder("browser") + "/b.db");
    Factory->GetConnection()->Connect();
    Browser.SetFactory(Factory.get());
    return Browser;
  }
  TDatabaseBrowser& OpenPostgres() {
    const auto server = PgTestServer();
    Factory = std::make_unique<TDBObjectFactory>("Postgres");
    TConnection* connection = Factory->GetConnection();
    connection->SetServer(server->Host);
    connection->SetPort(server->Port);
    connection->SetUsername(server->User);
    connection->SetPassword(server->Password);
    connection->SetDatabase(server->Database);
    connection->Connect();
    // Each Postgres test works in a schema of its own, which TearDown drops.
    Schema = UniqueName("browser");
    Sql("create schema " + Schema);
    Browser.SetFactory(Factory.get());
    return Browser;
  }
  void Sql(const QString& statement) { Factory->GetConnection()->ExecSQL(statement); }

  std::unique_ptr<TDBObjectFactory> Factory;
  TDatabaseBrowser Browser;
  QString Schema;
};

}  // namespace

TEST_F(DatabaseBrowserTest, StatementsOnATableInEachKindsSyntax) {
  const struct {
    const char* Kind;
    QString Schema;
    QString Table;
    QString Name;  // quoted as statements name it
    QString FirstRows;
  } cases[] = {
      {"MsSql", "dbo", "orders", "[dbo].[orders]", "select top 1000 * from [dbo].[orders]"},
      {"MsSql", "s]x", "a]b; c", "[s]]x].[a]]b; c]", "select top 1000 * from [s]]x].[a]]b; c]"},
      {"MsSql", "dbo", " padded ", "[dbo].[ padded ]", "select top 1000 * from [dbo].[ padded ]"},
      {"Sqlite", "", HostileName, "\" it's \"\"odd\"\"; drop :x -- \"",
       "select * from \" it's \"\"odd\"\"; drop :x -- \" limit 1000"},
      {"Postgres", "Sales", "Order Lines", "\"Sales\".\"Order Lines\"",
       "select * from \"Sales\".\"Order Lines\" limit 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind + (": " + c.Table).toStdString());
    TDBObjectFactory factory(c.Kind);  // statements need no connection
    TDatabaseBrowser browser;
    browser.SetFactory(&factory);
    // A factory without a connection is not logged on, yet it still builds every statement.
    EXPECT_FALSE(browser.IsLoggedOn());
    EXPECT_EQ(browser.QualifiedName(c.Schema, c.Table), c.Name);
    EXPECT_EQ(browser.SelectSql(c.Schema, c.Table), "select * from " + c.Name);
    EXPECT_EQ(browser.FirstRowsSql(c.Schema, c.Table), c.FirstRows);
    EXPECT_EQ(browser.CountSql(c.Schema, c.Table), "select count(1) from " + c.Name);
    EXPECT_EQ(browser.DropTableSql(c.Schema, c.Table), "drop table " + c.Name);
  }
}

TEST_F(DatabaseBrowserTest, SqliteNodesStructureCountAndDrop) {
  TDatabaseBrowser& browser = OpenSqlite();
  Sql("create table orders (id integer primary key, code varchar(20) not null unique, note text default 'x', "
      "Note2 int)");
  Sql("create index ix_note on orders (note, Note2)");
  Sql("create view v_orders as select id, code from orders");
  Sql("create table \" it's \"\"odd\"\"; drop :x -- \" (\"a;b\" int)");
  Sql("insert into \" it's \"\"odd\"\"; drop :x -- \" values (1), (2), (3)");

  EXPECT_FALSE(browser.SupportsSchemas());
  EXPECT_EQ(browser.DefaultSchema(), "");
  const QList<TBrowserNode> top = browser.TopNodes();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0].Kind, bnTables);
  EXPECT_EQ(top[1].Kind, bnViews);
  // Not in creation order: the hostile name, which begins with a blank, comes before "orders".
  EXPECT_EQ(Names(browser.Children(top[0])), QStringList({HostileName, "orders"}));
  EXPECT_EQ(Names(browser.Children(top[1])), QStringList({"v_orders"}));

  const QList<TBrowserNode> columns = browser.Children(browser.RelationNode("", "orders", false));
  ASSERT_EQ(columns.size(), 4);
  EXPECT_EQ(columns[0].Kind, bnColumn);
  EXPECT_EQ(columns[0].Table, "orders");
  EXPECT_TRUE(columns[0].PrimaryKey);
  EXPECT_EQ(columns[1].TypeText, "varchar(20)");
  EXPECT_TRUE(columns[1].NotNull);
  EXPECT_FALSE(columns[2].NotNull || columns[2].PrimaryKey);
  const QList<TBrowserNode> viewColumns = browser.Children(browser.RelationNode("", "v_orders", true));
  EXPECT_EQ(Names(viewColumns), QStringList({"id", "code"}));
  EXPECT_TRUE(viewColumns[0].OfView);
  // A column's path runs through its view's folder.
  const QList<TBrowserNode> path = browser.PathTo(viewColumns[1]);
  ASSERT_EQ(path.size(), 3);
  EXPECT_EQ(path[0].Key(), top[1].Key());
  EXPECT_EQ(path[1].Key(), browser.RelationNode("", "v_orders", true).Key());

  const TTableStructure structure = browser.Structure("", "orders", false);
  EXPECT_EQ(structure.QualifiedName, "\"orders\"");
  ASSERT_EQ(structure.Columns.size(), 4);
  EXPECT_TRUE(structure.Columns[0].PrimaryKey && structure.Columns[0].AutoInc && !structure.Columns[0].Nullable);
  EXPECT_EQ(structure.Columns[2].DefaultValue, "'x'");
  EXPECT_TRUE(structure.Columns[3].Nullable);
  // The key's index comes first, then ix_note, then the index SQLite makes for the unique
  // constraint.
  ASSERT_EQ(structure.Indexes.size(), 3);
  EXPECT_TRUE(structure.Indexes[0].PrimaryKey);
  EXPECT_EQ(structure.Indexes[0].Columns, QStringList({"id"}));
  EXPECT_EQ(structure.Indexes[1].Name, "ix_note");
  EXPECT_EQ(structure.Indexes[1].Columns, QStringList({"note", "Note2"}));
  EXPECT_FALSE(structure.Indexes[1].Unique);
  EXPECT_TRUE(structure.Indexes[2].Unique);  // the unique constraint's own index
  EXPECT_EQ(structure.Indexes[2].Columns, QStringList({"code"}));

  // Counting and dropping a table with the hostile name work only if every statement quotes it as
  // one identifier.
  EXPECT_EQ(browser.RowCount("", HostileName), 3);
  EXPECT_EQ(Names(browser.Children(browser.RelationNode("", HostileName, false))), QStringList({"a;b"}));
  browser.DropTable("", HostileName);
  EXPECT_EQ(Names(browser.Children(top[0])), QStringList({"orders"}));
  // Once the table is dropped, counting throws, but the connection stays alive, so a failed
  // statement is told apart from a lost connection.
  EXPECT_THROW(browser.RowCount("", HostileName), Exception);
  EXPECT_TRUE(browser.ConnectionAlive());
}

TEST_F(DatabaseBrowserTest, PostgresSchemasKeysAndHostileNames) {
  REQUIRE_PG_TEST_SERVER();
  TDatabaseBrowser& browser = OpenPostgres();
  // The key names line before id, the reverse of the column order, which the key index reports
  // below.
  Sql("create table " + Schema + ".\"Orders\" (id integer generated always as identity, line int, "
      "qty numeric(10,2) not null, primary key (line, id))");
  Sql("create unique index ux_qty on " + Schema + ".\"Orders\" (qty)");
  Sql("create view " + Schema + ".v as select line from " + Schema + ".\"Orders\"");
  Sql("create table " + Schema + ".\" it's \"\"odd\"\"; drop :x -- \" (n int)");
  Sql("insert into " + Schema + ".\" it's \"\"odd\"\"; drop :x -- \" values (1), (2)");

  EXPECT_TRUE(browser.SupportsSchemas());
  EXPECT_EQ(browser.DefaultSchema(), "public");
  const QList<TBrowserNode> top = browser.TopNodes();
  EXPECT_TRUE(Names(top).contains(Schema));
  EXPECT_TRUE(Names(top).contains("public"));
  // A schema node built by hand, with the schema as both its name and key, browses like one from
  // TopNodes.
  const TBrowserNode schema(bnSchema, Schema, Schema);
  const QList<TBrowserNode> folders = browser.Children(schema);
  ASSERT_EQ(folders.size(), 2);
  EXPECT_EQ(folders[0].Name, "Tables");
  EXPECT_EQ(folders[1].Name, "Views");
  EXPECT_EQ(Names(browser.Children(folders[0])), QStringList({HostileName, "Orders"}));
  EXPECT_EQ(Names(browser.Children(folders[1])), QStringList({"v"}));
  EXPECT_EQ(browser.PathTo(browser.RelationNode(Schema, "Orders", false)).first().Key(), schema.Key());

  const TTableStructure structure = browser.Structure(Schema, "Orders", false);
  ASSERT_EQ(structure.Columns.size(), 3);
  EXPECT_TRUE(structure.Columns[0].AutoInc);
  EXPECT_EQ(structure.Columns[2].TypeText, "numeric(10,2)");
  EXPECT_FALSE(structure.Columns[2].Nullable);
  ASSERT_EQ(structure.Indexes.size(), 2);
  EXPECT_EQ(structure.Indexes[0].Columns, QStringList({"line", "id"}));  // key order, not column order
  EXPECT_TRUE(structure.Indexes[0].PrimaryKey);
  EXPECT_EQ(structure.Indexes[1].Name, "ux_qty");
  EXPECT_TRUE(structure.Indexes[1].Unique);
  // A view has no indexes to report.
  EXPECT_TRUE(browser.Structure(Schema, "v", true).Indexes.isEmpty());

  EXPECT_EQ(browser.RowCount(Schema, HostileName), 2);
  browser.DropTable(Schema, HostileName);
  EXPECT_EQ(Names(browser.Children(folders[0])), QStringList({"Orders"}));
}

TEST_F(DatabaseBrowserTest, ANewTableIsProposedWithOneColumnUnderAFreeName) {
  TDatabaseBrowser& browser = OpenSqlite();
  // The proposal's "new_table" clashes with NEW_TABLE when letter case is ignored, so the next
  // free name is used.
  Sql("create table NEW_TABLE (a int)");
  const auto creator = browser.NewTableCreator("");
  EXPECT_EQ(creator->Helper().TableName, "new_table_2");
  EXPECT_EQ(creator->Helper().FieldTypes.Lines(), QStringList({"id=INTEGER"}));
}

TEST_F(DatabaseBrowserTest, ANewPostgresTableStartsInTheBrowsersSchema) {
  REQUIRE_PG_TEST_SERVER();
  TDatabaseBrowser& browser = OpenPostgres();
  const auto creator = browser.NewTableCreator(Schema);
  EXPECT_EQ(creator->Helper().TableName, "new_table");
  EXPECT_EQ(creator->Helper().FieldTypes.Lines(), QStringList({"id=integer"}));
  // The proposal also makes the browser's schema the dictionary's current one.
  EXPECT_EQ(Factory->GetDictionary()->CurrentSchema, Schema);
}

TEST_F(DatabaseBrowserTest, AFailureSaysWhetherTheConnectionWasLost) {
  REQUIRE_PG_TEST_SERVER();
  TDatabaseBrowser& browser = OpenPostgres();
  // With no node, the text describes reading the top level, which is the schemas on Postgres.
  const QString doing = browser.ReadingText(nullptr);
  EXPECT_EQ(doing, "Could not read the schemas of the database");
  EXPECT_EQ(browser.FailureMessage(doing, "boom"), doing + ":\n\nboom");

  // The server process behind the browser's connection is found and then ended from a second
  // connection. The browser's next call fails, and ConnectionAlive turns false.
  TUniQuery pid(Factory->GetConnection());
  pid.SetSQL("select pg_backend_pid()");
  pid.Open();
  const QString backend = pid.Fields(0).AsString();
  pid.Close();
  ConnectPgTestServer()->ExecSQL("select pg_terminate_backend(" + backend + ")");
  EXPECT_THROW(browser.TopNodes(), Exception);
  EXPECT_FALSE(browser.ConnectionAlive());
  const QString message = browser.FailureMessage(doing, "server closed");
  // When the connection is gone, the message says so after what was being done, and still ends
  // with the driver's text.
  EXPECT_TRUE(message.startsWith(doing + ": the connection to the database was lost.")) << message.toStdString();
  EXPECT_TRUE(message.endsWith("server closed"));
}
