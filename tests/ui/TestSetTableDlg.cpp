// The "Target" step on the real widgets, headless, against a real SQLite file: the page made by
// name as the wizard makes it, its packages attached, the controllers of the destination and of
// the column map over them. A table is chosen by keyboard, columns are mapped and left out, the
// preview shows the sample and the value as the load writes it, a table is created through the
// "Create Table" dialog, and a reopened session whose table was dropped says so once. Screenshots
// of the page and the dialog go to <build>/screenshots.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "TestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UTableDestController.h"
#include "destination/UTableDestOptions.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonSourceOptions.h"
#include "mapping/UTableFieldMapController.h"
#include "model/UDestTableOptions.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"
#include "ui/UCreateTableForm.h"
#include "ui/UFieldMapUIPackage.h"
#include "ui/UMessageBoxes.h"
#include "ui/USetTableDlg.h"
#include "ui/UTableDestUIPackage.h"
#include "ui/UWindowClasses.h"

namespace {

void Screenshot(QWidget* widget, const QString& name) {
  // The executable is built in <build>/src.
  const QString folder = QDir::cleanPath(QFileInfo(QStringLiteral(QUILLMARROW_EXE)).absolutePath() + "/../screenshots");
  QDir().mkpath(folder);
  QApplication::processEvents();
  EXPECT_TRUE(widget->grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

const QByteArray Orders =
    R"({"id":1,"customer":{"name":"Ann"},"created":"2024-03-05 14:30:00","total":"12.5","note":"first order"},)"
    R"({"id":2,"customer":{"name":"Bo"},"created":"2024-03-06 09:00:00","total":"7","note":"second"})";

class SetTableDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    RegisterWindowClasses();
    Folder = MakeTestFolder("set-table");
    Factory = std::make_unique<TDBObjectFactory>("Sqlite");
    Factory->GetConnection()->SetDatabase(Folder + "/dest.db");
    Factory->GetConnection()->Connect();
    Convert.SetConnection(Factory->GetConnection());
    TMessageBoxes::SetHandler([this](TMessageKind, const QString&, const QString& text, const QString&) {
      Messages.append(text);
      return true;
    });
  }
  void TearDown() override {
    TMessageBoxes::SetHandler({});
    FieldMap.reset();
    Controller.reset();
    Page.reset();
    DestPackage.reset();
    MapPackage.reset();
    Dest.reset();
    Source.reset();
    Factory.reset();
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  void Sql(const QString& statement) { Factory->GetConnection()->ExecSQL(statement); }

  // The page and its logic as the wizard puts them together; the destination's changes refresh
  // the column map, as the wizard's view configuration does.
  void Open(const QString& table = QString()) {
    WriteBytes(Folder + "/orders.json", "[" + Orders + "]");
    Source = std::make_unique<TJsonSourceOptions>();
    Source->SetSourceFile(Folder + "/orders.json");
    Source->Sublevel = 2;
    Source->Prepare();
    Dest = std::make_unique<TTableDestOptions>(Factory.get(), &Convert);
    Dest->TableOptions().DestTable = table;

    Page.reset(dynamic_cast<TSetTableDlg*>(TRttiUtil::CreateComponent("USetTableDlg.TSetTableDlg", nullptr).release()));
    ASSERT_TRUE(Page);
    Page->SetStep("Target", "Set Target");
    DestPackage.reset(TRttiUtil::CreateObjectAs<TTableDestUIPackage>("UTableDestUIPackage.TTableDestUIPackage").release());
    MapPackage.reset(TRttiUtil::CreateObjectAs<TFieldMapUIPackage>("UFieldMapUIPackage.TFieldMapUIPackage").release());
    DestPackage->Attach(Page.get());
    MapPackage->Attach(Page.get());

    Controller.reset(TRttiUtil::CreateObjectAs<TTableDestController>("UTableDestController.TTableDestController").release());
    Controller->SetModel(Dest.get());
    Controller->Init(DestPackage.get());
    Controller->SetSourceOptions(Source.get());
    FieldMap = std::make_unique<TTableFieldMapController>();
    FieldMap->SetSourceOptions(Source.get());
    FieldMap->SetDestOptions(Dest.get());
    FieldMap->SetView(MapPackage.get());
    // Only another table renews the map; a load type or key change keeps the user's choices.
    Controller->OnChange = [this] {
      if (Dest->GetTable() == MappedTable) return;
      MappedTable = Dest->GetTable();
      FieldMap->RefreshForTable();
    };
    // A reopened session is loaded into the step; a new one keeps the step's first choices.
    if (!table.isEmpty()) {
      Dest->TableOptions().LoadType = "Append";
      Controller->LoadSessionOptions();
    }
    FieldMap->RefreshForSource();

    Page->resize(980, 560);
    Page->show();
    QApplication::processEvents();
  }

  template <class T>
  T* Control(const char* name) const {
    T* control = Page->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QTableWidget* Grid() const { return Control<QTableWidget>("grdFieldMap"); }
  QString Cell(int row, int column) const { return Grid()->item(row, column)->text(); }
  QComboBox* FieldBox(int row) const {
    return qobject_cast<QComboBox*>(Grid()->cellWidget(row, TSetTableDlg::mcTableField));
  }
  // Picks the item with the keyboard as a user would: focus, then arrows until it is current.
  void ChooseByKeyboard(QComboBox* box, const QString& text) {
    box->setFocus();
    const int target = box->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    if (box->currentIndex() < 0) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() < target) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > target) QTest::keyClick(box, Qt::Key_Up);
    MapPackage->RefreshPreview();
  }

  QString Folder;
  std::unique_ptr<TDBObjectFactory> Factory;
  TDBConvertObjectFactory Convert;
  std::unique_ptr<TJsonSourceOptions> Source;
  std::unique_ptr<TTableDestOptions> Dest;
  std::unique_ptr<TTableDestUIPackage> DestPackage;
  std::unique_ptr<TFieldMapUIPackage> MapPackage;
  std::unique_ptr<TSetTableDlg> Page;
  std::unique_ptr<TTableDestController> Controller;
  std::unique_ptr<TTableFieldMapController> FieldMap;
  QStringList Messages;
  QString MappedTable;
};

}  // namespace

