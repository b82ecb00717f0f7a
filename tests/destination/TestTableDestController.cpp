// The target step's schema and table logic over in-memory controls, against a real SQLite file and
// the PostgreSQL test server: lists filled from the catalogue, the load-type rule, the update-key
// order, the checks in their order, values to and from the options, a table created through the
// "Create Table" dialog and a reopened session whose table was dropped.

#include <gtest/gtest.h>

#include <QMap>
#include <functional>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UCreateTableDlg.h"
#include "destination/UTableDestController.h"
#include "destination/UTableDestOptions.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonSourceOptions.h"
#include "model/UDestSchemaOptions.h"
#include "model/UDestTableOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"

namespace {

using TList = TTableDestControls::TList;

// The "Create Table" dialog in memory: while shown, it runs User (the user's actions).
class TMemoryCreateTableView : public TCreateTableView {
 public:
  // Grid, page and visibility settings are dropped; only the schemas, table name, field type mode,
  // column rows and messages are kept, so a test can read what the dialog proposed.
  void SetDataTypeChoices(const QStringList&) override {}
  void SetFieldTypeModeChoices(const QStringList&) override {}
  void SetColumnVisible(TColumnGridColumn, bool) override {}
  void SetPageVisible(TCreateTablePage, bool) override {}
  void SetSchemaVisible(bool) override {}
  void SetSchemas(const QStringList& schemas, int selected) override {
    Schemas = schemas;
    Selected = selected;
  }
  // QList::value gives an empty string when Selected is -1 or past the list, so a dialog given no
  // schemas reads an empty schema.
  QString SchemaText() const override { return Schemas.value(Selected); }
  QString TableName() const override { return Table; }
  void SetTableName(const QString& name) override { Table = name; }
  void FocusTableName() override {}
  QString FieldTypeMode() const override { return Mode; }
  void SetFieldTypeMode(const QString& mode) override { Mode = mode; }
  QList<TCreateTableColumn> ColumnRows() const override { return Columns; }
  void SetColumnRows(const QList<TCreateTableColumn>& rows) override { Columns = rows; }
  // Indexes Columns directly, so i must fall within the rows set earlier by SetColumnRows.
  void SetColumnRow(int i, const TCreateTableColumn& row) override { Columns[i] = row; }
  // No grid row is ever selected here, so dialog logic that acts on the selected column or index
  // row finds none.
  int SelectedColumnRow() const override { return -1; }
  void SelectColumnCell(int, TColumnGridColumn) override {}
  // Index rows are not kept; the dialog reads back an empty index list each time.
  QList<TCreateTableIndex> IndexRows() const override { return {}; }
  void SetIndexRows(const QList<TCreateTableIndex>&) override {}
  int SelectedIndexRow() const override { return -1; }
  void SelectIndexCell(int, TIndexGridColumn) override {}
  void ShowPage(TCreateTablePage) override {}
  void SetReadOnly(bool) override {}
  void ShowSql(const QString&) override {}
  void ShowForm() override {}
  // Messages, errors and SQL messages all land in one list in the order shown, so a test can
  // compare the whole sequence, such as the single "Table created.".
  void ShowMessage(const QString& text) override { Messages.append(text); }
  void ShowError(const QString& text) override { Messages.append(text); }
  void ShowSqlMessage(const QString&, const QString& message, const QString&) override { Messages.append(message); }
  // Runs the test's User in place of a modal loop, synchronously; User decides the outcome by
  // calling the dialog's Ok or Cancel, and with no User the call returns having done nothing.
  void ShowModal() override {
    if (User) User();
  }
  void CloseModal() override {}

