// The "Create Table" dialog's logic over an in-memory view, with the real table creators: the
// proposal made from a JSON file, the grid's rules, the checks of "OK" in their order, and tables
// created on a SQLite file and on the PostgreSQL test server, read back through the catalogue.
// SQL Server cannot run here: its schema list comes from a dictionary that answers GetSchemas
// itself, and its statements are only shown, never run.

#include <gtest/gtest.h>

#include <QMap>
#include <functional>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniSqlExecutor.h"
#include "app/UQuillmarrow.h"
#include "catalogue/UMsSqlDBDictionary.h"
#include "catalogue/UPostgresDBDictionary.h"
#include "catalogue/USqliteDBDictionary.h"
#include "catalogue/USqliteTableCreator.h"
#include "catalogue/UTableCreator.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UCreateTableDlg.h"
#include "destination/UDestTableCreator.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonSourceOptions.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"

namespace {

// The dialog's widgets in memory. User is what the user does while the dialog is shown.
class TMemoryCreateTableView : public TCreateTableView {
 public:
  // Each setter stores what the dialog pushes into the public fields below, and each getter reads
  // them back, so a test sees the dialog's output by reading a field and plays the user by
  // assigning one.
  void SetDataTypeChoices(const QStringList& types) override { DataTypeChoices = types; }
  void SetFieldTypeModeChoices(const QStringList& choices) override { ModeChoices = choices; }
  void SetColumnVisible(TColumnGridColumn column, bool visible) override { ColumnVisible[column] = visible; }
  void SetPageVisible(TCreateTablePage page, bool visible) override { PageVisible[page] = visible; }
  void SetSchemaVisible(bool visible) override { SchemaVisible = visible; }
  // The selected index is kept apart from the list. SchemaText reads it with QStringList::value,
  // so -1 or an index past the end gives an empty text. That is how "no schema chosen" and
  // SQLite's empty list both read as "".
  void SetSchemas(const QStringList& schemas, int selected) override {
    Schemas = schemas;
    SelectedSchema = selected;
  }
  QString SchemaText() const override { return Schemas.value(SelectedSchema); }
  QString TableName() const override { return Table; }
  void SetTableName(const QString& name) override { Table = name; }
  void FocusTableName() override { Focus = "table name"; }
  QString FieldTypeMode() const override { return Mode; }
  void SetFieldTypeMode(const QString& mode) override { Mode = mode; }
  QList<TCreateTableColumn> ColumnRows() const override { return Columns; }
  void SetColumnRows(const QList<TCreateTableColumn>& rows) override { Columns = rows; }
  // The row must already exist, because QList::operator[] does not grow the list.
  void SetColumnRow(int i, const TCreateTableColumn& row) override { Columns[i] = row; }
  int SelectedColumnRow() const override { return SelectedColumn; }
  // Focus is built from the 1-based row and the column's caption. Row 1 of the data type column
  // gives "Columns 2 Data Type", the form the checks of "OK" are compared against.
  void SelectColumnCell(int row, TColumnGridColumn column) override {
    SelectedColumn = row;
    Focus = QString("Columns %1 %2").arg(row + 1).arg(TCreateTableTexts::ColumnCaptions.at(column));
  }
  QList<TCreateTableIndex> IndexRows() const override { return Indexes; }
  void SetIndexRows(const QList<TCreateTableIndex>& rows) override { Indexes = rows; }
  int SelectedIndexRow() const override { return SelectedIndex; }
  void SelectIndexCell(int row, TIndexGridColumn column) override {
    SelectedIndex = row;
    Focus = QString("Indexes %1 %2").arg(row + 1).arg(TCreateTableTexts::IndexCaptions.at(column));
  }
  void ShowPage(TCreateTablePage page) override { Page = page; }
  void SetReadOnly(bool readOnly) override { ReadOnly = readOnly; }
  void ShowSql(const QString& sql) override { Sql = sql; }
  // Clearing Sql marks the form as shown again, so an empty Sql after ViewForm means the
  // statements are no longer on view.
  void ShowForm() override { Sql.clear(); }
  void ShowMessage(const QString& text) override { Messages.append(text); }
  void ShowError(const QString& text) override { Errors.append(text); }
  void ShowSqlMessage(const QString& caption, const QString& message, const QString& sql) override {
    SqlMessages.append(caption + " / " + message + " / " + sql);
  }
  // User runs synchronously while Open is true. If it calls Ok or Cancel and the dialog calls
  // CloseModal, Open is false when ShowModal returns, so Open afterwards tells whether the dialog
  // closed.
  void ShowModal() override {
    Open = true;
    if (User) User();
  }
  void CloseModal() override { Open = false; }

