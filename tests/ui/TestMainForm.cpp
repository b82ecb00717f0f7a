// The main window: logon at start, the actions by logon state, the start dialog and the way into
// the wizards (a recording starter stands in for them), driven on the real widgets.

#include <QAction>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "platform/UAppSettings.h"
#include "platform/URegistryStore.h"
#include "session/URecentList.h"
#include "ui/UBatchFileDlg.h"
#include "ui/UMainForm.h"
#include "ui/UMsSqlLogonForm.h"
#include "ui/USelectConvertTypeDlg.h"
#include "ui/USqliteLogonForm.h"
#include "ui/UStartDlg.h"
#include "ui/UWindowClasses.h"
#include "ui/UWizardStarter.h"

namespace {

// A destination whose factory is rebuilt on each SetKind, while Kinds records every kind in order,
// including the constructor's. For example, built as "MsSql" and then switched to SQLite, it holds
// {"MsSql","Sqlite"}.
class TTestDestDatabase : public TDestDatabase {
 public:
  explicit TTestDestDatabase(const QString& kind) { SetKind(kind); }
  // The factory stays owned by FFactory. SetKind replaces it, so a pointer taken before a switch
  // refers to a destroyed factory.
  TDBObjectFactory* Factory() const override { return FFactory.get(); }
  void SetKind(const QString& kind) override {
    FFactory = std::make_unique<TDBObjectFactory>(kind);
    Kinds << kind;
  }
  QStringList Kinds;

 private:
  std::unique_ptr<TDBObjectFactory> FFactory;
};

// Records each wizard request as its name, plus a space and the argument where there is one,
// instead of opening a wizard.
class TRecordingStarter : public TWizardStarter {
 public:
  void Import1To1(QWidget*, const QString& from) override { Calls << QStringLiteral("Import1To1 ") + from; }
  void ImportNTo1(QWidget*) override { Calls << QStringLiteral("ImportNTo1"); }
  void Open1To1(QWidget*, const QString& file) override { Calls << QStringLiteral("Open1To1 ") + file; }
  void OpenNTo1(QWidget*, const QString& file) override { Calls << QStringLiteral("OpenNTo1 ") + file; }
  QStringList Calls;
};

// Same lookup as the logon fixture's Child: a miss is reported by name and null is returned.
QAction* Action(QWidget* form, const char* name) {
  auto* action = form->findChild<QAction*>(QString::fromLatin1(name));
  EXPECT_NE(action, nullptr) << name;
  return action;
}

// The actions a user has before logon (or after a cancelled one), and once logged on.
const QStringList WithoutLogon{"About Quillmarrow", "Content",         "Database Information", "Exit",
                               "Logon",             "Open Exception File", "Scheduled Tasks",   "Settings...",
                               "Show Log",          "Version"};
// Both lists are sorted because the helpers sort before comparing. The logged-on list adds the
// import, session, batch, SQL and task actions, and has Logoff instead of Logon.
const QStringList WithLogon{"About Quillmarrow",
                            "Content",
                            "Create Batch File...",
                            "Database Information",
                            "Exit",
                            "Import 1 File to 1 Table",
                            "Import N Files to 1 Table",
                            "Logoff",
                            "Open 1 To 1 Session",
                            "Open Exception File",
                            "Open N To 1 Session",
                            "Open Sql File...",
                            "Scheduled Tasks",
                            "Select Task",
                            "Settings...",
                            "Show Log",
                            "Sql Query",
                            "Version"};

// The captions of the usable actions, without their mnemonics.
QStringList EnabledActions(QWidget* form) {
  QStringList captions;
  // Only actions owned directly by the window are scanned; ones owned by menus or dialogs are not.
  // Captionless actions are skipped, and "&Logon" becomes "Logon".
  for (QAction* action : form->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
    if (action->isEnabled() && !action->text().isEmpty()) captions << QString(action->text()).remove(u'&');
  captions.sort();
  return captions;
}

// The usable entries of the menus, submenus included, as a person finds them on opening each.
QStringList EnabledMenuEntries(QMainWindow* form) {
  QStringList captions;
  // std::function lets the lambda call itself for submenus. aboutToShow is emitted first, so menus
  // that fill or enable entries on opening are read as opened. A disabled or hidden submenu is not
  // entered.
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
      captions << QString(action->text()).remove(u'&');
      if (action->menu()) walk(action->menu());
    }
  };
  for (QAction* top : form->menuBar()->actions())
    if (top->menu()) walk(top->menu());
  captions.sort();
  return captions;
}