  std::function<void()> User;
  QStringList Schemas;
  int Selected = -1;
  QString Table;
  QString Mode;
  QList<TCreateTableColumn> Columns;
  QStringList Messages;
};

// The step's controls in memory; User() calls act as the user does.
class TMemoryTableDestControls : public TUIPackage, public TTableDestControls {
 public:
  void Attach(TObject*) override {}
  // A refill resets the list's index to -1, so nothing is selected until the controller picks an
  // item; that is how a missing table reads back as index -1.
  void SetItems(TList list, const QStringList& items) override {
    Lists[list] = items;
    Index[list] = -1;
  }
  QStringList Items(TList list) const override { return Lists.value(list); }
  // A list never filled reports -1, the same as one with nothing selected.
  int ItemIndex(TList list) const override { return Index.value(list, -1); }
  void SetItemIndex(TList list, int index) override { Index[list] = index; }
  // With index -1 or past the end, value() yields "", so an unselected list reads as empty text.
  QString Text(TList list) const override { return Lists.value(list).value(ItemIndex(list)); }
  // Keeps only the last list focused; the checks test resets it to -1 before each case.
  void Focus(TList list) override { Focused = list; }
  void SetSchemaVisible(bool visible) override { SchemaVisible = visible; }
  void SetUpdateKeyVisible(bool visible) override { UpdateKeyShown = visible; }
  bool UpdateKeyVisible() const override { return UpdateKeyShown; }
  bool HasTableGrid() const override { return true; }
  void SetTableGrid(const QStringList& tables) override { Grid = tables; }
  bool HasShowButtons() const override { return true; }
  void ShowMessage(const QString& text) override { Messages.append(text); }
  // BusyDepth tracks nesting and must be back at 0 once the controller is done; BusyCount only
  // grows, proving busy was entered at all.
  void BeginBusy() override {
    ++BusyDepth;
    ++BusyCount;
  }
  void EndBusy() override { --BusyDepth; }
  // Keeps the dialog's logic so a test's User can press Ok or Cancel through Dialog, and hands the
  // dialog the in-memory view.
  TCreateTableView* CreateTableView(TCreateTableDlg& logic) override {
    Dialog = &logic;
    return &CreateView;
  }
  // Records the SQL instead of running it; the factory is ignored, so tests compare the query
  // texts.
  void OpenQuery(TDBObjectFactory*, const QString& sql) override { Queries.append(sql); }

  // The user picks the item of the list with this text.
  void Choose(TList list, const QString& text) {
    // indexOf returns -1 for text not in the list, so choosing "" or a missing name clears the
    // selection, as when a case has no table.
    Index[list] = int(Lists.value(list).indexOf(text));
    // The list's value indexes this array, so the handlers stand in the order schema, table, load
    // type, update key that the lists' values must keep; a list whose handler is unset fires
    // nothing.
    const std::function<void()>* events[] = {&OnSchemaChanged, &OnTableChanged, &OnLoadTypeChanged, &OnUpdateKeyChanged};
    if (*events[list]) (*events[list])();
  }

  // Keyed by the list's value; Index holds each list's selected position beside its items.
  QMap<int, QStringList> Lists;
  QMap<int, int> Index;
  int Focused = -1;
  bool SchemaVisible = false;
  bool UpdateKeyShown = false;
  QStringList Grid;
  QStringList Messages;
  QStringList Queries;
  int BusyDepth = 0;
  int BusyCount = 0;
  TCreateTableDlg* Dialog = nullptr;
  TMemoryCreateTableView CreateView;
};

struct TDestDatabase {
  // The conversion factory is given the factory's connection, so both work on the one database
  // session.
  explicit TDestDatabase(const QString& kind) : Factory(kind) { Convert.SetConnection(Factory.GetConnection()); }
  TConnection& Connection() const { return *Factory.GetConnection(); }

