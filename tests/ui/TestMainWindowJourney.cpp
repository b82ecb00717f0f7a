// One person's way through the real main window, from logon to a nightly run, without leaving the
// program: the SQLite logon dialog, "Import 1 File to 1 Table" through the real 1 To 1 wizard (a new
// table made on the way, the session saved), the new table in the database tree and its first rows
// in a SQL window, a batch file made from the session and scheduled daily in the real crontab of
// the test user, the batch file run through sh, the scheduled run deleted, and the logoff. The
// program is put together as the window run puts it together; nothing stands in for a window.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "app/UDBConvertApp.h"
#include "app/UQuillmarrow.h"
#include "cmdline/CrontabTestUser.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "connection/UDBObjectFactory.h"
#include "json/UJsonNodeCache.h"
#include "platform/UAppSettings.h"
#include "platform/ULogger.h"
#include "platform/URegistryStore.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"
#include "session/UConvertSessionObjectFactory.h"
#include "ui/UAboutDlg.h"
#include "ui/UBatchFileDlg.h"
#include "ui/UConvertWizard.h"
#include "ui/UCreateTableForm.h"
#include "ui/UDatabaseInfoDlg.h"
#include "ui/UDatabaseTree.h"
#include "ui/UMainForm.h"
#include "ui/UOptionsDlg.h"
#include "ui/USaveSessionDlg.h"
#include "ui/UScheduleRunDlg.h"
#include "ui/UScheduledRunsWindow.h"
#include "ui/USelectConvertTypeDlg.h"
#include "ui/USetTableDlg.h"
#include "ui/USqlWindow.h"
#include "ui/USqliteLogonForm.h"
#include "ui/UStartDlg.h"
#include "ui/UWindowClasses.h"
#include "ui/UWindowFeedback.h"

namespace {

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

void Click(QWidget* parent, const char* button) {
  auto* target = Child<QAbstractButton>(parent, button);
  ASSERT_TRUE(target->isVisible() && target->isEnabled()) << button;
  QTest::mouseClick(target, Qt::LeftButton);
}

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// Runs the action of the main window's menu as a person does with the keyboard: the menu open,
// the item made current, Enter. (A menu takes a click only after the mouse moved over it.) Fails
// when the item is not in the menu or not usable.
void ChooseMenuItem(QMainWindow& form, const char* menuName, const char* actionName) {
  auto* menu = Child<QMenu>(&form, menuName);
  auto* action = form.findChild<QAction*>(QString::fromLatin1(actionName));
  ASSERT_NE(action, nullptr) << actionName;
  ASSERT_TRUE(menu->actions().contains(action)) << actionName;
  ASSERT_TRUE(action->isEnabled()) << actionName;
  QTimer::singleShot(0, menu, [menu, action] {
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  menu->exec(form.mapToGlobal(QPoint(0, 0)));
}

// The context menu of the tree on item, as the right mouse button opens it, and the entry clicked.
void ChooseFromContextMenu(QTreeWidget* tree, QTreeWidgetItem* item, const char* actionName) {
  tree->scrollToItem(item);
  const QPoint at = tree->visualItemRect(item).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(tree->currentItem(), item);
  bool chosen = false;
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [&chosen, timer, actionName] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer->stop();
    timer->deleteLater();
    SaveScreenshot(menu, QStringLiteral("journey-3-tree-context-menu"));
    for (QAction* action : menu->actions())
      if (action->objectName() == QLatin1String(actionName) && action->isEnabled()) {
        chosen = true;
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    menu->close();
  });
  timer->start();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree->viewport(), &event);
  EXPECT_TRUE(chosen) << actionName;
}

QStringList TopTexts(QTreeWidget* tree) {
  QStringList texts;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
  return texts;
}

// The grid's rows as "a|b|c".
QStringList GridRows(QTableView* grid) {
  QStringList rows;
  const QAbstractItemModel* model = grid->model();
  for (int row = 0; model && row < model->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column) cells << model->index(row, column).data().toString();
    rows << cells.join(u'|');
  }
  return rows;
}