// The usable buttons of the toolbar.
QStringList EnabledToolButtons(QMainWindow* form) {
  QStringList captions;
  // Found by the name "tbMain". The result is not sorted, so it follows child order, and isVisible
  // holds only once the window is shown.
  for (QToolButton* button : form->findChild<QToolBar*>(QStringLiteral("tbMain"))->findChildren<QToolButton*>())
    if (button->isVisible() && button->isEnabled()) captions << QString(button->text()).remove(u'&');
  return captions;
}

// Fixture for the main-window tests. It shares one SQLite destination, one recording starter and
// one set of recorded boxes across the windows each test builds.
class MainForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The file dialogs as widgets, which the test can answer, whatever the desktop offers.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Class registration runs once for the suite, after the file dialogs are switched to widgets.
    RegisterProgramClasses();
    RegisterWindowClasses();
  }
  void SetUp() override {
    // Each test starts from default stored settings, and the start-dialog flag is reset so the
    // dialog may appear again.
    QFile::remove(TRegistryStore::StoreFileName());
    TAppSettings::Load();
    TMainForm::ResetStartDialogShown();
    DatabaseFile = MakeTestFolder(QStringLiteral("main")) + QStringLiteral("/target.db");
  }

  // Answers the SQLite logon dialog with the test's database file.
  void LogOnWhenAsked() {
    // DatabaseFile is read when the dialog opens, so it is the path set in SetUp.
    WhenModal<TSqliteLogonForm>([this](TSqliteLogonForm* form) {
      auto* database = form->findChild<QLineEdit*>(QStringLiteral("edtDatabase"));
      database->setFocus();
      // Typing over a selection replaces it, so no Backspace is needed here.
      QTest::keyClick(database, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(database, DatabaseFile);
      QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnConnect")), Qt::LeftButton);
    });
  }
  // Shows the window; it logs on at once (LogOnWhenAsked answers).
  void ShowLoggedOn(TMainForm& form) {
    LogOnWhenAsked();
    form.show();
    // The logon runs after show returns, so the test polls until the window reports it.
    ASSERT_TRUE(WaitFor([&] { return form.IsLoggedOn(); }));
  }

  QString DatabaseFile;
  TRecordedMessageBoxes Boxes;  // no real message box may block a test
  // Shared by every window in a test, so a connection opened by one is still open for the next.
  TTestDestDatabase Database{QStringLiteral("Sqlite")};
  TRecordingStarter Starter;
};

TEST_F(MainForm, CaptionTellsWhetherADatabaseIsLoggedOn) {
  TMainForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Quillmarrow -- Not Logged On");
  form.SetLoggedOn(true);
  EXPECT_EQ(form.windowTitle(), "Quillmarrow");
  form.SetLoggedOn(false);
  EXPECT_EQ(form.windowTitle(), "Quillmarrow -- Not Logged On");
  EXPECT_TRUE(form.close());
}

TEST_F(MainForm, CancelledLogonAtStartLeavesOnlyTheActionsWithoutALogonAndNoStartDialog) {
  TMainForm form(&Database);
  bool startDialogShown = false;
  // The logon is refused with Escape. The start-dialog handler only records whether that dialog
  // appears.
  WhenModal<TSqliteLogonForm>([](TSqliteLogonForm* logon) { QTest::keyClick(logon, Qt::Key_Escape); });
  WhenModal<TStartDlg>([&](TStartDlg* start) { startDialogShown = true; start->reject(); }, 1500, false);
  form.show();
  // A predicate that never holds makes WaitFor a plain 2500 ms wait, giving a late dialog time to
  // show.
  WaitFor([] { return false; }, 2500);
  EXPECT_FALSE(startDialogShown);
  EXPECT_FALSE(form.IsLoggedOn());
  EXPECT_EQ(form.windowTitle(), "Quillmarrow -- Not Logged On");
  EXPECT_EQ(EnabledActions(&form), WithoutLogon);
  // The menus offer the same, and the Window menu its "Database" panel (no windows to arrange);
  // the toolbar only "Logon".
  QStringList menuEntries = WithoutLogon;
  // The Window menu's "Database" panel entry is the one addition to the actions.
  menuEntries << "Database";
  menuEntries.sort();
  EXPECT_EQ(EnabledMenuEntries(&form), menuEntries);
  EXPECT_EQ(EnabledToolButtons(&form), QStringList{"Logon"});
  SaveScreenshot(&form, QStringLiteral("main_not_logged_on"));
}

