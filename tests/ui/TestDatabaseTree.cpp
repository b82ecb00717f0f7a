// The database browser on the real widgets, headless, against a real SQLite file and the
// PostgreSQL test server (each test in a schema of its own): what the tree shows and reads when a
// node opens, a refresh after changes made elsewhere, the structure window, the row count, the
// requests to the SQL window, a table created through the "Create Table" dialog, a drop after its
// confirmation, a name full of quotes, blanks and semicolons, and a connection that dies while
// the tree is open. Screenshots of the tree and the structure window go to screenshots/.

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "platform/ULogger.h"
#include "ui/UCreateTableForm.h"
#include "ui/UDatabaseTree.h"
#include "ui/UTableStructureForm.h"
#include "ui/UWindowClasses.h"

namespace {

// Quotes, blanks at both ends, a semicolon and what looks like a parameter or a comment.
const QString HostileName = QStringLiteral(" it's \"odd\"; drop :x -- ");
// HostileName written as a double-quoted identifier: each inner double quote doubled and the whole
// wrapped in quotes, the blanks at both ends kept.
const QString HostileSql = QStringLiteral("\" it's \"\"odd\"\"; drop :x -- \"");

// A null item gives an empty list; column 1 holds a column node's type.
QStringList ChildTexts(const QTreeWidgetItem* item, int column = 0) {
  QStringList texts;
  for (int i = 0; item && i < item->childCount(); ++i) texts << item->child(i)->text(column);
  return texts;
}

QStringList TopTexts(const QTreeWidget& tree) {
  QStringList texts;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) texts << tree.topLevelItem(i)->text(0);
  return texts;
}

// Every cell in the column is expected to have an item.
QStringList GridColumn(const QTableWidget* grid, int column) {
  QStringList texts;
  for (int row = 0; row < grid->rowCount(); ++row) texts << grid->item(row, column)->text();
  return texts;
}

class DatabaseTreeTest : public ::testing::Test {
 protected:
  // Class registration happens once for the whole suite, not per test.
  static void SetUpTestSuite() {
    RegisterProgramClasses();
    RegisterWindowClasses();
  }
  // The window goes first, as its tree holds a raw pointer to the factory; the test schema is then
  // dropped with cascade over a new connection, and only on PostgreSQL, where Schema was set.
  void TearDown() override {
    Window.reset();
    Factory.reset();
    if (!Schema.isEmpty()) ConnectPgTestServer()->ExecSQL("drop schema if exists " + Schema + " cascade");
    TLog::Finalize();
  }

  // Schema stays empty here; Prefix, SqlElsewhere, TearDown and the node helpers take that as the
  // sign of SQLite.
  void OpenSqlite() {
    Factory = std::make_unique<TDBObjectFactory>("Sqlite");
    Factory->GetConnection()->SetDatabase(MakeTestFolder("tree") + "/t.db");
    Factory->GetConnection()->Connect();
  }
  // Each test works in a schema with a unique name, which TearDown drops again.
  void OpenPostgres() {
    const auto server = PgTestServer();
    Factory = std::make_unique<TDBObjectFactory>("Postgres");
    TConnection* connection = Factory->GetConnection();
    connection->SetServer(server->Host);
    connection->SetPort(server->Port);
    connection->SetUsername(server->User);
    connection->SetPassword(server->Password);
    connection->SetDatabase(server->Database);
    connection->Connect();
    Schema = UniqueName("tree");
    Sql("create schema " + Schema);
  }
  // Any kind other than "Sqlite" opens PostgreSQL.
  void Open(const QString& kind) { kind == "Sqlite" ? OpenSqlite() : OpenPostgres(); }
  // Where tables of the kind go in statements: the test's schema on PostgreSQL.
  QString Prefix() const { return Schema.isEmpty() ? QString() : Schema + u'.'; }
  // Runs on the tree's own connection.
  void Sql(const QString& statement) { Factory->GetConnection()->ExecSQL(statement); }
  // A change made by someone else, through a connection of its own.
  void SqlElsewhere(const QString& statement) {
    // A separate connection to the same file or server, so the tree learns of the change only when
    // it reads again.
    if (Schema.isEmpty())
      ConnectSqliteFile(Factory->GetConnection()->Database())->ExecSQL(statement);
    else
      ConnectPgTestServer()->ExecSQL(statement);
  }