QStringList Rows(TConnection* connection, const QString& select) {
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

// The application's destination, as the window run hands it to the main window.
class TJourneyDestDatabase : public TDestDatabase {
 public:
  explicit TJourneyDestDatabase(TDBConvertApp& app) : FApp(app) {}
  TDBObjectFactory* Factory() const override { return FApp.DestDBObjectFactory(); }
  void SetKind(const QString& kind) override { FApp.SetDestDBType(kind); }
  QString SourceInfo() const override { return FApp.GetSourceDBInfo(); }
  QString DestInfo() const override { return FApp.GetDestDBInfo(); }

 private:
  TDBConvertApp& FApp;
};

class MainWindowJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const QString why = CronUser.Begin(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QFile::remove(TRegistryStore::StoreFileName());
    TAppSettings::Load();
    TMainForm::ResetStartDialogShown();
    Folder = MakeTestFolder(QStringLiteral("journey"));
    TRttiUtil::Reset();
    RegisterProgramClasses();
    RegisterWindowClasses();
    TDebugHelper::Initialize();  // as the program starts: "Show Log" has the run's lines
    TApp::SetProcessArguments({QStringLiteral("quillmarrow")});
    TScheduledRunsWindow::SetCrontabUser(TCrontabTestUser::Name());
  }
  void TearDown() override {
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TRttiUtil::Reset();
    TDebugHelper::Finalize();
    TLog::Finalize();
  }

  QString Folder;
  TCrontabTestUser CronUser;
  TWindowFeedback Feedback;
  TRecordedMessageBoxes Boxes;  // no real message box may block a test
  TRecordedDesktop Desktop;
};

}  // namespace