  QStringList Names() const {
    QStringList names;
    for (const TCreateTableColumn& row : Columns) names.append(row.FieldName);
    return names;
  }
  QStringList Types() const {
    QStringList types;
    for (const TCreateTableColumn& row : Columns) types.append(row.DataType);
    return types;
  }

  // What the user does inside ShowModal. Left empty, the modal call returns at once with Open
  // still true.
  std::function<void()> User;
  QStringList DataTypeChoices;
  QStringList ModeChoices;
  QMap<int, bool> ColumnVisible;
  QMap<int, bool> PageVisible;
  bool SchemaVisible = false;
  QStringList Schemas;
  int SelectedSchema = -1;
  QString Table;
  QString Mode;
  QList<TCreateTableColumn> Columns;
  QList<TCreateTableIndex> Indexes;
  int SelectedColumn = -1;
  int SelectedIndex = -1;
  QString Focus;  // the table name or the current cell, as "Columns 2 Data Type"
  // -1 means no page was shown. The OK checks reset it to -1 to tell whether a failing check
  // switched pages.
  int Page = -1;
  bool ReadOnly = false;
  QString Sql;  // the SQL view while it is shown
  QStringList Messages;
  QStringList Errors;
  QStringList SqlMessages;
  bool Open = false;
};

// SQL Server's catalogue answering the schema list without a server. Without a connection the
// dictionary has schemas, as SQL Server's has.
class TSchemaListDictionary : public TMsSqlDBDictionary {
 public:
  // A fixed list stands in for the server's answer, so the dialog gets two schemas without a
  // connection.
  QStringList GetSchemas() override { return {"dbo", "sales"}; }
};

// A kind that offers neither auto-increment columns, defaults nor indexes.
class TPlainTableCreator : public TSqliteTableCreator {
 public:
  // Each of the three answers false. The dialog then hides the auto-increment and default columns
  // and the index page.
  bool SupportsAutoInc() const override { return false; }
  bool SupportsDefaultValue() const override { return false; }
  bool SupportsIndexes() const override { return false; }
};

// A key column is also made not null, since the dialog drops the key when Not Null is unchecked
// (see GridEditing).
TCreateTableColumn Column(const QString& name, const QString& type, bool primaryKey = false) {
  TCreateTableColumn column;
  column.FieldName = name;
  column.DataType = type;
  column.NotNull = primaryKey;
  column.PrimaryKey = primaryKey;
  return column;
}

// Two records with no surrounding brackets, which Source wraps into a JSON array. The ids are
// integers, total mixes 12.5 and 7 and is proposed as a float, and note holds strings.
const QByteArray Orders = R"({"id":1,"total":12.5,"note":"first"},{"id":2,"total":7,"note":"second"})";

class CreateTableDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    Folder = MakeTestFolder("create-table");
  }
  void TearDown() override {
    Sources.clear();
    // Only a test that made a Postgres schema drops it; cascade takes the tables created in it
    // along.
    if (Postgres && !Schema.isEmpty()) Postgres->ExecSQL("drop schema " + Schema + " cascade");
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // Prepared source options over a JSON file holding an array of the records.
  TJsonSourceOptions& Source(const QString& name, const QByteArray& records) {
    WriteBytes(Folder + u'/' + name, "[" + records + "]");
    auto source = std::make_unique<TJsonSourceOptions>();
    source->SetSourceFile(Folder + u'/' + name);
    source->SetDataItem("[]");
    source->Prepare();
    // The returned reference is handed to creators as a pointer. Keeping each options object
    // behind a unique_ptr keeps its address stable while the vector grows, for the whole test.
    Sources.push_back(std::move(source));
    return *Sources.back();
  }

  // A dialog of the kind's creator over View, filled with the columns.
  TCreateTableDlg& Dialog(const QString& kind, const QStringList& columns = {}) {
    // Each call replaces the creator and the dialog but reuses View. The view is set first, then
    // the creator, then the "name=type" lines that fill the grid.
    Creator = TDBObjectFactory::CreateTableCreator(kind);
    Dlg = std::make_unique<TCreateTableDlg>();
    Dlg->SetView(&View);
    Dlg->SetTableCreator(Creator.get());
    Dlg->SetFieldTypes(TNameValueList(columns));
    return *Dlg;
  }

  QString Folder;
  std::vector<std::unique_ptr<TJsonSourceOptions>> Sources;
  std::unique_ptr<TTableCreator> Creator;
  std::unique_ptr<TCreateTableDlg> Dlg;
  TMemoryCreateTableView View;
  std::unique_ptr<TConnection> Postgres;
  QString Schema;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The proposal

TEST_F(CreateTableDlgTest, AJsonFileIsProposedAsATableOfItsColumnsOnSqlServer) {
  TSchemaListDictionary dictionary;
  // No executor is given, so nothing could run. The kind's display name "SQL Server" is read as
  // "MsSql" (checked below).
  TDestTableCreator creator("SQL Server", nullptr, &dictionary);
  creator.SetView(&View);
  creator.SetSourceOptions(&Source("orders.json", Orders));
  creator.SetSchema("sales");  // the step's schema does not choose the list's item
  TMemoryLogAppender log;
  TLog::GetLogger().AddAppender(&log);
  TMemoryCreateTableView shown;
  // A copy of the view is taken while the dialog is open, then the user cancels, so Execute
  // returns false and the copy holds what was shown.
  View.User = [&] {
    shown = View;
    creator.Dialog().Cancel();
  };

  EXPECT_FALSE(creator.Execute());
  TLog::GetLogger().RemoveAppender(&log);
  EXPECT_FALSE(View.Open);
  EXPECT_EQ(creator.Kind(), "MsSql");
  EXPECT_EQ(creator.Helper().Schema, "sales");
  EXPECT_EQ(creator.Helper().TableName, "orders");
  EXPECT_EQ(creator.GetTableName(), "orders");

  EXPECT_TRUE(shown.SchemaVisible);
  EXPECT_EQ(shown.Schemas, QStringList({"dbo", "sales"}));
  // The dialog's list selects "dbo" while the helper keeps the step's "sales".
  EXPECT_EQ(shown.SchemaText(), "dbo");
  EXPECT_EQ(shown.Table, "orders");
  EXPECT_EQ(shown.Columns,
            QList<TCreateTableColumn>({Column("id", "int"), Column("total", "float"), Column("note", "varchar(255)")}));
  EXPECT_TRUE(shown.Indexes.isEmpty());
  EXPECT_EQ(shown.Mode, "Auto Detect");
  EXPECT_EQ(shown.Page, ctpColumns);
  EXPECT_EQ(shown.Sql, "");
  EXPECT_EQ(shown.DataTypeChoices, creator.TableCreator().FieldTypeList());
  // The type list is the creator's own FieldTypeList, which has 29 entries for SQL Server.
  EXPECT_EQ(shown.DataTypeChoices.size(), 29);
  EXPECT_EQ(shown.ModeChoices, QStringList({"Auto Detect", "nvarchar(255)", "[n]text, [n]varchar(max)"}));
  for (TColumnGridColumn column : {cgcAutoInc, cgcDefault, cgcNotNull}) EXPECT_TRUE(shown.ColumnVisible.value(column));
  EXPECT_TRUE(shown.PageVisible.value(ctpIndexes));

  QStringList debug;
  // Log lines are tab-separated. section(u'\t', 2) keeps the third field to the end, the message
  // itself, taken only from debug lines.
  for (const QString& line : log.Lines)
    if (line.contains("\t[debug]\t")) debug.append(line.section(u'\t', 2));
  // Source field types are logged first, then the destination types proposed for the same names,
  // each list joined by "\r\n\t".
  EXPECT_EQ(debug, QStringList({"Source DB Type: Query", "id=ftInteger\r\n\ttotal=ftFloat\r\n\tnote=ftString",
                                "Dest DB Type: MsSql", "id=int\r\n\ttotal=float\r\n\tnote=varchar(255)"}));
}

TEST_F(CreateTableDlgTest, TheSchemaListProposesTheBrowsersSchemaThenTheDefault) {
  TSchemaListDictionary msSql;
  const struct {
    const char* Current;
    const char* Selected;
  } cases[] = {{"", "dbo"}, {"sales", "sales"}, {"gone", ""}};
  TCreateTableDlg& dialog = Dialog("MsSql");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Current);
    msSql.CurrentSchema = c.Current;
    // The list is filled again on each SetDictionary, so a changed CurrentSchema shows only after
    // this call.
    dialog.SetDictionary(&msSql);
    EXPECT_TRUE(View.SchemaVisible);
    EXPECT_EQ(View.Schemas, QStringList({"dbo", "sales"}));
    EXPECT_EQ(View.SchemaText(), c.Selected);
  }
  // SQLite has no schemas: the list is hidden and empty, so the table is named without one.
  const auto connection = ConnectSqliteFile(Folder + "/schemas.db");
  TSqliteDBDictionary sqlite;
  sqlite.SetConnection(connection.get());
  dialog.SetDictionary(&sqlite);
  EXPECT_FALSE(View.SchemaVisible);
  EXPECT_TRUE(View.Schemas.isEmpty());
  EXPECT_EQ(View.SchemaText(), "");
}