  // The main window's arrangement: the tree docked on the left, the child windows beside it.
  void ShowTree() {
    // Signals are connected and the window shown before SetFactory, so the first read happens in a
    // visible tree and no request is missed. Requests carry a five-character "run: " or "open: "
    // prefix, and Created holds "schema|table".
    Window = std::make_unique<QMainWindow>();
    Area = new QMdiArea(Window.get());
    Area->setAccessibleName("Windows");
    Window->setCentralWidget(Area);
    auto* dock = new QDockWidget("Database", Window.get());
    dock->setObjectName("dockDatabase");
    Tree = new TDatabaseTree(dock);
    dock->setWidget(Tree);
    Window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    Tree->SetChildArea(Area);
    QObject::connect(Tree, &TDatabaseTree::SqlWindowRequested,
                     [this](const QString& sql, bool runNow) { Requests << (runNow ? "run: " : "open: ") + sql; });
    QObject::connect(Tree, &TDatabaseTree::TableCreated,
                     [this](const QString& schema, const QString& table) { Created << schema + '|' + table; });
    Window->resize(1000, 600);
    Window->show();
    Tree->SetFactory(Factory.get());
    QApplication::processEvents();
  }

  QAction* Action(const char* name) const {
    auto* action = Tree->findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  // Null when the tree holds no item for the node.
  QTreeWidgetItem* Item(const TBrowserNode& node) const { return Tree->FindNode(node); }
  // On SQLite the schema part is empty.
  TBrowserNode TableNode(const QString& name) const { return TBrowserNode(bnTable, Schema, name); }
  // Any kind other than bnTables is named "Views".
  TBrowserNode Folder(TBrowserNodeKind kind) const {
    return TBrowserNode(kind, Schema, kind == bnTables ? "Tables" : "Views");
  }
  // The node made current and opened with the keyboard, as a person would.
  void OpenByKeyboard(QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    Tree->setFocus();
    Tree->setCurrentItem(item);
    QTest::keyClick(Tree, Qt::Key_Right);
  }
  // Empty when nothing is current.
  QString Current() const {
    const TBrowserNode* node = TDatabaseTree::NodeOf(Tree->currentItem());
    return node ? node->Name : QString();
  }

  std::unique_ptr<TDBObjectFactory> Factory;
  std::unique_ptr<QMainWindow> Window;
  TDatabaseTree* Tree = nullptr;
  QMdiArea* Area = nullptr;
  QString Schema;
  QStringList Requests;
  QStringList Created;
  TRecordedMessageBoxes Boxes;  // no real message box may block a test
};

}  // namespace