TEST_F(SetTableDlgTest, ChooseATableMapColumnsAndSeeTheValuesAsTheyWillBeWritten) {
  Sql("create table orders (id integer, customer_name text, created datetime, total real, remark text, extra text)");
  Sql("create table people (name text)");
  Open();

  auto* schema = Control<QComboBox>("cbbDestSchema");
  auto* table = Control<QComboBox>("cbbDestTable");
  EXPECT_TRUE(schema->isHidden());  // SQLite has no schemas
  EXPECT_EQ(Control<QComboBox>("cbbLoadType")->currentText(), "Append");
  EXPECT_TRUE(Control<QComboBox>("cbbUpdateKey")->isHidden());
  EXPECT_EQ(Control<QToolButton>("btnNewTable")->toolTip(), "Create New Table");
  EXPECT_EQ(Control<QToolButton>("btnRefreshTables")->toolTip(), "Refresh Tables");
  // Before a table is chosen every column would go into a new table.
  MapPackage->RefreshPreview();
  ASSERT_EQ(Grid()->rowCount(), 5);
  EXPECT_EQ(Cell(0, TSetTableDlg::mcStatus), "New column");
  Screenshot(Page.get(), "target-no-table");

  ChooseByKeyboard(table, "orders");
  EXPECT_EQ(Dest->GetTable(), "orders");
  const QStringList files = {"id", "customer.name", "created", "total", "note"};
  const QStringList fields = {"id", "customer_name", "created", "total", ""};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Cell(i, TSetTableDlg::mcFileColumn), files.at(i));
    EXPECT_EQ(MapPackage->Row(i).TableField, fields.at(i));
  }
  EXPECT_EQ(Cell(1, TSetTableDlg::mcSample), "Ann");
  EXPECT_EQ(Cell(1, TSetTableDlg::mcWritten), "Ann");
  EXPECT_EQ(Cell(3, TSetTableDlg::mcSample), "12.5");
  EXPECT_EQ(Cell(3, TSetTableDlg::mcWritten), "12.5");
  EXPECT_EQ(Cell(2, TSetTableDlg::mcSample), "2024-03-05 14:30:00");
  EXPECT_TRUE(Cell(2, TSetTableDlg::mcWritten).startsWith("2024-03-05")) << Cell(2, TSetTableDlg::mcWritten).toStdString();
  EXPECT_EQ(Cell(0, TSetTableDlg::mcStatus), "Mapped");
  EXPECT_EQ(Cell(4, TSetTableDlg::mcStatus), "Not mapped");

  // The step cannot be left with an unmapped included column.
  EXPECT_FALSE(FieldMap->Validate());
  EXPECT_EQ(Messages, QStringList({"please config field #5"}));

  // note goes into remark, chosen by keyboard; total is left out with the space bar.
  ChooseByKeyboard(FieldBox(4), "remark");
  EXPECT_EQ(MapPackage->Row(4).TableField, "remark");
  EXPECT_EQ(Cell(4, TSetTableDlg::mcWritten), "first order");
  Grid()->setFocus();
  Grid()->setCurrentCell(3, TSetTableDlg::mcInclude);
  QTest::keyClick(Grid(), Qt::Key_Space);
  MapPackage->RefreshPreview();
  EXPECT_FALSE(MapPackage->Row(3).Include);
  EXPECT_EQ(Cell(3, TSetTableDlg::mcStatus), "Skipped");
  EXPECT_EQ(Cell(3, TSetTableDlg::mcWritten), "");

  // A value the load would refuse shows why before anything runs.
  ChooseByKeyboard(FieldBox(1), "id");
  EXPECT_TRUE(Cell(1, TSetTableDlg::mcWritten).startsWith("Refused: ")) << Cell(1, TSetTableDlg::mcWritten).toStdString();
  ChooseByKeyboard(FieldBox(1), "customer_name");

  ChooseByKeyboard(Control<QComboBox>("cbbLoadType"), "Upsert");
  EXPECT_FALSE(Control<QComboBox>("cbbUpdateKey")->isHidden());
  EXPECT_FALSE(Controller->Validate());
  EXPECT_EQ(Messages.last(), "select update key");
  ChooseByKeyboard(Control<QComboBox>("cbbUpdateKey"), "id");
  Messages.clear();
  EXPECT_TRUE(Controller->Validate());
  EXPECT_TRUE(FieldMap->Validate());
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
  Screenshot(Page.get(), "target-mapped");

  Controller->SaveSessionOptions();
  FieldMap->SaveMap();
  EXPECT_EQ(Dest->FieldNames, QStringList({"id", "customer_name", "created", "remark"}));
  EXPECT_EQ(Source->SelectedIndexes, QList<int>({0, 1, 2, 4}));
  EXPECT_EQ(Dest->GetLoadType(), "Upsert");
  EXPECT_EQ(Dest->GetUpdateKey(), "id");
}