TEST_F(MainWindowJourney, FromLogonToANightlyScheduledRunWithoutLeavingTheProgram) {
  const QString data = Folder + "/shop.json";
  WriteBytes(data, OrdersJson);
  const QString databaseFile = Folder + "/shop.db";
  const QString sessionFile = Folder + "/shop.jif";
  const QString batchFile = Folder + "/shop.sh";
  // The crontab holds a line of the user's own, which the journey must leave alone.
  const QByteArray foreign = "# backup\n15 3 * * * /usr/bin/backup --all\n";
  ASSERT_TRUE(TCrontabTestUser::Install(foreign));
  // The user logged on to SQLite last time: the logon dialog opens on that kind.
  {
    TRegistryStore store;
    store.OpenKey(TAppSettings::ProductRegistryKey(), true);
    store.WriteString(TMainForm::LastKindValue(), QStringLiteral("Sqlite"));
  }

  TQuillmarrow* app = TQuillmarrow::Instance(&Feedback);
  ASSERT_NE(app, nullptr);
  app->SetWindowRunner([&] {
    // Put together as the window run does.
    TJourneyDestDatabase database(*app);
    TMainForm form(&database);
    auto* factory = dynamic_cast<TConvertSessionObjectFactory*>(app->SessionObjectFactory());
    ASSERT_NE(factory, nullptr);
    TWindowWizards wizards(*factory, form.BatchFileCreator());
    wizards.Dialogs().SetScheduleHandler([&form](const QString& file) { form.ScheduleBatchFile(file); });
    form.SetWizardStarter(&wizards.Starter());
    // The batch files run the program itself, not this test.
    form.BatchFileCreator()->Executable = QuillmarrowExecutable();
    auto* tree = form.DatabaseTree();

    // 1. Logon: the window shows, the SQLite logon dialog is answered, the start dialog closed.
    WhenModal<TSqliteLogonForm>([&](TSqliteLogonForm* logon) {
      SaveScreenshot(logon, QStringLiteral("journey-1-logon"));
      Type(Child<QLineEdit>(logon, "edtDatabase"), databaseFile);
      Click(logon, "btnConnect");
    });
    WhenModal<TStartDlg>([](TStartDlg* start) { Click(start, "btnClose"); });
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.IsLoggedOn() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(form.windowTitle(), "Quillmarrow");
    EXPECT_EQ(TopTexts(tree), QStringList({"Tables", "Views"}));
    SaveScreenshot(&form, QStringLiteral("journey-1-logged-on"));

    // 2. "Import 1 File to 1 Table", from a file: the wizard's real steps.
    WhenModal<TSelectConvertTypeDlg>([](TSelectConvertTypeDlg* select) {
      auto* file = Child<QRadioButton>(select, "rbFile");
      QTest::mouseClick(file, Qt::LeftButton, {}, QPoint(8, file->height() / 2));
      EXPECT_TRUE(file->isChecked());
      SaveScreenshot(select, QStringLiteral("journey-2-select-convert-type"));
      Click(select, "btnOK");
    });
    bool wizardDone = false;
    WhenModal<T1To1Wizard>([&](T1To1Wizard* wizard) {
      // Keys go to the active window; the offscreen platform activates a new one only eventually.
      wizard->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(wizard));
      // The step opens ready for typing the file's name.
      EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(wizard, "edtDataFile"));
      Type(Child<QLineEdit>(wizard, "edtDataFile"), data);
      QTest::keyClick(Child<QLineEdit>(wizard, "edtDataFile"), Qt::Key_Tab);
      auto* nodes = Child<QTreeWidget>(wizard, "tvNodes");
      ASSERT_TRUE(WaitFor([&] { return nodes->topLevelItemCount() == 1; }));
      // "data" opened with Right, then "orders" below it.
      nodes->expandItem(nodes->topLevelItem(0));
      QTreeWidgetItem* dataNode = ChildNamed(nodes->topLevelItem(0), "data");
      ASSERT_NE(dataNode, nullptr);
      QTest::mouseClick(nodes->viewport(), Qt::LeftButton, {}, nodes->visualItemRect(dataNode).center());
      QTest::keyClick(nodes, Qt::Key_Right);
      QTreeWidgetItem* orders = ChildNamed(dataNode, "orders");
      ASSERT_NE(orders, nullptr);
      nodes->scrollToItem(orders);
      QTest::mouseClick(nodes->viewport(), Qt::LeftButton, {}, nodes->visualItemRect(orders).center());
      ASSERT_EQ(nodes->currentItem(), orders);
      SaveScreenshot(wizard, QStringLiteral("journey-2-wizard-source"));
      Click(wizard, "btnNext");
      ASSERT_EQ(wizard->StepName(wizard->CurrentStep()), "Target") << Boxes.Errors.join("\n").toStdString();

      WhenModal<TCreateTableForm>([](TCreateTableForm* create) {
        EXPECT_EQ(Child<QLineEdit>(create, "edtTableName")->text(), "orders");
        SaveScreenshot(create, QStringLiteral("journey-2-create-table"));
        Click(create, "btnOK");
      });
      Click(wizard, "btnNewTable");
      EXPECT_EQ(Child<QComboBox>(wizard, "cbbDestTable")->currentText(), "orders");
      auto* map = Child<QTableWidget>(wizard, "grdFieldMap");
      EXPECT_TRUE(WaitFor([&] { return map->item(2, TSetTableDlg::mcWritten) && !map->item(2, TSetTableDlg::mcWritten)->text().isEmpty(); }));
      SaveScreenshot(wizard, QStringLiteral("journey-2-wizard-target"));
      Click(wizard, "btnNext");
      ASSERT_EQ(wizard->StepName(wizard->CurrentStep()), "Summary");
      Click(wizard, "btnNext");
      ASSERT_EQ(wizard->StepName(wizard->CurrentStep()), "Convert");
      ASSERT_TRUE(WaitFor([&] { return !wizard->Running(); }));
      EXPECT_TRUE(Child<QPlainTextEdit>(wizard, "memOutput")->toPlainText().contains("Total Convert Records: 3"));
      SaveScreenshot(wizard, QStringLiteral("journey-2-wizard-convert"));

      // "Save Session": the real dialog, the file name typed.
      WhenModal<TSaveSessionDlg>([&](TSaveSessionDlg* save) {
        EXPECT_EQ(save->parentWidget(), wizard);  // over the wizard, not somewhere of its own
        Type(Child<QLineEdit>(save, "edtFileName"), sessionFile);
        SaveScreenshot(save, QStringLiteral("journey-2-save-session"));
        Click(save, "btnOK");
      });
      Click(wizard, "btnSaveSession");
      EXPECT_TRUE(QFile::exists(sessionFile));
      Click(wizard, "btnClose");
      wizardDone = true;
    });
    ChooseMenuItem(form, "mnuFile", "actImport1To1");
    ASSERT_TRUE(wizardDone);
    EXPECT_EQ(Boxes.Informed, QStringList({"Table created."}));
    EXPECT_TRUE(Boxes.Errors.isEmpty()) << Boxes.Errors.join("\n").toStdString();
    EXPECT_TRUE(Boxes.Asked.isEmpty()) << Boxes.Asked.join("\n").toStdString();

    // 3. The tree lists the new table at once; its first rows open in a SQL window.
    QTreeWidgetItem* tables = tree->topLevelItem(0);
    ASSERT_NE(tables, nullptr);
    QTreeWidgetItem* ordersTable = ChildNamed(tables, "orders");
    ASSERT_NE(ordersTable, nullptr) << "the tree was not refreshed after the wizard";
    // The logon in use stays in the status bar, whatever menu hints passed over it.
    EXPECT_EQ(Child<QLabel>(&form, "lblConnection")->text(), "SQLite: " + databaseFile);
    SaveScreenshot(&form, QStringLiteral("journey-3-tree-with-table"));
    ChooseFromContextMenu(tree, ordersTable, "actViewFirstRows");
    ASSERT_EQ(form.ChildArea()->subWindowList().size(), 1);
    auto* sql = qobject_cast<TSqlWindow*>(form.ChildArea()->subWindowList().first()->widget());
    ASSERT_NE(sql, nullptr);
    auto* grid = Child<QTableView>(sql, "grdResult");
    ASSERT_TRUE(WaitFor([&] { return !sql->IsRunning() && grid->model() && grid->model()->rowCount() == 3; }))
        << Child<QPlainTextEdit>(sql, "memMessages")->toPlainText().toStdString();
    EXPECT_EQ(GridRows(grid), QStringList({"1|2024-03-01 00:00:00|19.5", "2|2024-03-02 00:00:00|7", "3|2024-03-05 00:00:00|42.25"}));
    SaveScreenshot(&form, QStringLiteral("journey-3-first-rows"));

    // 4. A batch file of the saved session, scheduled daily at 02:30.
    WhenModal<TBatchFileDlg>([&](TBatchFileDlg* dialog) {
      Type(Child<QLineEdit>(dialog, "edtSessionFile"), sessionFile);
      EXPECT_EQ(Child<QLineEdit>(dialog, "edtBatchFile")->text(), batchFile);
      SaveScreenshot(dialog, QStringLiteral("journey-4-batch-file"));
      Click(dialog, "btnCreateAndSchedule");
    });
    bool scheduled = false;
    WhenModal<TScheduleRunDlg>([&](TScheduleRunDlg* dialog) {
      EXPECT_EQ(Child<QLineEdit>(dialog, "edtBatchFile")->text(), batchFile);
      Child<QComboBox>(dialog, "cbbRepeat")->setCurrentText("Daily");
      auto* time = Child<QTimeEdit>(dialog, "tmeTime");
      time->setFocus();
      time->setTime(QTime(2, 30));
      QApplication::processEvents();
      SaveScreenshot(dialog, QStringLiteral("journey-4-schedule-run"));
      Click(dialog, "btnOK");
      scheduled = true;
    });
    ChooseMenuItem(form, "mnuTools", "actCreateBatchFile");
    ASSERT_TRUE(WaitFor([&] { return scheduled && !QApplication::activeModalWidget(); }));
    const QString entry = "# Quillmarrow scheduled run 1\n30 2 * * * '" + batchFile + "'\n";
    EXPECT_EQ(TCrontabTestUser::Command("crontab", {"-l", "-u", TCrontabTestUser::Name()}).Out,
              QString::fromUtf8(foreign) + entry);
    TScheduledRunsWindow* runs = nullptr;
    for (QMdiSubWindow* child : form.ChildArea()->subWindowList())
      if (auto* window = qobject_cast<TScheduledRunsWindow*>(child->widget())) runs = window;
    ASSERT_NE(runs, nullptr);
    auto* list = Child<QTreeWidget>(runs, "lstRuns");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Daily at 02:30");
    SaveScreenshot(&form, QStringLiteral("journey-4-scheduled-tasks"));

    // The nightly run, as cron starts it: sh runs the batch file and the rows double.
    QProcess sh;
    sh.start("sh", {batchFile});
    ASSERT_TRUE(sh.waitForFinished(120000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    EXPECT_EQ(Rows(database.Factory()->GetConnection(), "select count(*) from orders"), QStringList({"6"}));
    // Run again in the SQL window, the grid shows them too.
    sql->Run();
    ASSERT_TRUE(WaitFor([&] { return !sql->IsRunning() && grid->model() && grid->model()->rowCount() == 6; }))
        << Child<QPlainTextEdit>(sql, "memMessages")->toPlainText().toStdString();

    // Deleted through the window; the crontab is as it was.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    Click(runs, "btnDelete");
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_TRUE(Boxes.Asked[0].startsWith("Delete the scheduled run 1 (Daily at 02:30)")) << Boxes.Asked[0].toStdString();
    EXPECT_EQ(TCrontabTestUser::Installed(), QString::fromUtf8(foreign));
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // The other tools of the main window, from its menus, on the way.
    WhenModal<TDatabaseInfoDlg>([](TDatabaseInfoDlg* info) {
      const QString text = Child<QPlainTextEdit>(info, "memInfo")->toPlainText();
      EXPECT_TRUE(text.startsWith("[Target DB]")) << text.toStdString();  // no source database here
      SaveScreenshot(info, QStringLiteral("journey-4-database-information"));
      Click(info, "btnClose");
    });
    ChooseMenuItem(form, "mnuDatabase", "actDatabaseInformation");
    WhenModal<TOptionsDlg>([](TOptionsDlg* options) {
      SaveScreenshot(options, QStringLiteral("journey-4-settings"));
      QTest::keyClick(options, Qt::Key_Escape);
    });
    ChooseMenuItem(form, "mnuTools", "actSettings");
    ChooseMenuItem(form, "mnuTools", "actShowLog");
    auto* log = form.findChild<QPlainTextEdit*>(QStringLiteral("memLog"));
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(WaitFor([&] { return log->toPlainText().contains(data); })) << log->toPlainText().toStdString();
    ChooseMenuItem(form, "mnuHelp", "actContent");
    EXPECT_EQ(Desktop.Opened.size(), 1);
    WhenModal<TAboutDlg>([](TAboutDlg* about) {
      SaveScreenshot(about, QStringLiteral("journey-4-about"));
      Click(about, "btnClose");
    });
    ChooseMenuItem(form, "mnuHelp", "actAbout");
    // The Window menu lists the three child windows; "Tile" shows them side by side.
    auto* windowMenu = Child<QMenu>(&form, "mnuWindow");
    Q_EMIT windowMenu->aboutToShow();
    QStringList listed;
    for (QAction* action : windowMenu->actions())
      if (action->objectName().startsWith("actWindow")) listed << QString(action->text()).remove(u'&');
    EXPECT_EQ(listed, QStringList({"1 Sql Query 1", "2 Scheduled Tasks", "3 Log"}));
    const QSize size = form.size();
    ChooseMenuItem(form, "mnuWindow", "actTileWindows");
    EXPECT_EQ(form.size(), size);  // the windows fit; the main window does not grow to tile them
    SaveScreenshot(&form, QStringLiteral("journey-4-tiled"));

    // 5. Logoff: the child windows close, nothing asked, the tree empties, the caption says so.
    ChooseMenuItem(form, "mnuDatabase", "actLogoff");
    EXPECT_FALSE(form.IsLoggedOn());
    EXPECT_EQ(Boxes.Asked.size(), 1);  // only the delete question of the scheduled run
    EXPECT_TRUE(form.ChildArea()->subWindowList().isEmpty());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(form.windowTitle(), "Quillmarrow -- Not Logged On");
    SaveScreenshot(&form, QStringLiteral("journey-5-logged-off"));
    EXPECT_TRUE(Boxes.Errors.isEmpty()) << Boxes.Errors.join("\n").toStdString();
    EXPECT_TRUE(form.close());
  });
  app->Run();
}