TEST_F(DatabaseTreeTest, SqliteShowsTablesViewsAndColumnsAndARefreshKeepsWhatWasOpen) {
  OpenSqlite();
  Sql("create table orders (id integer primary key, customer text not null)");
  Sql("create table customers (name text)");
  Sql("create view v_orders as select id from orders");
  ShowTree();

  EXPECT_EQ(Tree->objectName(), "tvDatabase");
  // SQLite has no schemas, so the two folders sit at the top level.
  EXPECT_EQ(TopTexts(*Tree), QStringList({"Tables", "Views"}));  // no schemas in SQLite
  QTreeWidgetItem* tables = Item(Folder(bnTables));
  QTreeWidgetItem* views = Item(Folder(bnViews));
  EXPECT_TRUE(tables->isExpanded());
  EXPECT_EQ(Tree->currentItem(), tables);
  // Tables are listed by name, not in the order they were created.
  EXPECT_EQ(ChildTexts(tables), QStringList({"customers", "orders"}));
  EXPECT_EQ(views->childCount(), 0);  // not read until opened

  OpenByKeyboard(views);
  EXPECT_EQ(ChildTexts(views), QStringList({"v_orders"}));
  QTreeWidgetItem* orders = Item(TableNode("orders"));
  OpenByKeyboard(orders);
  // Columns keep the table's own order rather than being sorted.
  EXPECT_EQ(ChildTexts(orders), QStringList({"id", "customer"}));
  EXPECT_EQ(ChildTexts(orders, 1), QStringList({"integer", "text"}));
  EXPECT_EQ(orders->child(1)->toolTip(0), "customer text, not null");
  EXPECT_TRUE(orders->child(0)->font(0).bold());  // the primary key
  SaveScreenshot(Tree, "database-tree-sqlite");

  // A right click offers the commands on the node under the mouse.
  QStringList offered;
  // A zero timer runs inside the context menu's own event loop; it waits for the popup, records
  // each non-separator entry with its '&' removed and " (off)" when disabled, then closes the menu
  // so sendEvent returns.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    for (QAction* action : QApplication::activePopupWidget()->actions())
      if (!action->isSeparator()) offered << QString(action->text()).remove('&') + (action->isEnabled() ? "" : " (off)");
    QApplication::activePopupWidget()->close();
  });
  QTreeWidgetItem* customers = Item(TableNode("customers"));
  const QPoint at = Tree->visualItemRect(customers).center();
  // The event is sent straight to the viewport at the centre of the customers item, which also
  // makes that item current.
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, Tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(Tree->viewport(), &rightClick);
  EXPECT_EQ(offered, QStringList({"View Structure", "View First Rows", "Row Count", "Open SQL Window",
                                  "Create Table...", "Drop Table...", "Refresh"}));
  EXPECT_EQ(Tree->currentItem(), customers);
  Action("actViewFirstRows")->trigger();
  // The name is quoted and the statement capped at 1000 rows; "run:" means the request asks to
  // execute it at once.
  EXPECT_EQ(Requests, QStringList({"run: select * from \"customers\" limit 1000"}));

  // Changes made elsewhere show after F5; what was open stays open, the current column current.
  Tree->setCurrentItem(orders->child(1));
  SqlElsewhere("create table archive (x int)");
  SqlElsewhere("drop table customers");
  SqlElsewhere("alter table orders add column note text");
  QTest::keyClick(Tree, Qt::Key_F5);
  // Items are looked up again after F5 instead of reusing the earlier pointers.
  tables = Item(Folder(bnTables));
  orders = Item(TableNode("orders"));
  EXPECT_EQ(ChildTexts(tables), QStringList({"archive", "orders"}));
  EXPECT_TRUE(orders->isExpanded());
  EXPECT_EQ(ChildTexts(orders), QStringList({"id", "customer", "note"}));
  EXPECT_TRUE(Item(Folder(bnViews))->isExpanded());
  EXPECT_EQ(Tree->currentItem(), orders->child(1));

  EXPECT_TRUE(Boxes.Errors.isEmpty()) << Boxes.Errors.join('\n').toStdString();

  // The current node's table is gone: its folder becomes current. The open view over it can no
  // longer be read: it stays in the tree, closed, with one message, and the rest is refreshed.
  OpenByKeyboard(Item(TBrowserNode(bnView, "", "v_orders")));
  Tree->setCurrentItem(Item(TableNode("orders")));
  SqlElsewhere("drop table orders");
  Action("actRefresh")->trigger();
  EXPECT_EQ(ChildTexts(Item(Folder(bnTables))), QStringList({"archive"}));
  EXPECT_EQ(Tree->currentItem(), Item(Folder(bnTables)));
  EXPECT_EQ(ChildTexts(Item(Folder(bnViews))), QStringList({"v_orders"}));
  EXPECT_FALSE(Item(TBrowserNode(bnView, "", "v_orders"))->isExpanded());
  ASSERT_EQ(Boxes.Errors.size(), 1);
  EXPECT_TRUE(Boxes.Errors[0].startsWith("Could not read the columns of view \"v_orders\":\n\n"))
      << Boxes.Errors[0].toStdString();

  // With no factory the tree empties and the commands that need a database are disabled.
  Tree->SetFactory(nullptr);  // logoff
  EXPECT_EQ(Tree->topLevelItemCount(), 0);
  EXPECT_FALSE(Action("actRefresh")->isEnabled());
  EXPECT_FALSE(Action("actCreateTable")->isEnabled());
}