  TDBObjectFactory Factory;
  TDBConvertObjectFactory Convert;
};

class TableDestControllerTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh class registry and its own folder for database and source files.
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    Folder = MakeTestFolder("table-dest");
  }
  // Controller goes before Options, which it holds as its model, and Options before the databases,
  // whose factories it points to; the test schema is dropped while the Postgres connection is
  // still open.
  void TearDown() override {
    Controller.reset();
    Options.reset();
    Source.reset();
    // Schema is set only by the Postgres test, so SQLite runs drop nothing; cascade removes the
    // schema's tables too.
    if (Postgres && !Schema.isEmpty()) Postgres->Connection().ExecSQL("drop schema " + Schema + " cascade");
    Postgres.reset();
    Sqlite.reset();
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  TDestDatabase& OpenSqlite() {
    Sqlite = std::make_unique<TDestDatabase>("Sqlite");
    // The SQLite database is a file in the test's folder, created on connect.
    Sqlite->Connection().SetDatabase(Folder + "/dest.db");
    Sqlite->Connection().Connect();
    return *Sqlite;
  }
  TDestDatabase& OpenPostgres() {
    // Host, port, user, password and database come from the PostgreSQL test server's settings.
    const auto server = PgTestServer();
    Postgres = std::make_unique<TDestDatabase>("Postgres");
    Postgres->Connection().SetServer(server->Host);
    Postgres->Connection().SetPort(server->Port);
    Postgres->Connection().SetUsername(server->User);
    Postgres->Connection().SetPassword(server->Password);
    Postgres->Connection().SetDatabase(server->Database);
    Postgres->Connection().Connect();
    return *Postgres;
  }
  // Options and a controller on the step's controls; with a preset the options are loaded into
  // the step, as a reopened session is (a new session's step keeps its own first choices).
  TTableDestController& Start(TDestDatabase& db, const std::function<void(TTableDestOptions&)>& preset = {}) {
    // Options are built on the chosen database's factories, so the controller lists that
    // database's catalogue.
    Options = std::make_unique<TTableDestOptions>(&db.Factory, &db.Convert);
    // The preset fills the options before the controller sees them, standing for values read from
    // a saved session.
    if (preset) preset(*Options);
    Controller = std::make_unique<TTableDestController>();
    Controller->SetModel(Options.get());
    Controller->Init(&Controls);
    // OnChange is set after Init, so whatever Init does is not counted; the SQLite test also
    // expects loading a preset to leave Changes at 0.
    Controller->OnChange = [this] { ++Changes; };
    if (preset) Controller->LoadSessionOptions();
    return *Controller;
  }
  TJsonSourceOptions& MakeSource(const QString& name, const QByteArray& records) {
    // The records are wrapped in brackets to form one JSON array; the file name later serves as
    // the suggested table name, e.g. orders.json proposes "orders".
    WriteBytes(Folder + u'/' + name, "[" + records + "]");
    Source = std::make_unique<TJsonSourceOptions>();
    Source->SetSourceFile(Folder + u'/' + name);
    Source->Prepare();
    return *Source;
  }

  QString Folder;
  // Name of the Postgres schema TearDown drops; empty for SQLite tests.
  QString Schema;
  std::unique_ptr<TDestDatabase> Sqlite;
  std::unique_ptr<TDestDatabase> Postgres;
  std::unique_ptr<TJsonSourceOptions> Source;
  std::unique_ptr<TTableDestOptions> Options;
  std::unique_ptr<TTableDestController> Controller;
  TMemoryTableDestControls Controls;
  // Counts OnChange calls, i.e. edits the controller reports after Init.
  int Changes = 0;
};

}  // namespace