TEST_F(CreateTableDlgTest, NamesAreCleanedAndThoseThatThenClashAreNumbered) {
  const QString c130 = QString(130, 'c');
  const QString c124 = QString(124, 'c');
  // "A B" has an empty type and gets the default. The two long names share their first 128
  // characters once cut.
  Dialog("MsSql", {"a.b=int", "a_b=float", "A B=", "my col(1)=bit", c130 + "=int", c130 + "x=int", c130 + "y=int"});
  // Clashes are found ignoring case and numbered with _001, again on the numbered name. "A B"
  // becomes "A_B", clashes with "a_b", then with "a_b_001", and ends as "A_B_001_001". A numbered
  // long name is cut to 124 characters, so with the suffix it stays at 128.
  EXPECT_EQ(View.Names(),
            QStringList({"a_b", "a_b_001", "A_B_001_001", "my_col1", QString(128, 'c'), c124 + "_001", c124 + "_002"}));
  EXPECT_EQ(View.Types(), QStringList({"int", "float", "nvarchar(255)", "bit", "int", "int", "int"}));

  // Without field types the command names the columns itself, every one with the default type.
  TSchemaListDictionary dictionary;
  TDestTableCreator creator("MsSql", nullptr, &dictionary);
  TMemoryCreateTableView view;
  // Cancelling makes ShowForFieldTypes return false, yet the columns the command built can still
  // be read.
  view.User = [&] { creator.Dialog().Cancel(); };
  creator.SetView(&view);
  creator.Helper().TableName = "my data (2019).json";
  creator.Helper().FieldNames = {"", "x", "x", "X", "x_2"};
  EXPECT_FALSE(creator.Command().ShowForFieldTypes());
  // This path numbers differently, from _2 upward, ignoring case. The empty name becomes Field_0
  // and the second "x" becomes x_2. "X" clashes with x and then x_2, so it becomes X_3. "x_2", now
  // taken, becomes x_2_2.
  EXPECT_EQ(creator.Command().Columns().Lines(),
            QStringList({"Field_0=nvarchar(255)", "x=nvarchar(255)", "x_2=nvarchar(255)", "X_3=nvarchar(255)",
                         "x_2_2=nvarchar(255)"}));
  // Here the file's extension stays, its dot becoming an underscore, and the parentheses are
  // dropped.
  EXPECT_EQ(view.Table, "my_data_2019_json");
  EXPECT_EQ(view.Names(), QStringList({"Field_0", "x", "x_2", "X_3", "x_2_2"}));
}