TEST_F(DatabaseTreeTest, PostgresSchemasStructureRowCountAndSqlRequests) {
  REQUIRE_PG_TEST_SERVER();
  OpenPostgres();
  // The quoted "Orders" keeps its capital letter on PostgreSQL.
  Sql("create table " + Schema + ".\"Orders\" (id integer generated by default as identity primary key, "
      "code varchar(20) not null, total numeric(10,2) default 0)");
  Sql("create unique index ux_code on " + Schema + ".\"Orders\" (code)");
  Sql("create index ix_code_total on " + Schema + ".\"Orders\" (code, total)");
  Sql("create view " + Schema + ".v_orders as select code from " + Schema + ".\"Orders\"");
  Sql("insert into " + Schema + ".\"Orders\" (code) values ('a'), ('b'), ('c')");
  ShowTree();

  EXPECT_TRUE(TopTexts(*Tree).contains(Schema));
  // Only the default schema is open at start; the test's own schema stays closed until opened.
  EXPECT_TRUE(Item(TBrowserNode(bnSchema, "public", "public"))->isExpanded());  // the default schema
  QTreeWidgetItem* schema = Item(TBrowserNode(bnSchema, Schema, Schema));
  EXPECT_FALSE(schema->isExpanded());
  OpenByKeyboard(schema);
  EXPECT_EQ(ChildTexts(schema), QStringList({"Tables", "Views"}));
  OpenByKeyboard(Item(Folder(bnTables)));
  OpenByKeyboard(Item(Folder(bnViews)));
  EXPECT_EQ(ChildTexts(Item(Folder(bnTables))), QStringList({"Orders"}));
  EXPECT_EQ(ChildTexts(Item(Folder(bnViews))), QStringList({"v_orders"}));
  QTreeWidgetItem* orders = Item(TableNode("Orders"));
  OpenByKeyboard(orders);
  // Types are shown with their length and precision.
  EXPECT_EQ(ChildTexts(orders, 1), QStringList({"integer", "varchar(20)", "numeric(10,2)"}));

  // A column's commands act on its table.
  Tree->setCurrentItem(orders->child(2));
  // Schema and table are each quoted.
  const QString name = "\"" + Schema + "\".\"Orders\"";
  Action("actRowCount")->trigger();
  EXPECT_EQ(Boxes.Informed, QStringList({"Table " + name + " has 3 rows."}));
  Action("actViewFirstRows")->trigger();
  Action("actOpenSqlWindow")->trigger();
  // "open:" carries no limit, as the SQL window is only opened, not run.
  EXPECT_EQ(Requests, QStringList({"run: select * from " + name + " limit 1000", "open: select * from " + name}));

  // The structure window opens as the single MDI child in the area.
  Action("actViewStructure")->trigger();
  ASSERT_EQ(Area->subWindowList().size(), 1);
  auto* structure = qobject_cast<TTableStructureForm*>(Area->subWindowList().first()->widget());
  ASSERT_NE(structure, nullptr);
  EXPECT_EQ(structure->windowTitle(), "Structure of " + name);
  const auto* columns = structure->findChild<QTableWidget*>("grdStructureColumns");
  const auto* indexes = structure->findChild<QTableWidget*>("grdStructureIndexes");
  EXPECT_EQ(GridColumn(columns, 0), QStringList({"id", "code", "total"}));
  EXPECT_EQ(GridColumn(columns, 1), QStringList({"integer", "varchar(20)", "numeric(10,2)"}));
  EXPECT_EQ(GridColumn(columns, 2), QStringList({"No", "No", "Yes"}));
  EXPECT_EQ(GridColumn(columns, 3), QStringList({"Yes", "", ""}));
  EXPECT_EQ(GridColumn(columns, 4), QStringList({"Yes", "", ""}));
  // The last row is total, whose default is 0.
  EXPECT_EQ(GridColumn(columns, 5).last(), "0");
  // The primary key comes first, the other indexes after it in name order.
  EXPECT_EQ(GridColumn(indexes, 0), QStringList({"PRIMARY KEY", "ix_code_total", "ux_code"}));
  EXPECT_EQ(GridColumn(indexes, 1), QStringList({"id", "code, total", "code"}));
  EXPECT_EQ(GridColumn(indexes, 2), QStringList({"Primary key", "Non-unique", "Unique"}));
  Area->subWindowList().first()->resize(640, 380);
  SaveScreenshot(Area->subWindowList().first(), "table-structure");
  SaveScreenshot(Window.get(), "database-tree-postgres");

  // A view has the same commands but "Drop Table...".
  Tree->setCurrentItem(Item(TBrowserNode(bnView, Schema, "v_orders")));
  EXPECT_TRUE(Action("actViewFirstRows")->isEnabled());
  EXPECT_FALSE(Action("actDropTable")->isEnabled());
  Action("actRowCount")->trigger();
  EXPECT_EQ(Boxes.Informed.last(), "View \"" + Schema + "\".\"v_orders\" has 3 rows.");
  // A folder has none of them.
  Tree->setCurrentItem(Item(Folder(bnTables)));
  EXPECT_FALSE(Action("actViewStructure")->isEnabled());
  EXPECT_TRUE(Action("actCreateTable")->isEnabled());
  EXPECT_TRUE(Boxes.Errors.isEmpty()) << Boxes.Errors.join('\n').toStdString();
}