TEST_F(TableDestControllerTest, SqliteListsTablesWithoutSchemasAndMovesValuesBothWays) {
  TDestDatabase& db = OpenSqlite();
  db.Connection().ExecSQL("create table orders (id integer primary key, code text, total real)");
  db.Connection().ExecSQL("create unique index orders_code on orders (code)");
  db.Connection().ExecSQL("create table people (name text)");
  // Acts as a reopened session: table orders, load type Upsert and update key total.
  Start(db, [](TTableDestOptions& options) {
    options.TableOptions().DestTable = "orders";
    options.TableOptions().LoadType = "Upsert";
    options.TableOptions().UpdateKey = "total";
  });

  EXPECT_FALSE(Controls.SchemaVisible);
  EXPECT_EQ(Controls.Items(TList::tlTable), QStringList({"orders", "people"}));
  EXPECT_EQ(Controls.Grid, QStringList({"orders", "people"}));
  EXPECT_EQ(Controls.Text(TList::tlTable), "orders");
  EXPECT_EQ(Controls.Items(TList::tlLoadType), QStringList({"Append", "Replace", "Update", "Upsert"}));
  EXPECT_EQ(Controls.Text(TList::tlLoadType), "Upsert");
  // Upsert needs an update key, so the key list is shown.
  EXPECT_TRUE(Controls.UpdateKeyShown);
  // The unique keys first (SQLite's catalogue reports the primary key among them), then the other
  // columns in table order.
  EXPECT_EQ(Controls.Items(TList::tlUpdateKey), QStringList({"id", "code", "total"}));
  EXPECT_EQ(Controls.Text(TList::tlUpdateKey), "total");
  // Every BeginBusy was matched by an EndBusy while loading the catalogue.
  EXPECT_EQ(Controls.BusyDepth, 0);
  EXPECT_GT(Controls.BusyCount, 0);
  EXPECT_TRUE(Controls.Messages.isEmpty());
  EXPECT_EQ(Changes, 0);

  // The update key list is refilled from people's columns; the earlier key total is not among
  // them, so the key reads empty.
  Controls.Choose(TList::tlTable, "people");
  EXPECT_EQ(Controls.Items(TList::tlUpdateKey), QStringList({"name"}));
  EXPECT_EQ(Controls.Text(TList::tlUpdateKey), "");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Options->GetTable(), "people");
  EXPECT_EQ(Options->GetAllFieldNames(), QStringList({"name"}));  // prepared again on the change

  Controls.Choose(TList::tlUpdateKey, "name");
  // Replace needs no key, so the key list is hidden, yet the chosen key name is still saved below.
  Controls.Choose(TList::tlLoadType, "Replace");
  EXPECT_FALSE(Controls.UpdateKeyShown);
  Controller->SaveSessionOptions();
  EXPECT_EQ(Options->GetTable(), "people");
  EXPECT_EQ(Options->GetLoadType(), "Replace");
  EXPECT_EQ(Options->GetUpdateKey(), "name");
  // SQLite has no schemas, so the schema saved is empty.
  EXPECT_EQ(Options->GetSchema(), "");
}

TEST_F(TableDestControllerTest, ChecksInTheirOrderWithTheFocusOnTheList) {
  TDestDatabase& db = OpenSqlite();
  db.Connection().ExecSQL("create table orders (id integer, code text)");
  Start(db);
  // A new session preselects Append and hides the update key.
  EXPECT_EQ(Controls.Text(TList::tlLoadType), "Append");  // preselected
  EXPECT_FALSE(Controls.UpdateKeyShown);

  const struct {
    const char* Table;
    const char* LoadType;
    const char* Key;
    const char* Message;  // empty: valid
    int Focus;
  } cases[] = {
      {"", "Append", "", "select table name", TList::tlTable},
      {"orders", "", "", "select load type", TList::tlLoadType},
      {"orders", "Upsert", "", "select update key", TList::tlUpdateKey},
      {"orders", "Update", "", "select update key", TList::tlUpdateKey},
      {"orders", "Update", "code", "", -1},
      {"orders", "Replace", "", "", -1},
  };
  // Each case sets table, load type and key in that order; the first failing check gives the one
  // message and focus, e.g. an empty table with Append gives "select table name" on the table
  // list, while Replace with no key passes because only Update and Upsert need one.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Table) + "/" + c.LoadType + "/" + c.Key);
    Controls.Messages.clear();
    Controls.Focused = -1;
    Controls.Choose(TList::tlTable, c.Table);
    Controls.Choose(TList::tlLoadType, c.LoadType);
    Controls.Choose(TList::tlUpdateKey, c.Key);
    EXPECT_EQ(Controller->Validate(), QString(c.Message).isEmpty());
    EXPECT_EQ(Controls.Messages, QString(c.Message).isEmpty() ? QStringList() : QStringList({c.Message}));
    EXPECT_EQ(Controls.Focused, c.Focus);
  }
}