// ---------------------------------------------------------------------------------------------
// Editing

TEST_F(CreateTableDlgTest, TheTypeModeSetsEveryRowAndAutoDetectRestoresTheProposal) {
  TCreateTableDlg& dialog = Dialog("MsSql", {"id=int", "total=float", "note=varchar(255)"});
  View.Mode = "nvarchar(255)";
  // A mode other than Auto Detect puts its text into every row's type.
  dialog.FieldTypeModeChanged();
  EXPECT_EQ(View.Types(), QStringList({"nvarchar(255)", "nvarchar(255)", "nvarchar(255)"}));
  View.Mode = "Auto Detect";
  // Auto Detect looks up each row's proposed type by field name.
  dialog.FieldTypeModeChanged();
  EXPECT_EQ(View.Types(), QStringList({"int", "float", "varchar(255)"}));

  // The description of the large-object types goes in as it is; a renamed row has no proposal.
  View.Columns[2].FieldName = "remark";
  // The third choice is a description rather than a type, and it is written into the rows word for
  // word.
  View.Mode = View.ModeChoices.at(2);
  dialog.FieldTypeModeChanged();
  EXPECT_EQ(View.Types(), QStringList(3, "[n]text, [n]varchar(max)"));
  View.Mode = "Auto Detect";
  dialog.FieldTypeModeChanged();
  // "remark" was never proposed, so Auto Detect leaves its type empty.
  EXPECT_EQ(View.Types(), QStringList({"int", "float", ""}));
}

