// A whole 1 To 1 import through the real steps, as a person makes it: a nested JSON document
// chosen and its records picked in the tree, a new SQLite table made in the "Create Table"
// dialog, the run, the session saved and the wizard closed; then the session reopened and run
// again. Nothing stands in for a step.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestFeedback.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "access/UUniSqlExecutor.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "json/UJsonNodeCache.h"
#include "model/UConvertTypeOptions.h"
#include "platform/ULogger.h"
#include "platform/UNameValueList.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/USaveSessionDialogLogic.h"
#include "session/USessionManager.h"
#include "session/USessionSaveDialogs.h"
#include "ui/UConvertWizard.h"
#include "ui/UCreateTableForm.h"
#include "ui/UMessageBoxes.h"
#include "ui/USetTableDlg.h"
#include "ui/UWindowClasses.h"
#include "ui/UWindowFeedback.h"

namespace {

// Three order records nested two levels down (data, then orders) beside a top-level scalar that is
// not a record. Picking the orders node makes a run write exactly these three rows. The first
// total is the sample the field map shows, and the third total is the value read back from the
// table.
const QByteArray OrdersJson = R"({
  "shop": "Corner Books",
  "data": {
    "orders": [
      {"id": 1, "date": "2024-03-01", "total": 19.5},
      {"id": 2, "date": "2024-03-02", "total": 7},
      {"id": 3, "date": "2024-03-05", "total": 42.25}
    ]
  }
})";

// Answers the session-save dialogs without showing them. Every yes/no question is recorded and
// refused, the save dialog takes SaveAs as its file name, and errors are recorded. The tests read
// Questions and Errors to prove that closing after a save asks nothing.
struct TAnswers : TSessionSaveDialogs {
  bool AskYesNo(const QString& question) override {
    Questions.append(question);
    // Every question is refused, so an unexpected prompt changes nothing on disk and is caught
    // only by the tests' checks that Questions stays empty.
    return false;
  }
  TSaveDialogResult ShowSaveDialog(TSaveSessionDialogLogic& dialog) override {
    // SaveAs must be set before the save button is clicked. The name is passed through the dialog
    // logic's Accept rather than returned directly, so a name Accept refuses yields Cancel.
    dialog.FileName = SaveAs;
    QString message;
    return dialog.Accept(&message) ? TSaveDialogResult::Ok : TSaveDialogResult::Cancel;
  }
  void ShowError(const QString& message) override { Errors.append(message); }
  // Nothing is shown or recorded for the batch-file dialog.
  void ShowBatchDialogForSession(TLogonBatchFileCreator*, const QString&) override {}
  QString SaveAs;
  QStringList Questions;
  QStringList Errors;
};

// Picks the item with the keyboard as a user would: focus, then arrows until it is current.
void ChooseByKeyboard(QComboBox* box, const QString& text) {
  box->setFocus();
  const int target = box->findText(text);
  // A text the box lacks fails the test, and the assert returns from the helper before any key is
  // sent.
  ASSERT_GE(target, 0) << text.toStdString();
  // With no current item, one Down key is sent first. The two loops then step one index per key
  // until the current index equals the target, so the selection changes through the box's own
  // keyboard handling, as a user's would.
  if (box->currentIndex() < 0) QTest::keyClick(box, Qt::Key_Down);
  while (box->currentIndex() < target) QTest::keyClick(box, Qt::Key_Down);
  while (box->currentIndex() > target) QTest::keyClick(box, Qt::Key_Up);
}

// Clicks the item of the tree at path ("data", "orders"), opening its parents.
void ClickNode(QTreeWidget* tree, const QStringList& path) {
  // The walk starts at the single top-level item, so path names only the levels below it. Each
  // level is expanded before its child is looked up.
  QTreeWidgetItem* item = tree->topLevelItem(0);
  for (const QString& name : path) {
    // ChildNamed gives null for a missing name, and this assert stops the walk there instead of
    // expanding null.
    ASSERT_NE(item, nullptr);
    tree->expandItem(item);
    item = ChildNamed(item, name);
  }
  // Checks the last name of path as well, which the loop itself never checks.
  ASSERT_NE(item, nullptr) << path.join('|').toStdString();
  // Scrolling first puts the item's visual rect inside the viewport, so the click at its centre
  // lands on the item itself.
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  // The click must have made the item current; otherwise the selection did not follow the mouse.
  ASSERT_EQ(tree->currentItem(), item);
}