TEST_F(SetTableDlgTest, CreateTableDialogMakesTheTableAndTheStepSelectsIt) {
  Sql("create table other (a text)");
  Open();
  TCreateTableForm* form = DestPackage->CreateTableForm();
  ASSERT_NE(form, nullptr);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    shown = form->isVisible();
    auto* name = form->findChild<QLineEdit*>("edtTableName");
    auto* columns = form->findChild<QTableWidget*>("grdColumns");
    ASSERT_TRUE(name && columns);
    EXPECT_EQ(name->text(), "orders");
    EXPECT_EQ(columns->rowCount(), 5);
    EXPECT_EQ(columns->item(1, 0)->text(), "customer_name");
    // "View SQL" shows the statement in place of the grids.
    QTest::mouseClick(form->findChild<QToolButton*>("btnViewSql"), Qt::LeftButton);
    Screenshot(form, "create-table-sql");
    form->findChild<QAction*>("actViewForm")->trigger();
    // The name is changed by keyboard; "OK" creates the table.
    name->selectAll();
    QTest::keyClicks(name, "new_orders");
    Screenshot(form, "create-table");
    QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<QToolButton>("btnNewTable"), Qt::LeftButton);

  EXPECT_TRUE(shown);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Messages, QStringList({"Table created."}));
  auto* table = Control<QComboBox>("cbbDestTable");
  EXPECT_EQ(table->currentText(), "new_orders");
  EXPECT_EQ(Dest->GetTable(), "new_orders");
  // The map follows the new table: every column found by name.
  for (int i = 0; i < Grid()->rowCount(); ++i) EXPECT_FALSE(MapPackage->Row(i).TableField.isEmpty()) << i;
  MapPackage->RefreshPreview();
  EXPECT_EQ(Cell(1, TSetTableDlg::mcStatus), "Mapped");
  Screenshot(Page.get(), "target-created-table");

  // Esc cancels the dialog and changes nothing.
  QTimer::singleShot(0, [&] { QTest::keyClick(form, Qt::Key_Escape); });
  QTest::mouseClick(Control<QToolButton>("btnNewTable"), Qt::LeftButton);
  EXPECT_EQ(table->currentText(), "new_orders");
  EXPECT_EQ(Messages.size(), 1);
}

TEST_F(SetTableDlgTest, TableDroppedSinceTheSessionWasSavedGivesOneMessageAndThePageStaysUsable) {
  Sql("create table kept (id integer, note text)");
  Open("gone");
  EXPECT_EQ(Messages, QStringList({TTableDestTexts::TableGone("", "gone")}));
  auto* table = Control<QComboBox>("cbbDestTable");
  EXPECT_EQ(table->currentIndex(), -1);
  EXPECT_FALSE(Controller->Validate());
  EXPECT_EQ(Messages.last(), "select table name");

  ChooseByKeyboard(table, "kept");
  EXPECT_TRUE(Controller->Validate());
  EXPECT_EQ(MapPackage->Row(0).TableField, "id");
  EXPECT_EQ(Cell(0, TSetTableDlg::mcWritten), "1");
  Screenshot(Page.get(), "target-dropped-table-recovered");
}