// Only the PostgreSQL instance can be skipped; the SQLite one always runs.
class DatabaseTreeKindTest : public DatabaseTreeTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (QString(GetParam()) == "Postgres" && !PgTestServer()) GTEST_SKIP() << "no PostgreSQL test server";
  }
};

TEST_P(DatabaseTreeKindTest, CreateTableThroughTheDialogSelectsTheNewTable) {
  Open(GetParam());
  // An existing new_table makes the dialog propose new_table_2.
  Sql("create table " + Prefix() + "new_table (a int)");
  ShowTree();
  ASSERT_NE(Tree->RevealNode(Folder(bnTables)), nullptr);

  QString proposed, schemaChosen;
  int columns = -1;
  // The handler runs once the form is shown modally, and the trigger below returns only after OK
  // closes it; Ctrl+A selects the proposed name so the typed one replaces it.
  WhenModal<TCreateTableForm>([&](TCreateTableForm* form) {
    auto* name = form->findChild<QLineEdit*>("edtTableName");
    proposed = name->text();
    schemaChosen = form->SchemaText();
    columns = int(form->ColumnRows().size());
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "made_here");
    QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  });
  Action("actCreateTable")->trigger();

  EXPECT_EQ(proposed, "new_table_2");
  // On SQLite both are empty.
  EXPECT_EQ(schemaChosen, Schema);  // the schema of the current node
  EXPECT_EQ(columns, 1);
  EXPECT_EQ(Boxes.Informed, QStringList({"Table created."}));
  EXPECT_EQ(Created, QStringList({Schema + "|made_here"}));
  EXPECT_EQ(Tree->currentItem(), Item(TableNode("made_here")));
  EXPECT_TRUE(Factory->GetDictionary()->GetTables(Schema).contains("made_here"));
  EXPECT_TRUE(Boxes.Errors.isEmpty()) << Boxes.Errors.join('\n').toStdString();
}

TEST_P(DatabaseTreeKindTest, DropAsksNamingTheTableNoKeepsItYesDropsIt) {
  Open(GetParam());
  Sql("create table " + Prefix() + "orders (id int)");
  Sql("create table " + Prefix() + "keep_me (id int)");
  ShowTree();
  ASSERT_NE(Tree->RevealNode(TableNode("orders")), nullptr);
  // On SQLite the name has no schema part.
  const QString name = Schema.isEmpty() ? "\"orders\"" : "\"" + Schema + "\".\"orders\"";

  // The real box: No is the default button, so Enter keeps the table.
  const TMessageBoxes::THandler recorder = TMessageBoxes::SetHandler({});
  QString asked;
  bool defaultIsNo = false;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    asked = box->text();
    defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
    // Return picks the default button, which is No.
    QTest::keyClick(box, Qt::Key_Return);
  });
  // Delete acts on the current node, orders, which stays current after the No.
  QTest::keyClick(Tree, Qt::Key_Delete);
  TMessageBoxes::SetHandler(recorder);
  EXPECT_TRUE(asked.startsWith("Drop table " + name + "?")) << asked.toStdString();
  EXPECT_TRUE(defaultIsNo);
  EXPECT_TRUE(Factory->GetDictionary()->GetTables(Schema).contains("orders"));
  EXPECT_EQ(Current(), "orders");

  // The recorder now answers yes; the question it gets must match the real box's text word for
  // word.
  Boxes.Answer = true;
  Action("actDropTable")->trigger();
  ASSERT_EQ(Boxes.Asked.size(), 1);
  EXPECT_EQ(Boxes.Asked[0], asked);
  EXPECT_EQ(Factory->GetDictionary()->GetTables(Schema), QStringList({"keep_me"}));
  EXPECT_EQ(ChildTexts(Item(Folder(bnTables))), QStringList({"keep_me"}));
  // With the table gone its folder becomes current.
  EXPECT_EQ(Tree->currentItem(), Item(Folder(bnTables)));
  EXPECT_TRUE(Boxes.Errors.isEmpty()) << Boxes.Errors.join('\n').toStdString();
}