// Cell texts of one row, left to right. A cell with no item gives an empty string, so the list
// length always equals columnCount and the list compares position by position.
QStringList GridRow(QTableWidget* grid, int row) {
  QStringList cells;
  for (int column = 0; column < grid->columnCount(); ++column)
    cells.append(grid->item(row, column) ? grid->item(row, column)->text() : QString());
  return cells;
}

class WizardEndToEndTest : public ::testing::Test {
 protected:
  // Each test gets its own folder and a reset class registry. The program's classes and window
  // classes are registered again after the reset, before any window is made.
  void SetUp() override {
    Folder = MakeTestFolder("wizard-e2e");
    TRttiUtil::Reset();
    RegisterProgramClasses();
    RegisterWindowClasses();
    TApp::SetProcessArguments({"quillmarrow"});
    // Routes the session manager's dialogs to Answers, so saving never opens a real file dialog.
    Manager.SetDialogs(&Answers);
  }
  void TearDown() override {
    // Clears the two caches and the class registry that outlive a test, so the next test does not
    // see state left by this one. The log is finalized last.
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TRttiUtil::Reset();
    TLog::Finalize();
  }

  // Runs the select on the executor's own connection, the one the wizard writes through.
  static QStringList Rows(TUniSqlExecutor& sql, const QString& select) { return Rows(sql.Connection(), select); }
  // Each row's fields are joined with '|' in column order, one string per row, so a whole result
  // compares as one list. For example, "select count(*), max(id)" over 1000 rows numbered from 1
  // gives "1000|1000". An empty result gives an empty list.
  static QStringList Rows(TConnection* connection, const QString& select) {
    TUniQuery query(connection);
    query.SetSQL(select);
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
      QStringList fields;
      for (int i = 0; i < query.FieldCount(); ++i) fields.append(query.Fields(i).AsString());
      rows.append(fields.join(u'|'));
    }
    return rows;
  }

  QString Folder;
  TWindowFeedback Feedback;
  TSessionManager Manager;
  TAnswers Answers;
  // Lives for the whole test, so every message box the wizard raises is recorded instead of shown.
  // Questions are answered yes unless Answer is changed.
  TRecordedMessageBoxes Messages;
};

}  // namespace