TEST_F(MainForm, StartDialogOnceAfterLogonAndNotAgainOnceTheUserSaidSo) {
  {
    TMainForm form(&Database);
    WhenModal<TStartDlg>([](TStartDlg* start) {
      EXPECT_EQ(start->windowTitle(), "Start a task - Quillmarrow");
      QStringList links;
      for (auto* link : start->findChildren<QCommandLinkButton*>()) links << link->text();
      links.sort();
      EXPECT_EQ(links, (QStringList{"Session - 1 File To 1 Table", "Session - N Files To 1 Table",
                                    "Wizard - 1 File To 1 Table", "Wizard - N Files To 1 Table"}));
      auto* notShow = start->findChild<QCheckBox*>(QStringLiteral("chkNotShowOnStart"));
      EXPECT_FALSE(notShow->isChecked());
      SaveScreenshot(start, QStringLiteral("start_dialog"));
      // Clicks at x=8, halfway down, then expects the box to be checked.
      QTest::mouseClick(notShow, Qt::LeftButton, {}, QPoint(8, notShow->height() / 2));
      EXPECT_TRUE(notShow->isChecked());
      QTest::mouseClick(start->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    });
    ShowLoggedOn(form);
    // No modal widget left means the start dialog has closed.
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(form.windowTitle(), "Quillmarrow");
    SaveScreenshot(&form, QStringLiteral("main_logged_on"));
  }
  // The first window is gone here, and the choice must be stored as "-1" under the product key.
  TRegistryStore store;
  ASSERT_TRUE(store.OpenKey(TAppSettings::ProductRegistryKey(), false));
  EXPECT_EQ(store.ReadString(QStringLiteral("NotShowLaunch")), "-1");

  // The next start: settings read afresh, a new process's start dialog flag.
  TAppSettings::Load();
  // Reset as a fresh process would be, so only the stored setting can keep the dialog away.
  TMainForm::ResetStartDialogShown();
  EXPECT_FALSE(TAppSettings::Current().ShowLaunch);
  // Disconnecting the shared destination makes the second window log on through the dialog again.
  Database.Factory()->GetConnection()->Disconnect();
  TMainForm next(&Database);
  ShowLoggedOn(next);
  // A one-second wait during which no modal dialog may appear.
  WaitFor([] { return false; }, 1000);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainForm, ActionsStartTheWizardsWithTheirChoices) {
  // Keeps the start dialog away, so only the dialogs this test answers appear.
  TAppSettings::SaveShowLaunch(false);
  TMainForm form(&Database);
  form.SetWizardStarter(&Starter);
  ShowLoggedOn(form);
  EXPECT_EQ(EnabledActions(&form), WithLogon);

  // Choosing rbUrl and accepting with Return sends "Import1To1 Url" to the starter. ImportNTo1
  // opens no dialog and is recorded without an argument.
  WhenModal<TSelectConvertTypeDlg>([](TSelectConvertTypeDlg* select) {
    EXPECT_EQ(select->windowTitle(), "Select Convert Type");
    QTest::mouseClick(select->findChild<QRadioButton*>(QStringLiteral("rbUrl")), Qt::LeftButton, {}, QPoint(8, 8));
    SaveScreenshot(select, QStringLiteral("select_convert_type"));
    QTest::keyClick(select, Qt::Key_Return);
  });
  Action(&form, "actImport1To1")->trigger();
  Action(&form, "actImportNTo1")->trigger();

  // A chosen file reaches the starter as the start dialog's recent sessions show; here the
  // dialogs' filters and default extensions.
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->nameFilters(), QStringList{"1 To 1 Json Import Session (*.jif)"});
    EXPECT_EQ(dialog->defaultSuffix(), "jif");
    // A rejected file dialog calls nothing, so the two opens add no entries to Calls.
    dialog->reject();
  });
  Action(&form, "actOpen1To1Session")->trigger();
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->nameFilters(), QStringList{"N To 1 Json Import Session (*.jin)"});
    EXPECT_EQ(dialog->defaultSuffix(), "jin");
    dialog->reject();
  });
  Action(&form, "actOpenNTo1Session")->trigger();

  EXPECT_EQ(Starter.Calls, (QStringList{"Import1To1 Url", "ImportNTo1"}));
}