TEST_F(TableDestControllerTest, CreateTableProposesFromTheSourceAndSelectsTheNewTable) {
  TDestDatabase& db = OpenSqlite();
  db.Connection().ExecSQL("create table other (a text)");
  TTableDestController& controller = Start(db);
  // Handing over source options creates the Create Table dialog's logic, which the assertion below
  // relies on.
  controller.SetSourceOptions(&MakeSource("orders.json", R"({"id":1,"total":12.5},{"id":2,"total":7})"));
  ASSERT_NE(Controls.Dialog, nullptr);
  // The dialog proposes the table name from orders.json and one column per JSON field, id first,
  // then the user presses Ok.
  Controls.CreateView.User = [this] {
    EXPECT_EQ(Controls.CreateView.Table, "orders");
    ASSERT_EQ(Controls.CreateView.Columns.size(), 2);
    EXPECT_EQ(Controls.CreateView.Columns.at(0).FieldName, "id");
    Controls.Dialog->Ok();
  };
  Controls.OnNewTable();

  // After creation the table list is refilled, the new table selected and its columns fill the
  // update key list, counted as one change.
  EXPECT_EQ(Controls.CreateView.Messages, QStringList({"Table created."}));
  EXPECT_EQ(Controls.Items(TList::tlTable), QStringList({"orders", "other"}));
  EXPECT_EQ(Controls.Text(TList::tlTable), "orders");
  EXPECT_EQ(Controls.Items(TList::tlUpdateKey), QStringList({"id", "total"}));
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Options->GetTable(), "orders");

  // Cancelled: nothing changes.
  Controls.CreateView.User = [this] { Controls.Dialog->Cancel(); };
  Controls.OnNewTable();
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Controls.Text(TList::tlTable), "orders");
}

TEST_F(TableDestControllerTest, SuggestedTableRefreshAndShowQueries) {
  TDestDatabase& db = OpenSqlite();
  db.Connection().ExecSQL("create table orders (id integer)");
  TTableDestController& controller = Start(db);
  controller.SetSourceOptions(&MakeSource("people.json", R"({"id":1})"));
  // The suggestion comes from people.json; with no table of that name nothing is selected and no
  // change is reported.
  controller.SelectSuggestedTable();  // no table "people": nothing selected, no change
  EXPECT_EQ(Controls.ItemIndex(TList::tlTable), -1);
  EXPECT_EQ(Changes, 0);

  db.Connection().ExecSQL("create table people (id integer)");
  // Refreshing reloads the catalogue, picking up the table created outside the controller.
  Controls.OnRefreshTables();
  EXPECT_EQ(Controls.Items(TList::tlTable), QStringList({"orders", "people"}));
  controller.SelectSuggestedTable();
  EXPECT_EQ(Controls.Text(TList::tlTable), "people");
  EXPECT_EQ(Changes, 1);

  Controls.Choose(TList::tlTable, "orders");
  Controls.OnRefreshTables();  // the selection survives a refresh
  EXPECT_EQ(Controls.Text(TList::tlTable), "orders");
  Controls.OnShowTableData();
  Controls.OnShowTableCount();
  controller.ShowDestData();
  // Table names are quoted in the queries; ShowDestData opens the same query as showing the
  // table's data.
  EXPECT_EQ(Controls.Queries, QStringList({"select * from \"orders\"", "select count(1) from \"orders\"",
                                           "select * from \"orders\""}));
}

TEST_F(TableDestControllerTest, ReopenedSessionWhoseTableWasDroppedSaysSoOnce) {
  TDestDatabase& db = OpenSqlite();
  db.Connection().ExecSQL("create table kept (id integer)");
  Start(db, [](TTableDestOptions& options) {
    options.TableOptions().DestTable = "gone";
    options.TableOptions().LoadType = "Append";
  });
  // The saved table is missing, so nothing is selected and exactly one message names it.
  EXPECT_EQ(Controls.ItemIndex(TList::tlTable), -1);
  EXPECT_EQ(Controls.Messages, QStringList({TTableDestTexts::TableGone("", "gone")}));
  EXPECT_TRUE(Controls.Messages.first().contains("\"gone\" no longer exists"));
  // The step stays usable: another table can be chosen and the step left.
  Controls.Choose(TList::tlTable, "kept");
  // Choosing an existing table makes the step valid again with the Append load type kept.
  EXPECT_TRUE(Controller->Validate());
  Controller->SaveSessionOptions();
  EXPECT_EQ(Options->GetTable(), "kept");
}