TEST_F(WizardEndToEndTest, ANestedDocumentGoesIntoANewSqliteTableIsSavedReopenedAndRunAgain) {
  const QString data = Folder + "/shop.json";
  WriteBytes(data, OrdersJson);
  const QString sessionFile = Folder + "/shop.jif";
  TQuillmarrow* app = TQuillmarrow::Instance(&Feedback);
  ASSERT_NE(app, nullptr);
  // The whole scenario runs inside the window runner, which Run calls at the end of the test. A
  // failed ASSERT inside leaves only this lambda, and Run then returns.
  app->SetWindowRunner([&] {
    app->SetDestDBType("Sqlite");
    // The destination is a SQLite file in the test's folder.
    TNameValueList params(QStringList{"dbtype=SQLite", "database=" + Folder + "/out.db"});
    ASSERT_TRUE(app->DestDBObjectFactory()->GetLogon()->LogonFromParams(params));
    // The wizard needs the convert-session factory, so the application's session factory is used
    // as one.
    auto& factory = static_cast<TConvertSessionObjectFactory&>(*app->SessionObjectFactory());
    // Kept for Rows, which later reads what the run wrote.
    TUniSqlExecutor& sql = *app->DestDBObjectFactory()->GetSqlExecutor();
    auto type = TConvertTypeOptions::CreateConvertTypeOptions("JsonToTable");
    // Must be set before construction, because the options are moved into the wizard.
    type->SourceStoreType = "File";
    T1To1Wizard wizard(factory, &Manager, std::move(type));
    wizard.Start();
    // Keyboard input is sent only after the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));

    // The file, then its records: "data", opened with Right, then "orders".
    auto* file = Child<QLineEdit>(wizard, "edtDataFile");
    file->setFocus();
    QTest::keyClicks(file, data);
    // The path is typed key by key and Tab moves focus away. The tree is then waited for rather
    // than expected at once.
    QTest::keyClick(file, Qt::Key_Tab);
    auto* tree = Child<QTreeWidget>(wizard, "tvNodes");
    ASSERT_TRUE(WaitFor([&] { return tree->topLevelItemCount() == 1; }));
    QTreeWidgetItem* node = ChildNamed(tree->topLevelItem(0), "data");
    ASSERT_NE(node, nullptr);
    // Clicking makes data current, Right expands it, and Down moves to its first child, which must
    // be orders.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    QTest::keyClick(tree, Qt::Key_Right);
    QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_EQ(tree->currentItem()->text(0), "orders");
    SaveScreenshot(&wizard, "e2e-1to1-source");
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    // Next advances only when the source is accepted. The empty error list shows no message box
    // explained a refusal.
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Target");
    EXPECT_TRUE(Messages.Errors.isEmpty()) << Messages.Errors.join("\n").toStdString();

    // "New Table": the proposal for the orders, accepted with "OK".
    QString proposed;
    // Registered before the click, because the click blocks inside the modal form's event loop.
    // The callback runs from that loop, reads the proposed name, and accepts with OK.
    WhenModal<TCreateTableForm>([&](TCreateTableForm* form) {
      proposed = Child<QLineEdit>(*form, "edtTableName")->text();
      SaveScreenshot(form, "e2e-1to1-create-table");
      QTest::mouseClick(Child<QPushButton>(*form, "btnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QToolButton>(wizard, "btnNewTable"), Qt::LeftButton);
    // The proposal takes the name of the picked node.
    EXPECT_EQ(proposed, "orders");
    EXPECT_EQ(Messages.Informed, QStringList({"Table created."}));
    EXPECT_EQ(Child<QComboBox>(wizard, "cbbDestTable")->currentText(), "orders");
    // Each mapped column shows its first value as it will be written.
    auto* map = Child<QTableWidget>(wizard, "grdFieldMap");
    // One map row per record field: id, date and total.
    ASSERT_EQ(map->rowCount(), 3);
    // The written column fills after the map appears, so the total row (row 2) is waited for.
    EXPECT_TRUE(WaitFor([&] { return !map->item(2, TSetTableDlg::mcWritten)->text().isEmpty(); }));
    // The sample is the first record's total, 19.5.
    EXPECT_EQ(map->item(2, TSetTableDlg::mcSample)->text(), "19.5");
    SaveScreenshot(&wizard, "e2e-1to1-target");

    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Summary");
    SaveScreenshot(&wizard, "e2e-1to1-summary");
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Convert");
    // The run goes on after Next returns; its results are read only once Running turns false.
    ASSERT_TRUE(WaitFor([&] { return !wizard.Running(); }));
    SaveScreenshot(&wizard, "e2e-1to1-convert");
    // The log's record count matches the three orders.
    EXPECT_TRUE(Child<QPlainTextEdit>(wizard, "memOutput")->toPlainText().contains("Total Convert Records: 3"));
    EXPECT_EQ(Rows(sql, "select id from orders order by id"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Rows(sql, "select total from orders where id = 3"), QStringList({"42.25"}));

    // "View" shows the table's rows in a query window over the wizard.
    int viewed = -1;
    // View opens a modal dialog. The callback waits for its grid to hold three rows, records the
    // count, and rejects the dialog. If no dialog shows, viewed stays -1.
    WhenModal<QDialog>([&](QDialog* dialog) {
      auto* grid = dialog->findChild<QAbstractItemView*>("grdResult");
      ASSERT_NE(grid, nullptr) << dialog->objectName().toStdString();
      // The wait's result is not checked here. viewed takes whatever count the model has
      // afterwards, so a short load shows as a mismatch below.
      WaitFor([&] { return grid->model() && grid->model()->rowCount() == 3; });
      viewed = grid->model()->rowCount();
      SaveScreenshot(dialog, "e2e-1to1-view-data");
      dialog->reject();
    });
    QTest::mouseClick(Child<QPushButton>(wizard, "btnView"), Qt::LeftButton);
    EXPECT_EQ(viewed, 3);

    // "Save Session", then "Close" asks nothing more.
    Answers.SaveAs = sessionFile;
    QTest::mouseClick(Child<QPushButton>(wizard, "btnSaveSession"), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(sessionFile));
    const QByteArray saved = ReadBytes(sessionFile);
    // The session keeps the full path of the source file.
    EXPECT_TRUE(saved.contains("SourceFile=" + data.toUtf8()));
    EXPECT_TRUE(saved.contains("orders"));
    QTest::mouseClick(Child<QPushButton>(wizard, "btnClose"), Qt::LeftButton);
    // Closing right after a save raises no question.
    EXPECT_TRUE(Answers.Questions.isEmpty());
    EXPECT_TRUE(Answers.Errors.isEmpty());
    EXPECT_FALSE(wizard.isVisible());

    // Reopened, the session starts on its summary with the records and table it was saved with;
    // "Next" runs it once more.
    auto again = TConvertTypeOptions::CreateConvertTypeOptions("JsonToTable");
    again->SourceStoreType = "File";
    T1To1Wizard reopened(factory, &Manager, std::move(again));
    reopened.StartWithSession(sessionFile);
    ASSERT_EQ(reopened.StepName(reopened.CurrentStep()), "Summary");
    EXPECT_EQ(Child<QComboBox>(reopened, "cbbDestTable")->currentText(), "orders");
    // The reopened session restores the picked node as the tree's current item.
    EXPECT_EQ(Child<QTreeWidget>(reopened, "tvNodes")->currentItem()->text(0), "orders");
    QTest::mouseClick(Child<QPushButton>(reopened, "btnNext"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !reopened.Running(); }));
    // Six rows: the three from the first run, plus the same three appended by the second run.
    EXPECT_EQ(Rows(sql, "select count(*) from orders"), QStringList({"6"}));
    QTest::mouseClick(Child<QPushButton>(reopened, "btnClose"), Qt::LeftButton);
    EXPECT_TRUE(Answers.Questions.isEmpty());
    EXPECT_TRUE(Messages.Errors.isEmpty()) << Messages.Errors.join("\n").toStdString();
  });
  app->Run();
}

TEST_F(WizardEndToEndTest, AFolderOfNestedDocumentsGoesIntoAnExistingPostgresTableAndIsSavedAndReopened) {
  // Without a configured server the test is skipped.
  REQUIRE_PG_TEST_SERVER();
  const TPgTestServer server = *PgTestServer();
  std::unique_ptr<TConnection> pg = ConnectPgTestServer();
  // A fresh schema per run keeps runs apart; it is dropped with cascade after Run returns.
  const QString schema = UniqueName("wizard");
  pg->ExecSQL("create schema " + schema);
  pg->ExecSQL("create table " + schema + ".orders (id integer, placed date, total numeric(10,2))");
  const QString folder = Folder + "/shop";
  QDir().mkpath(folder);
  // For file f and order i: id = f*10+i, day = f*2+i, total = f + 0.5. File 1 gives ids 11 and 12,
  // days 3 and 4, total 1.5. File 3 gives ids 31 and 32, days 7 and 8, total 3.5.
  for (int file = 1; file <= 3; ++file) {
    QStringList orders;
    for (int i = 1; i <= 2; ++i)
      orders.append(QString(R"({"id": %1, "placed": "2024-03-0%2", "total": %3.5})").arg(file * 10 + i).arg(file * 2 + i).arg(file));
    WriteBytes(folder + QString("/day%1.json").arg(file), R"({"shop": "Corner Books", "data": {"orders": [)" + orders.join(",\n    ").toUtf8() + "]}}");
  }
  const QString sessionFile = Folder + "/shop.jin";
  TQuillmarrow* app = TQuillmarrow::Instance(&Feedback);
  ASSERT_NE(app, nullptr);
  app->SetWindowRunner([&] {
    app->SetDestDBType("Postgres");
    TNameValueList params(QStringList{"dbtype=PostgreSQL", "server=" + server.Host, "port=" + QString::number(server.Port),
                                      "database=" + server.Database, "username=" + server.User,
                                      "password=" + server.Password});
    ASSERT_TRUE(app->DestDBObjectFactory()->GetLogon()->LogonFromParams(params));
    auto& factory = static_cast<TConvertSessionObjectFactory&>(*app->SessionObjectFactory());
    // No source store type is set here, unlike the one-file wizard.
    TNTo1Wizard wizard(factory, &Manager, TConvertTypeOptions::CreateConvertTypeOptions("JsonSetToTable"));
    wizard.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));

    // The folder, typed; the step lists its three files.
    auto* edit = Child<QLineEdit>(wizard, "edtDataFolder");
    edit->setFocus();
    QTest::keyClicks(edit, folder);
    QTest::keyClick(edit, Qt::Key_Tab);
    auto* files = Child<QListWidget>(wizard, "lstFiles");
    // The list fills after focus leaves the edit, hence the wait for all three files.
    EXPECT_TRUE(WaitFor([&] { return files->count() == 3; }));
    SaveScreenshot(&wizard, "e2e-nto1-folder");
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Source Config") << Messages.Errors.join("\n").toStdString();

    // The first file stands for all: its orders are picked in the tree.
    EXPECT_TRUE(Child<QLineEdit>(wizard, "edtDataFile")->text().endsWith("day1.json"));
    auto* tree = Child<QTreeWidget>(wizard, "tvNodes");
    ASSERT_TRUE(WaitFor([&] { return tree->topLevelItemCount() == 1; }));
    ClickNode(tree, {"data", "orders"});
    SaveScreenshot(&wizard, "e2e-nto1-source-config");
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Target") << Messages.Errors.join("\n").toStdString();

    // The existing table, in its schema; the date shows as the date column will keep it.
    ChooseByKeyboard(Child<QComboBox>(wizard, "cbbDestSchema"), schema);
    ChooseByKeyboard(Child<QComboBox>(wizard, "cbbDestTable"), "orders");
    auto* map = Child<QTableWidget>(wizard, "grdFieldMap");
    ASSERT_EQ(map->rowCount(), 3);
    // Row 1 is the placed field. Its written text is read only after its status reads Mapped.
    ASSERT_TRUE(WaitFor([&] { return map->item(1, TSetTableDlg::mcStatus)->text() == "Mapped"; }));
    // Kept so the preview below can be compared with the exact text the map shows.
    const QString placed = map->item(1, TSetTableDlg::mcWritten)->text();
    EXPECT_EQ(placed, "2024-03-03");
    SaveScreenshot(&wizard, "e2e-nto1-target");
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Summary") << Messages.Errors.join("\n").toStdString();

    // The summary's preview writes the date as the column map does.
    auto* preview = Child<QTableWidget>(wizard, "grdPreview");
    ASSERT_GE(preview->rowCount(), 2);
    // The preview's first row is file 1's first order. The total stays 1.5 as in the source, while
    // the column map's written text is used for placed.
    EXPECT_EQ(GridRow(preview, 0), QStringList({"11", placed, "1.5"}));
    SaveScreenshot(&wizard, "e2e-nto1-summary");
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Convert");
    ASSERT_TRUE(WaitFor([&] { return !wizard.Running(); }));
    SaveScreenshot(&wizard, "e2e-nto1-convert");
    auto* items = Child<QTableWidget>(wizard, "grdItems");
    // One row per file, each with Success in column 1.
    ASSERT_EQ(items->rowCount(), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(items->item(row, 1)->text(), "Success") << row;
    const QString table = schema + ".orders";
    // numeric(10,2) keeps two decimals, so 1.5 reads back as 1.50. Ordering by id gives the files
    // in order.
    EXPECT_EQ(Rows(pg.get(), "select id || '|' || placed || '|' || total from " + table + " order by id"),
              QStringList({"11|2024-03-03|1.50", "12|2024-03-04|1.50", "21|2024-03-05|2.50", "22|2024-03-06|2.50",
                           "31|2024-03-07|3.50", "32|2024-03-08|3.50"}));

    Answers.SaveAs = sessionFile;
    QTest::mouseClick(Child<QPushButton>(wizard, "btnSaveSession"), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(sessionFile));
    const QString saved = QString::fromUtf8(ReadBytes(sessionFile));
    // The session stores the folder with native separators.
    EXPECT_TRUE(saved.contains(QDir::toNativeSeparators(folder))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(schema)) << saved.toStdString();
    EXPECT_TRUE(saved.contains("orders")) << saved.toStdString();
    QTest::mouseClick(Child<QPushButton>(wizard, "btnClose"), Qt::LeftButton);
    EXPECT_FALSE(wizard.isVisible());

    // A fourth file arrives; the reopened session reads the folder again on "Next".
    WriteBytes(folder + "/day4.json", R"({"data": {"orders": [{"id": 41, "placed": "2024-04-01", "total": 4}]}})");
    TNTo1Wizard reopened(factory, &Manager, TConvertTypeOptions::CreateConvertTypeOptions("JsonSetToTable"));
    reopened.StartWithSession(sessionFile);
    ASSERT_EQ(reopened.StepName(reopened.CurrentStep()), "Summary") << Messages.Errors.join("\n").toStdString();
    EXPECT_EQ(Child<QComboBox>(reopened, "cbbDestTable")->currentText(), "orders");
    QTest::mouseClick(Child<QPushButton>(reopened, "btnNext"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !reopened.Running(); }));
    // 13 rows: 6 from the first run, the same 6 again, and 1 from the new file.
    EXPECT_EQ(Rows(pg.get(), "select count(*) from " + table), QStringList({"13"}));
    // A whole total of 4 is stored as 4.00.
    EXPECT_EQ(Rows(pg.get(), "select placed || '|' || total from " + table + " where id = 41"), QStringList({"2024-04-01|4.00"}));
    QTest::mouseClick(Child<QPushButton>(reopened, "btnClose"), Qt::LeftButton);
    EXPECT_TRUE(Answers.Errors.isEmpty()) << Answers.Errors.join("\n").toStdString();
    EXPECT_TRUE(Messages.Errors.isEmpty()) << Messages.Errors.join("\n").toStdString();
  });
  app->Run();
  pg->ExecSQL("drop schema " + schema + " cascade");
}

// The server ends the wizard's connection in the middle of a run: the window says so once, the
// records committed before stay, and the wizard can still save and close.
TEST_F(WizardEndToEndTest, ALostConnectionEndsTheRunWithTheServersMessageAndKeepsWhatWasCommitted) {
  REQUIRE_PG_TEST_SERVER();
  const TPgTestServer server = *PgTestServer();
  std::unique_ptr<TConnection> pg = ConnectPgTestServer();
  const QString schema = UniqueName("wizard");
  const QString table = schema + ".orders";
  pg->ExecSQL("create schema " + schema);
  pg->ExecSQL("create table " + table + " (id integer, name varchar(40))");
  // The trigger function ends its own server connection when the row with id 1500 is about to be
  // inserted.
  pg->ExecSQL("create function " + schema + ".die() returns trigger language plpgsql as $$ begin if new.id = 1500 then "
              "perform pg_terminate_backend(pg_backend_pid()); end if; return new; end $$");
  pg->ExecSQL("create trigger die before insert on " + table + " for each row execute function " + schema + ".die()");
  QByteArray lines;
  // 2000 one-line objects, one per line, with ids 1 to 2000.
  for (int id = 1; id <= 2000; ++id) lines += QString(R"({"id": %1, "name": "order %1"})").arg(id).toUtf8() + '\n';
  const QString data = Folder + "/orders.jsonl";
  WriteBytes(data, lines);
  TQuillmarrow* app = TQuillmarrow::Instance(&Feedback);
  ASSERT_NE(app, nullptr);
  app->SetWindowRunner([&] {
    app->SetDestDBType("Postgres");
    TNameValueList params(QStringList{"dbtype=PostgreSQL", "server=" + server.Host, "port=" + QString::number(server.Port),
                                      "database=" + server.Database, "username=" + server.User,
                                      "password=" + server.Password});
    ASSERT_TRUE(app->DestDBObjectFactory()->GetLogon()->LogonFromParams(params));
    auto& factory = static_cast<TConvertSessionObjectFactory&>(*app->SessionObjectFactory());
    auto type = TConvertTypeOptions::CreateConvertTypeOptions("JsonToTable");
    type->SourceStoreType = "File";
    T1To1Wizard wizard(factory, &Manager, std::move(type));
    wizard.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    auto* file = Child<QLineEdit>(wizard, "edtDataFile");
    file->setFocus();
    QTest::keyClicks(file, data);
    QTest::keyClick(file, Qt::Key_Tab);
    auto* tree = Child<QTreeWidget>(wizard, "tvNodes");
    // The source step is not given a data item. The wizard goes on with the lines' own records.
    EXPECT_TRUE(WaitFor([&] { return tree->topLevelItemCount() == 1; }));
    SaveScreenshot(&wizard, "e2e-lost-connection-source");
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Target") << Messages.Errors.join("\n").toStdString();
    ChooseByKeyboard(Child<QComboBox>(wizard, "cbbDestSchema"), schema);
    ChooseByKeyboard(Child<QComboBox>(wizard, "cbbDestTable"), "orders");
    SaveScreenshot(&wizard, "e2e-lost-connection-target");
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Summary") << (Messages.Errors + Messages.Informed).join("\n").toStdString();
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !wizard.Running(); }));
    SaveScreenshot(&wizard, "e2e-lost-connection");

    const QString output = Child<QPlainTextEdit>(wizard, "memOutput")->toPlainText();
    // The output must carry the server's own termination message.
    EXPECT_TRUE(output.contains("terminat", Qt::CaseInsensitive)) << output.toStdString();
    // These counts hold only if the first 1000 records were committed before id 1500 arrived, and
    // the rest of that batch was lost with the connection.
    EXPECT_TRUE(output.contains("Total Convert Records: 1000")) << output.toStdString();
    EXPECT_EQ(Rows(pg.get(), "select count(*), max(id) from " + table), QStringList({"1000|1000"}));
    // The failure is reported at most once through a message box.
    EXPECT_LE(Messages.Errors.size(), 1) << Messages.Errors.join("\n").toStdString();
    // After the failed run, saving, viewing, closing and going back all stay available.
    for (const char* name : {"btnSaveSession", "btnView", "btnClose", "btnBack"})
      EXPECT_TRUE(Child<QPushButton>(wizard, name)->isEnabled()) << name;
    Answers.SaveAs = Folder + "/orders.jif";
    QTest::mouseClick(Child<QPushButton>(wizard, "btnSaveSession"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(Folder + "/orders.jif"));
    QTest::mouseClick(Child<QPushButton>(wizard, "btnClose"), Qt::LeftButton);
    EXPECT_FALSE(wizard.isVisible());
  });
  app->Run();
  pg->ExecSQL("drop schema " + schema + " cascade");
}