TEST_F(MainForm, StartDialogLinksAndRecentSessions) {
  TAppSettings::SaveShowLaunch(false);
  const QString folder = MakeTestFolder(QStringLiteral("recent"));
  TRecentList recent;
  recent.SetKey(TAppSettings::ProductRegistryKey() + QStringLiteral("\\NTo1SessionList"));
  // Added oldest first; the menu below must list the newest first.
  for (const QString& name : {QStringLiteral("/older.jin"), QStringLiteral("/newer.jin")}) {
    WriteBytes(folder + name, "[Load]\n");
    recent.Add(folder + name);
  }
  TMainForm form(&Database);
  form.SetWizardStarter(&Starter);
  ShowLoggedOn(form);

  WhenModal<TStartDlg>([](TStartDlg* start) {
    // No 1-to-1 sessions are remembered, so that button stays off.
    EXPECT_FALSE(start->findChild<QToolButton*>(QStringLiteral("btnRecent1To1"))->isEnabled());
    // The N-to-1 wizard link sends "ImportNTo1".
    QTest::mouseClick(start->findChild<QCommandLinkButton*>(QStringLiteral("lnkWizardNTo1")), Qt::LeftButton);
  });
  Action(&form, "actSelectTask")->trigger();
  WhenModal<TStartDlg>([&](TStartDlg* start) {
    auto* button = start->findChild<QToolButton*>(QStringLiteral("btnRecentNTo1"));
    ASSERT_TRUE(button->isEnabled());
    const QList<QAction*> entries = button->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->data().toString(), folder + "/newer.jin");
    // The second entry is older.jin, which reaches the starter as "OpenNTo1 <path>".
    entries[1]->trigger();
  });
  Action(&form, "actSelectTask")->trigger();
  EXPECT_EQ(Starter.Calls, (QStringList{"ImportNTo1", "OpenNTo1 " + folder + "/older.jin"}));
}

TEST_F(MainForm, LogoffDisablesTheActionsThatNeedALogon) {
  TAppSettings::SaveShowLaunch(false);
  TMainForm form(&Database);
  ShowLoggedOn(form);
  Action(&form, "actLogoff")->trigger();
  EXPECT_FALSE(Database.Factory()->GetConnection()->IsConnected());
  EXPECT_EQ(form.windowTitle(), "Quillmarrow -- Not Logged On");
  EXPECT_EQ(EnabledActions(&form), WithoutLogon);

  // Logon again opens the dialog on the entry used last.
  WhenModal<TSqliteLogonForm>([&](TSqliteLogonForm* logon) {
    EXPECT_EQ(logon->findChild<QLineEdit*>(QStringLiteral("edtDatabase"))->text(), DatabaseFile);
    // Return accepts the dialog with the file it was filled with.
    QTest::keyClick(logon, Qt::Key_Return);
  });
  Action(&form, "actLogon")->trigger();
  EXPECT_TRUE(form.IsLoggedOn());
  EXPECT_EQ(form.windowTitle(), "Quillmarrow");
}