TEST_F(TableDestControllerTest, PostgresSchemasSwitchKeepingATableOfTheSameName) {
  REQUIRE_PG_TEST_SERVER();
  TDestDatabase& db = OpenPostgres();
  // Setting Schema makes TearDown drop it; the second schema is dropped by dropOther when the test
  // body ends, before TearDown runs.
  Schema = UniqueName("dest_a");
  const QString other = Schema + "_b";
  db.Connection().ExecSQL("create schema " + Schema);
  db.Connection().ExecSQL("create schema " + other);
  db.Connection().ExecSQL("create table " + Schema + ".orders (id int)");
  db.Connection().ExecSQL("create table " + Schema + ".only_a (id int)");
  db.Connection().ExecSQL("create table " + other + ".orders (id int, code text unique)");
  // Drops the second schema on scope exit, even when an assertion ends the test early.
  struct TDropOther {
    TConnection& Connection;
    QString Name;
    ~TDropOther() { Connection.ExecSQL("drop schema " + Name + " cascade"); }
  } dropOther{db.Connection(), other};

  // The preset sets both copies of the schema, the schema options' and the table options'.
  Start(db, [this](TTableDestOptions& options) {
    options.SchemaOptions().DestSchema = Schema;
    options.TableOptions().Schema = Schema;
    options.TableOptions().DestTable = "orders";
  });
  EXPECT_TRUE(Controls.SchemaVisible);
  EXPECT_TRUE(Controls.Items(TList::tlSchema).contains(other));
  EXPECT_EQ(Controls.Text(TList::tlSchema), Schema);
  EXPECT_EQ(Controls.Items(TList::tlTable), QStringList({"only_a", "orders"}));
  EXPECT_EQ(Controls.Text(TList::tlTable), "orders");

  // Switching schema keeps orders selected because a table of that name exists there; its unique
  // column code comes before id in the key list.
  Controls.Choose(TList::tlSchema, other);
  EXPECT_EQ(Controls.Items(TList::tlTable), QStringList({"orders"}));
  EXPECT_EQ(Controls.Text(TList::tlTable), "orders");
  EXPECT_EQ(Controls.Items(TList::tlUpdateKey), QStringList({"code", "id"}));
  EXPECT_EQ(Controls.Grid, QStringList({"orders"}));
  EXPECT_EQ(Options->GetSchema(), other);

  Controls.Choose(TList::tlTable, "orders");
  Controls.Choose(TList::tlSchema, Schema);
  Controls.Choose(TList::tlTable, "only_a");
  // only_a has no namesake in the other schema, so no table stays selected.
  Controls.Choose(TList::tlSchema, other);  // no only_a there: none selected
  EXPECT_EQ(Controls.ItemIndex(TList::tlTable), -1);
  // Saving writes the new schema to both copies and an empty table name.
  Controller->SaveSessionOptions();
  EXPECT_EQ(Options->SchemaOptions().DestSchema, other);
  EXPECT_EQ(Options->TableOptions().Schema, other);
  EXPECT_EQ(Options->GetTable(), "");
}

// The wizard reaches the step only through its links: the session's source set, a source that
// changed, the destination's data.
TEST_F(TableDestControllerTest, LinksProposeTheSourcesTableOnlyWhileNoneIsChosen) {
  TDestDatabase& db = OpenSqlite();
  db.Connection().ExecSQL("create table people (id integer)");
  db.Connection().ExecSQL("create table orders (id integer)");
  WriteBytes(Folder + "/people.json", R"([{"id":1}])");
  auto json = std::make_unique<TJsonSourceOptions>();
  json->SetSourceFile(Folder + "/people.json");
  json->Prepare();
  // The source set takes ownership of the JSON options.
  T1ItemSourceSetOptions sourceSet("Json", std::move(json));

  TTableDestController& controller = Start(db);
  TControllerLinks& links = controller;
  links.SetSourceSet(&sourceSet);
  // Setting the source set passes its source options on to the table controller.
  EXPECT_EQ(controller.TableController().SourceOptions(), &sourceSet.SourceOptions());
  // With no table chosen, the source's file name proposes people, reported as one change.
  links.RefreshForSource();
  EXPECT_EQ(Controls.Text(TList::tlTable), "people");
  EXPECT_EQ(Changes, 1);

  Controls.Choose(TList::tlTable, "orders");
  const int changes = Changes;
  // A table the user chose is kept, and no change is reported.
  links.RefreshForSource();  // the user's table stays
  EXPECT_EQ(Controls.Text(TList::tlTable), "orders");
  EXPECT_EQ(Changes, changes);
  // Showing the destination's data queries the selected table, orders.
  links.ShowDestData();
  EXPECT_EQ(Controls.Queries.last(), "select * from \"orders\"");
}