TEST_P(DatabaseTreeKindTest, AHostileNameBrowsesCountsAndDrops) {
  Open(GetParam());
  Sql("create table " + Prefix() + HostileSql + " (\"a;b\" int, \"c'd\" text)");
  Sql("insert into " + Prefix() + HostileSql + " values (1, 'x'), (2, 'y')");
  Sql("create table " + Prefix() + "bystander (id int)");
  ShowTree();

  QTreeWidgetItem* hostile = Tree->RevealNode(TableNode(HostileName));
  ASSERT_NE(hostile, nullptr);
  // The item shows the name exactly, blanks at both ends included.
  EXPECT_EQ(hostile->text(0), HostileName);
  OpenByKeyboard(hostile);
  EXPECT_EQ(ChildTexts(hostile), QStringList({"a;b", "c'd"}));

  // The quoted name as the tree builds it, with the schema only on PostgreSQL.
  const QString name = Schema.isEmpty() ? HostileSql : "\"" + Schema + "\"." + HostileSql;
  Action("actRowCount")->trigger();
  EXPECT_EQ(Boxes.Informed, QStringList({"Table " + name + " has 2 rows."}));
  Action("actViewFirstRows")->trigger();
  ASSERT_EQ(Requests.size(), 1);
  EXPECT_EQ(Requests[0], "run: select * from " + name + " limit 1000");
  // The request's statement reads the table's rows.
  TUniQuery rows(Factory->GetConnection());
  // mid(5) strips the "run: " prefix; the first row's second field is the 'x' inserted above.
  rows.SetSQL(Requests[0].mid(5));
  rows.Open();
  EXPECT_EQ(rows.Fields(1).AsString(), "x");
  rows.Close();

  Boxes.Answer = true;
  Action("actDropTable")->trigger();
  EXPECT_EQ(Factory->GetDictionary()->GetTables(Schema), QStringList({"bystander"}));
  EXPECT_EQ(ChildTexts(Item(Folder(bnTables))), QStringList({"bystander"}));
  EXPECT_TRUE(Boxes.Errors.isEmpty()) << Boxes.Errors.join('\n').toStdString();
}

// Every DatabaseTreeKindTest test runs once per kind.
INSTANTIATE_TEST_SUITE_P(Kinds, DatabaseTreeKindTest, ::testing::Values("Sqlite", "Postgres"));

TEST_F(DatabaseTreeTest, ALostConnectionShowsOneMessageAndTheTreeStays) {
  REQUIRE_PG_TEST_SERVER();
  OpenPostgres();
  Sql("create table " + Schema + ".orders (id int)");
  ShowTree();
  QTreeWidgetItem* orders = Tree->RevealNode(TableNode("orders"));
  ASSERT_NE(orders, nullptr);
  // All items are counted so the tree can be shown unchanged after the failed refresh.
  const int items = [&] {
    int count = 0;
    for (QTreeWidgetItemIterator it(Tree); *it; ++it) ++count;
    return count;
  }();

  // The backend of the tree's own connection is ended from another connection, so the tree's next
  // read fails.
  TUniQuery pid(Factory->GetConnection());
  pid.SetSQL("select pg_backend_pid()");
  pid.Open();
  const QString backend = pid.Fields(0).AsString();
  pid.Close();
  ConnectPgTestServer()->ExecSQL("select pg_terminate_backend(" + backend + ")");

  // The failed refresh gives one error and leaves the items and the current node as they were.
  QTest::keyClick(Tree, Qt::Key_F5);
  ASSERT_EQ(Boxes.Errors.size(), 1);
  EXPECT_TRUE(Boxes.Errors[0].startsWith("Could not read the schemas of the database: the connection to the "
                                         "database was lost."))
      << Boxes.Errors[0].toStdString();
  EXPECT_EQ(Tree->currentItem(), Item(TableNode("orders")));
  int after = 0;
  for (QTreeWidgetItemIterator it(Tree); *it; ++it) ++after;
  EXPECT_EQ(after, items);

  // Opening a node that was not read yet: one message, the node closed again.
  QTreeWidgetItem* views = Item(Folder(bnViews));
  OpenByKeyboard(views);
  ASSERT_EQ(Boxes.Errors.size(), 2);
  EXPECT_TRUE(Boxes.Errors[1].startsWith("Could not read the views of schema \"" + Schema + "\": the connection"))
      << Boxes.Errors[1].toStdString();
  EXPECT_FALSE(views->isExpanded());
  Tree->setCurrentItem(orders);
  // The count fails with its own message, and no information box appears.
  Action("actRowCount")->trigger();
  ASSERT_EQ(Boxes.Errors.size(), 3);
  EXPECT_TRUE(Boxes.Errors[2].startsWith("Could not count the rows of table \"" + Schema + "\".\"orders\": the connection"))
      << Boxes.Errors[2].toStdString();
  EXPECT_TRUE(Boxes.Informed.isEmpty());
}