// The session names records that the file no longer has: one message, and the wizard opens on
// the source step with the file, for the user to pick the records again.
TEST_F(WizardEndToEndTest, ASessionWhoseDataItemIsGoneOpensOnTheSourceStepWithOneMessage) {
  const QString data = Folder + "/shop.json";
  WriteBytes(data, OrdersJson);
  const QString db = Folder + "/out.db";
  const QString sessionFile = Folder + "/shop.jif";
  // A separate program run from the command line makes the session, so the wizard meets a file it
  // never wrote itself.
  const TProcessResult made = RunQuillmarrow({"source=" + data, "table=orders", "dataitem={}|data|orders", "dbtype=SQLite",
                                              "database=" + db, "save_session=" + sessionFile});
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  // The orders node is replaced by sales, so the saved data item no longer exists.
  WriteBytes(data, R"({"shop": "Corner Books", "data": {"sales": [{"id": 1}]}})");
  TQuillmarrow* app = TQuillmarrow::Instance(&Feedback);
  ASSERT_NE(app, nullptr);
  app->SetWindowRunner([&] {
    app->SetDestDBType("Sqlite");
    TNameValueList params(QStringList{"dbtype=SQLite", "database=" + db});
    ASSERT_TRUE(app->DestDBObjectFactory()->GetLogon()->LogonFromParams(params));
    auto& factory = static_cast<TConvertSessionObjectFactory&>(*app->SessionObjectFactory());
    auto type = TConvertTypeOptions::CreateConvertTypeOptions("JsonToTable");
    type->SourceStoreType = "File";
    T1To1Wizard wizard(factory, &Manager, std::move(type));
    // Started from the session alone, without Start.
    wizard.StartWithSession(sessionFile);
    SaveScreenshot(&wizard, "e2e-data-item-gone");
    // Exactly one information message names the missing node, and no error is shown.
    EXPECT_EQ(Messages.Informed, QStringList({"Node: \"orders\" not exists."}));
    EXPECT_TRUE(Messages.Errors.isEmpty()) << Messages.Errors.join("\n").toStdString();
    EXPECT_EQ(wizard.StepName(wizard.CurrentStep()), "Source");
    // The wizard goes on: the records picked again, the run writes them.
    auto* tree = Child<QTreeWidget>(wizard, "tvNodes");
    ASSERT_TRUE(WaitFor([&] { return tree->topLevelItemCount() == 1; }));
    // Picking the remaining records lets Next reach the target step again.
    ClickNode(tree, {"data", "sales"});
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Target") << Messages.Errors.join("\n").toStdString();
  });
  app->Run();
}