TEST_F(CreateTableDlgTest, GridEditing) {
  TCreateTableDlg& dialog = Dialog("MsSql", {"id=int", "code=varchar(255)"});
  // Unchecking "Not Null" takes the key and the auto-increment with it; checking it does not.
  View.Columns[0] = {"id", "int", "", true, true, true};
  View.Columns[1] = {"code", "varchar(255)", "", false, true, true};
  View.Columns[1].NotNull = true;
  // Checking Not Null on a row leaves its key and auto-increment as they are.
  dialog.NotNullChanged(1);
  EXPECT_EQ(View.Columns[1], TCreateTableColumn({"code", "varchar(255)", "", true, true, true}));
  View.Columns[0].NotNull = false;
  // Unchecking Not Null clears all three flags of the row.
  dialog.NotNullChanged(0);
  EXPECT_EQ(View.Columns[0], TCreateTableColumn({"id", "int", "", false, false, false}));

  // Insert after the selected row, at the top without one; the new row becomes current.
  View.SelectedColumn = 0;
  dialog.InsertColumn();
  EXPECT_EQ(View.Names(), QStringList({"id", "", "code"}));
  EXPECT_EQ(View.Focus, "Columns 2 Field Name");
  View.SelectedColumn = -1;
  dialog.InsertColumn();
  EXPECT_EQ(View.Names(), QStringList({"", "id", "", "code"}));
  EXPECT_EQ(View.Columns[0], TCreateTableColumn());
  // InsertColumn made the new top row current, so this deletes it.
  dialog.DeleteColumn();  // the new top row is selected
  View.SelectedColumn = 1;
  dialog.DeleteColumn();
  EXPECT_EQ(View.Names(), QStringList({"id", "code"}));
  View.SelectedColumn = -1;
  // With no row selected nothing is deleted and the user gets the message checked at the end.
  dialog.DeleteColumn();
  EXPECT_EQ(View.Names(), QStringList({"id", "code"}));

  // With no index selected the new row goes to the top with "NON_UNIQUE" as its type.
  dialog.InsertIndex();
  View.Indexes[0].IndexName = "ix_code";
  dialog.InsertIndex();  // after the current one
  EXPECT_EQ(View.Indexes, QList<TCreateTableIndex>({{"ix_code", "", "NON_UNIQUE"}, {"", "", "NON_UNIQUE"}}));
  View.SelectedIndex = -1;
  // With no index selected a message is shown and the grid is unchanged.
  dialog.DeleteIndex();
  View.SelectedIndex = 0;
  dialog.DeleteIndex();
  EXPECT_EQ(View.Indexes, QList<TCreateTableIndex>({{"", "", "NON_UNIQUE"}}));
  EXPECT_EQ(View.Messages, QStringList({"Please select the COLUMN you want to delete.",
                                        "Please select the INDEX you want to delete."}));
}