TEST_F(MainForm, ChoosingAnotherKindInTheLogonDialogSwitchesTheDestinationAndIsRemembered) {
  // A local SQL Server destination instead of the fixture's SQLite one.
  TTestDestDatabase database(QStringLiteral("MsSql"));
  TAppSettings::SaveShowLaunch(false);
  {
    TMainForm form(&database);
    WhenModal<TMsSqlLogonForm>([](TMsSqlLogonForm* logon) {
      auto* kinds = logon->findChild<QComboBox*>(QStringLiteral("cbbDBType"));
      EXPECT_TRUE(kinds->isVisible());
      EXPECT_EQ(kinds->currentText(), "SQL Server");
      kinds->setFocus();
      // One step down selects SQLite. The SQLite dialog then replaces this one and is answered by
      // LogOnWhenAsked.
      QTest::keyClick(kinds, Qt::Key_Down);  // "SQLite"
    });
    LogOnWhenAsked();
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.IsLoggedOn(); }));
    // The constructor's kind, then the switch.
    EXPECT_EQ(database.Kinds, (QStringList{"MsSql", "Sqlite"}));
    EXPECT_EQ(database.Factory()->GetDBType(), "Sqlite");
    form.close();
  }
  // The next window begins with the kind chosen last.
  TTestDestDatabase next(QStringLiteral("MsSql"));
  // Building the window alone switches the destination to the remembered kind.
  TMainForm form(&next);
  EXPECT_EQ(next.Factory()->GetDBType(), "Sqlite");
}

}  // namespace

TEST_F(MainForm, TheWindowMenuListsArrangesAndClosesTheChildWindows) {
  TMainForm form;
  form.show();
  auto* menu = form.findChild<QMenu*>(QStringLiteral("mnuWindow"));
  ASSERT_NE(menu, nullptr);
  // Emits aboutToShow so the menu rebuilds its window entries, then keeps the entries named
  // "actWindow…", marking the checked one " (active)".
  const auto listed = [&] {
    Q_EMIT menu->aboutToShow();
    QStringList titles;
    for (QAction* action : menu->actions())
      if (action->objectName().startsWith("actWindow"))
        titles << action->text() + (action->isChecked() ? " (active)" : "");
    return titles;
  };
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_FALSE(Action(menu, "actTileWindows")->isEnabled());
  // "[*]" is Qt's placeholder for the modified mark. The window added last becomes the active one.
  for (const QString& title : {QStringLiteral("Orders & Items[*]"), QStringLiteral("Log")}) {
    auto* child = new QWidget;
    child->setWindowTitle(title);
    form.ChildArea()->addSubWindow(child)->show();
  }
  // A changed window's title shows its "*" where the title's placeholder is, as on its title bar.
  EXPECT_EQ(listed(), (QStringList{"&1 Orders && Items", "&2 Log (active)"}));
  // setWindowModified shows the "*" at the placeholder.
  form.ChildArea()->subWindowList().first()->widget()->setWindowModified(true);
  EXPECT_EQ(listed(), (QStringList{"&1 Orders && Items*", "&2 Log (active)"}));
  // actWindow1 activates the first window.
  menu->findChild<QAction*>("actWindow1")->trigger();
  EXPECT_EQ(form.ChildArea()->activeSubWindow()->windowTitle(), "Orders & Items[*]");
  Action(menu, "actTileWindows")->trigger();
  const QList<QMdiSubWindow*> windows = form.ChildArea()->subWindowList();
  // After tiling, the two windows no longer share a corner.
  EXPECT_NE(windows[0]->geometry().topLeft(), windows[1]->geometry().topLeft());
  SaveScreenshot(&form, QStringLiteral("main_tiled_windows"));
  Action(menu, "actCloseAllWindows")->trigger();
  EXPECT_TRUE(form.ChildArea()->subWindowList().isEmpty());
  EXPECT_TRUE(form.close());
}

TEST_F(MainForm, BatchFilesTakeTheLogonInUseAndScheduledTasksOpenAsAChildWindow) {
  TAppSettings::SaveShowLaunch(false);
  TMainForm form(&Database);
  ShowLoggedOn(form);
  QString panel;
  WhenModal<TBatchFileDlg>([&](TBatchFileDlg* dialog) {
    // The title is read inside the handler, while the dialog still exists; it must name the
    // logged-on SQLite kind.
    panel = dialog->findChild<QGroupBox*>(QStringLiteral("grpTargetDB"))->title();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  Action(&form, "actCreateBatchFile")->trigger();
  EXPECT_EQ(panel, "SQLite (Target DB)");
  Action(&form, "actScheduledTasks")->trigger();
  // Scheduled Tasks opens as a single child window, not a modal dialog.
  ASSERT_EQ(form.ChildArea()->subWindowList().size(), 1);
  EXPECT_EQ(form.ChildArea()->subWindowList().first()->windowTitle(), "Scheduled Tasks");
  EXPECT_TRUE(form.close());
}