TEST_F(CreateTableDlgTest, TheCreatorDecidesWhatTheDialogOffersAndReadOnlyChecksNothing) {
  TPlainTableCreator creator;
  TCreateTableDlg dialog;
  // The dialog is set up only once both the creator and the view are present, so either order
  // works.
  dialog.SetTableCreator(&creator);  // before the view: prepared once both are there
  dialog.SetView(&View);
  // The fallback of value() is the opposite of the expected answer, so each check proves the flag
  // was set, not merely absent.
  EXPECT_FALSE(View.ColumnVisible.value(cgcAutoInc, true));
  EXPECT_FALSE(View.ColumnVisible.value(cgcDefault, true));
  EXPECT_TRUE(View.ColumnVisible.value(cgcNotNull, false));
  EXPECT_FALSE(View.PageVisible.value(ctpIndexes, true));
  // The plain creator is a SQLite one, whose modes are Auto Detect and "text".
  EXPECT_EQ(View.ModeChoices, QStringList({"Auto Detect", "text"}));
  EXPECT_EQ(View.DataTypeChoices, creator.FieldTypeList());

  dialog.SetReadOnly(true);
  EXPECT_TRUE(View.ReadOnly);
  // In read-only mode Ok closes the dialog without checking, and ShowModal then returns false.
  View.User = [&] { dialog.Ok(); };  // no table name, no columns: nothing is checked or made
  EXPECT_FALSE(dialog.ShowModal());
  EXPECT_FALSE(View.Open);
  EXPECT_TRUE(View.Messages.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The checks of "OK"

TEST_F(CreateTableDlgTest, OkChecksInOrderAndPointsAtTheFault) {
  using TRows = QList<TCreateTableColumn>;
  using TIndexes = QList<TCreateTableIndex>;
  const TRows idAndNote = {Column("id", "int", true), Column("note", "varchar(MAX)")};
  const struct {
    const char* Name;
    QString Table;
    TRows Columns;
    TIndexes Indexes;
    // The checks run in a fixed order: the table name, then each column row with all its checks,
    // then each index row. The first failure is the one message shown.
    QString Message;  // empty: the grid passes
    QString Focus;
    int Page;  // -1: not changed
  } cases[] = {
      // clang-format off
      {"no table name", "", idAndNote, {}, "Please input Table Name", "table name", -1},
      {"blank table name", "  ", {}, {}, "Please input Table Name", "table name", -1},
      {"table name with a dot", "order.items", {}, {}, "Table Name can not contain char \" .  \".", "table name", -1},
      {"long table name", QString(256, 't'), {}, {}, "Table Name length can not > 255.", "table name", -1},
      {"no columns", " orders ", {}, {{"", "", "UNIQUE"}}, "No Field, Please add", "", ctpColumns},
      {"no field name", "t", {Column("id", "int"), Column(" ", "int")}, {}, "Please input Field Name, Row: 2",
       "Columns 2 Field Name", ctpColumns},
      {"bad field name", "t", {Column("a-b", "int")}, {}, "Field Name can not contain char \" -  \". Row: 1",
       "Columns 1 Field Name", ctpColumns},
      {"long field name", "t", {Column(QString(129, 'f'), "int")}, {}, "Field Name length can not > 128. Row: 1",
       "Columns 1 Field Name", ctpColumns},
      {"no data type", "t", {Column("id", " ")}, {}, "Please select Data Type, Row: 1", "Columns 1 Data Type",
       ctpColumns},
      {"large object as key", "t", {Column("id", "int"), Column("note", "varchar(MAX)", true)}, {},
       "can not set primary key to data type varchar(MAX)", "Columns 2 Primary Key", ctpColumns},
      {"key type case ignored", "t", {Column("body", " Text ", true)}, {},
       "can not set primary key to data type Text", "Columns 1 Primary Key", ctpColumns},
      {"duplicate column", "t", {Column("id", "int"), Column("ID", "int"), Column(" id", "int")}, {},
       "Duplicate column name \"id\" at row 1 and row 3", "Columns 3 Field Name", ctpColumns},
      // Row by row: every check of a row before the next row.
      {"type before a later duplicate", "t", {Column("id", "int"), Column("x", ""), Column("id", "int")}, {},
       "Please select Data Type, Row: 2", "Columns 2 Data Type", ctpColumns},
      {"duplicate before a later type", "t", {Column("id", "int"), Column("id", "int"), Column("x", "")}, {},
       "Duplicate column name \"id\" at row 1 and row 2", "Columns 2 Field Name", ctpColumns},
      {"columns before indexes", "t", {Column("id", "")}, {{"", "", "UNIQUE"}}, "Please select Data Type, Row: 1",
       "Columns 1 Data Type", ctpColumns},
      {"no index name", "t", idAndNote, {{"ix", "id", "UNIQUE"}, {" ", "note", "UNIQUE"}},
       "Please input Index Name, Row: 2", "Indexes 2 Index Name", ctpIndexes},
      {"bad index name", "t", idAndNote, {{"ix.a", "id", "UNIQUE"}}, "Index Name can not contain char \" .  \". Row: 1",
       "Indexes 1 Index Name", ctpIndexes},
      {"no index columns", "t", idAndNote, {{"ix", " ", "UNIQUE"}}, "Please input Columns, Row: 1",
       "Indexes 1 Columns", ctpIndexes},
      {"duplicate index", "t", idAndNote, {{"ix", "id", "UNIQUE"}, {"IX", "id", "UNIQUE"}, {"ix ", "note", ""}},
       "Duplicate index name \"ix\" at row 1 and row 3", "Indexes 3 Index Name", ctpIndexes},
      {"valid", " t ", idAndNote, {{"ix", "note", ""}}, "", "", -1},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh view and dialog for each case, so no message or focus carries over.
    View = TMemoryCreateTableView();
    TCreateTableDlg& dialog = Dialog("MsSql");
    View.Table = c.Table;
    View.Columns = c.Columns;
    View.Indexes = c.Indexes;
    // Reset so that a check not switching pages leaves -1.
    View.Page = -1;
    if (c.Message.isEmpty()) {
      EXPECT_TRUE(dialog.Validate());
      EXPECT_TRUE(View.Messages.isEmpty());
      continue;
    }
    // Open is set by hand. A failing check never calls CloseModal, so it stays true.
    View.Open = true;
    dialog.Ok();  // fails its checks before anything runs: there is no executor
    EXPECT_TRUE(View.Open);
    EXPECT_EQ(View.Messages, QStringList({c.Message}));
    EXPECT_EQ(View.Focus, c.Focus);
    EXPECT_EQ(View.Page, c.Page);
  }
  // A key of a large-object type: the box is unchecked, the rest of the row stays.
  View = TMemoryCreateTableView();
  TCreateTableDlg& dialog = Dialog("MsSql");
  View.Table = "t";
  View.Columns = {Column("id", "int"), Column("note", "varchar(MAX)", true)};
  // This failing check also unchecks the key of the varchar(MAX) row and leaves Not Null set, so
  // the next Validate passes.
  EXPECT_FALSE(dialog.Validate());
  TCreateTableColumn unchecked = Column("note", "varchar(MAX)");
  unchecked.NotNull = true;
  EXPECT_EQ(View.Columns[1], unchecked);
  EXPECT_TRUE(dialog.Validate());
}

// ---------------------------------------------------------------------------------------------
// Statements

TEST_F(CreateTableDlgTest, ViewSqlShowsTheGridsStatementsAndViewFormReturns) {
  TSchemaListDictionary dictionary;
  TCreateTableDlg& dialog = Dialog("MsSql", {"id=int", "total=float", "note=varchar(255)"});
  dialog.SetDictionary(&dictionary);
  dialog.SetTableName("orders");
  // The default's blanks are trimmed and it is quoted in the statement.
  View.Columns[2].DefaultValue = " none ";
  // The index name loses its blank ("ixtotal"), and a unique index over a single column makes that
  // column not null.
  View.Indexes = {{"ix total", "total", "UNIQUE"}};
  dialog.ViewSql();
  // Without a key the last column line ends without a comma; a unique index over one column
  // makes it not null.
  EXPECT_EQ(View.Sql,
            "create table [dbo].[orders] (\r\n"
            "[id] int,\r\n"
            "[total] float not null ,\r\n"
            "[note] varchar(255) DEFAULT 'none' \r\n"
            ")\r\n"
            "create unique index ixtotal on [dbo].[orders] ([total])\r\n");
  dialog.ViewForm();
  EXPECT_EQ(View.Sql, "");

  // With a key and auto-increment, id gets IDENTITY and a named primary key constraint follows the
  // columns.
  View.Columns[0].NotNull = View.Columns[0].PrimaryKey = View.Columns[0].AutoInc = true;
  dialog.ViewSql();
  EXPECT_TRUE(View.Sql.startsWith("create table [dbo].[orders] (\r\n[id] int not null  IDENTITY,\r\n"));
  EXPECT_TRUE(View.Sql.contains(",\r\nCONSTRAINT pk_orders PRIMARY KEY([id])\r\n)\r\n"));
  EXPECT_TRUE(View.Errors.isEmpty());
}

TEST_F(CreateTableDlgTest, OkCreatesTheTableOnSqliteAndAFailingStatementKeepsTheDialogOpen) {
  const auto connection = ConnectSqliteFile(Folder + "/dest.db");
  TSqliteDBDictionary dictionary;
  dictionary.SetConnection(connection.get());
  TUniSqlExecutor executor;
  executor.SetConnection(connection.get());
  TDestTableCreator creator("Sqlite", &executor, &dictionary);
  creator.SetView(&View);
  creator.SetSourceOptions(&Source("orders.json", Orders));

  QString shownSql;
  View.User = [&] {
    creator.Dialog().ViewSql();  // shows, runs nothing
    shownSql = View.Sql;
    EXPECT_TRUE(dictionary.GetTables("").isEmpty());
    creator.Dialog().ViewForm();
    // A statement that cannot be built is an error to show, not a statement.
    View.Columns[1].AutoInc = true;
    creator.Dialog().ViewSql();
    EXPECT_EQ(View.Sql, "");
    EXPECT_EQ(View.Errors.size(), 1);
    View.Errors.clear();
    View.Columns[1].AutoInc = false;
    View.Columns[0].NotNull = View.Columns[0].PrimaryKey = View.Columns[0].AutoInc = true;
    View.Columns[2].DefaultValue = "none";
    View.Indexes = {{"ix_note", "note", "UNIQUE"}};
    // Ok runs the statements through the executor and closes the dialog. Execute then returns
    // true.
    creator.Dialog().Ok();
  };
  EXPECT_TRUE(creator.Execute());
  EXPECT_FALSE(View.Open);
  EXPECT_EQ(creator.GetTableName(), "orders");
  EXPECT_EQ(shownSql, "create table \"orders\" (\r\n\"id\" INTEGER,\r\n\"total\" REAL,\r\n\"note\" TEXT\r\n)\r\n");
  const QString sql = creator.TableCreator().GetSql();
  // The statement shows the same single-column unique rule as SQL Server (note is made not null),
  // and the index name is given the table name as a suffix.
  EXPECT_EQ(sql,
            "create table \"orders\" (\r\n"
            "\"id\" INTEGER not null  primary key autoincrement,\r\n"
            "\"total\" REAL,\r\n"
            "\"note\" TEXT default 'none' not null \r\n"
            ")\r\n"
            "create unique index \"ix_note_orders\" on \"orders\" (`note`)\r\n");
  // Success is reported exactly once, with the statements that ran.
  EXPECT_EQ(View.SqlMessages, QStringList({"Sql Message / Table created. / " + sql}));
  EXPECT_TRUE(View.Errors.isEmpty());
  const auto info = dictionary.GetTableInfo("", "orders");
  EXPECT_EQ(info->FieldTypes.Lines(), QStringList({"id=integer", "total=real", "note=text"}));
  EXPECT_EQ(info->PrimaryKeys.Lines(), QStringList({"id=-1"}));
  EXPECT_EQ(info->AutoIncs.Lines(), QStringList({"id=-1"}));
  EXPECT_EQ(info->IndexColumns.Lines(), QStringList({"ix_note_orders=note"}));
  EXPECT_EQ(info->IndexTypes.Lines(), QStringList({"ix_note_orders=UNIQUE"}));

  // The same proposal again: the table exists, the user sees why and cancels.
  View.SqlMessages.clear();
  bool openAfterError = false;
  // The table now exists, so Ok shows the server's error and keeps the dialog open until Cancel.
  View.User = [&] {
    creator.Dialog().Ok();
    openAfterError = View.Open;
    creator.Dialog().Cancel();
  };
  EXPECT_FALSE(creator.Execute());
  EXPECT_TRUE(openAfterError);
  ASSERT_EQ(View.Errors.size(), 1);
  EXPECT_TRUE(View.Errors[0].contains("already exists")) << View.Errors[0].toStdString();
  EXPECT_TRUE(View.SqlMessages.isEmpty());
}

TEST_F(CreateTableDlgTest, OkCreatesTheTableInTheChosenSchemaOnPostgres) {
  REQUIRE_PG_TEST_SERVER();
  Postgres = ConnectPgTestServer();
  Schema = UniqueName("create_dlg");
  Postgres->ExecSQL("create schema " + Schema);
  TPostgresDBDictionary dictionary;
  dictionary.SetConnection(Postgres.get());
  // The dictionary's current schema is the one the dialog's list selects.
  dictionary.CurrentSchema = Schema;
  TUniSqlExecutor executor;
  executor.SetConnection(Postgres.get());
  TDestTableCreator creator("PostgreSQL", &executor, &dictionary);
  creator.SetView(&View);
  // The file name "Order Lines.json" is proposed as "Order_Lines": the extension is dropped here,
  // unlike the Command path above.
  creator.SetSourceOptions(&Source("Order Lines.json", Orders));

  QString tableAfterError;
  View.User = [&] {
    EXPECT_TRUE(View.SchemaVisible);
    EXPECT_TRUE(View.Schemas.contains("public"));
    EXPECT_EQ(View.SchemaText(), Schema);
    EXPECT_EQ(View.Types(), QStringList({"integer", "double precision", "varchar(255)"}));
    View.Columns[0].NotNull = View.Columns[0].PrimaryKey = true;
    View.Columns[1].DataType = "no_such_type";
    // The unknown type makes the statement fail. Checked below, no table remains and the dialog
    // stays open for a second try.
    creator.Dialog().Ok();
    tableAfterError = dictionary.GetTables(Schema).join(",");
    EXPECT_TRUE(View.Open);
    View.Columns[1].DataType = "numeric(18, 2)";
    creator.Dialog().Ok();
  };
  EXPECT_TRUE(creator.Execute());
  EXPECT_EQ(tableAfterError, "");
  ASSERT_EQ(View.Errors.size(), 1);
  EXPECT_TRUE(View.Errors[0].contains("no_such_type")) << View.Errors[0].toStdString();
  EXPECT_EQ(creator.GetTableName(), "Order_Lines");
  EXPECT_EQ(View.SqlMessages.size(), 1);
  const auto info = dictionary.GetTableInfo(Schema, "Order_Lines");
  // The catalogue reports the type without the blank after the comma.
  EXPECT_EQ(info->FieldTypes.Lines(), QStringList({"id=integer", "total=numeric(18,2)", "note=varchar(255)"}));
  EXPECT_EQ(info->PrimaryKeys.Lines(), QStringList({"id=-1"}));
}
