/*
 * Main window: an MDI area of child windows with a dockable database tree, menus and a tool bar
 * whose actions open wizards, sessions, SQL windows, the log and dialogs. Logon state is the hub.
 * IsLoggedOn asks the destination factory's connection, and SetLoggedOn re-enables actions, hands
 * the factory to the tree and the batch file creator, and updates the title and status bar. It
 * runs after construction, each logon, logoff and kind switch. The first show posts Start, which
 * logs on and may offer the start dialog. Closing and logging off first close every child window
 * and stop when any stays open. Window geometry and the last database kind are kept in the
 * registry store.
 */
#include "ui/UMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "access/UConnection.h"
#include "connection/UDBFacade.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "platform/UAppSettings.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URegistryStore.h"
#include "platform/UUserFolders.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "session/USessionFileSetting.h"
#include "ui/UAboutDlg.h"
#include "ui/UBatchFileDlg.h"
#include "ui/UChildWindow.h"
#include "ui/UDatabaseInfoDlg.h"
#include "ui/UDatabaseTree.h"
#include "ui/UHelp.h"
#include "ui/ULogWindow.h"
#include "ui/UDBLogonDlg.h"
#include "ui/UMessageBoxes.h"
#include "ui/UOptionsDlg.h"
#include "ui/UProductIcon.h"
#include "ui/UScheduledRunsWindow.h"
#include "ui/USqlWindow.h"
#include "ui/USelectConvertTypeDlg.h"
#include "ui/UStartDlg.h"
#include "ui/UWizardStarter.h"

namespace {

// The start dialog shows once per process, however often a main window is made.
bool StartDialogShown = false;

// The "MainForm" subkey under the product key holds the window's geometry.
const QString MainFormKey = TAppSettings::ProductRegistryKey() + QStringLiteral("\\MainForm");

// "1 To 1 Json Import Session (*.jif)|*.jif" as a file dialog's filter.
QString DialogFilter(const QString& filter) { return filter.section(u'|', 0, 0); }

// Registry values of the window are a preference: a store that cannot be written must not stop
// the window.
void WriteProductValue(const QString& key, const QString& name, const QString& value) {
  // Any Exception from opening or writing the key is logged and dropped.
  try {
    TRegistryStore store;
    store.OpenKey(key, true);
    store.WriteString(name, value);
  } catch (const Exception& error) {
    TLog::GetLogger().Error(error.Message());
  }
}

QString ReadProductValue(const QString& key, const QString& name) {
  TRegistryStore store;
  // A missing key, or one that does not open for reading, reads as an empty string, which callers
  // take as "no value".
  if (!store.KeyExists(key) || !store.OpenKey(key, false)) return QString();
  return store.ReadString(name);
}

}  // namespace

TMainForm::TMainForm(TDestDatabase* database, QWidget* parent)
    : QMainWindow(parent),
      FDatabase(database),
      FChildArea(new QMdiArea(this)),
      FDatabaseTree(new TDatabaseTree(this)),
      FBatchFileCreator(std::make_unique<TLogonBatchFileCreator>()) {
  setObjectName(QStringLiteral("MainForm"));
  // Every window of the program shows the product's icon, the child windows too.
  QApplication::setWindowIcon(ProductIcon());
  setCentralWidget(FChildArea);
  FChildArea->setAccessibleName(tr("Windows"));
  FChildArea->setTabsClosable(true);
  // The database on the left, as in every database tool; it can be closed and comes back with its
  // menu item.
  auto* dock = new QDockWidget(tr("Database"), this);
  dock->setObjectName(QStringLiteral("dckDatabase"));
  dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  dock->setWidget(FDatabaseTree);
  FDatabaseTree->setAccessibleName(tr("Database"));
  FDatabaseTree->SetChildArea(FChildArea);
  connect(FDatabaseTree, &TDatabaseTree::SqlWindowRequested, this, &TMainForm::OpenSqlWindow);
  addDockWidget(Qt::LeftDockWidgetArea, dock);
  // The dock starts 260 px wide.
  resizeDocks({dock}, {260}, Qt::Horizontal);
  CreateActions();
  CreateMenusAndToolBar();
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  FConnectionLabel = new QLabel(statusBar());
  FConnectionLabel->setObjectName(QStringLiteral("lblConnection"));
  FConnectionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long file name or server description must not widen the window; the tooltip has it all.
  FConnectionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusBar()->addWidget(FConnectionLabel, 1);
  resize(1024, 720);
  // Runs after the default resize, so a stored geometry replaces 1024 by 720, and with none stored
  // the default stays.
  RestoreGeometry();

  // The logon dialog of the kind used last, so a user of SQLite or PostgreSQL is not asked for a
  // SQL Server first.
  if (FDatabase && !IsLoggedOn()) {
    const QString kind = ReadProductValue(TAppSettings::ProductRegistryKey(), LastKindValue());
    // The kind is switched only when one is stored and it differs from the current factory's type.
    // A failed switch is logged and the window keeps the current kind.
    if (!kind.isEmpty() && FDatabase->Factory() && kind != FDatabase->Factory()->GetDBType()) {
      try {
        FDatabase->SetKind(kind);
      } catch (const Exception& error) {
        TLog::GetLogger().Error(error.Message());
      }
    }
  }
  // Sets actions, title and status from the real connection state rather than assuming logged off.
  SetLoggedOn(IsLoggedOn());
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateActions() {
  // Each action gets its status tip from its text without the mnemonic: "Log&off" gives "Logoff".
  const auto action = [this](const QString& name, const QString& text, QStyle::StandardPixmap icon, auto slot) {
    auto* result = new QAction(style()->standardIcon(icon), text, this);
    result->setObjectName(name);
    result->setStatusTip(QString(text).remove(u'&'));
    connect(result, &QAction::triggered, this, slot);
    return result;
  };
  FLogon = action(QStringLiteral("actLogon"), tr("&Logon"), QStyle::SP_DialogYesButton, &TMainForm::Logon);
  FLogoff = action(QStringLiteral("actLogoff"), tr("Log&off"), QStyle::SP_DialogNoButton, &TMainForm::Logoff);
  FImport1To1 = action(QStringLiteral("actImport1To1"), tr("Import &1 File to 1 Table"), QStyle::SP_FileIcon,
                       &TMainForm::Import1To1);
  FImportNTo1 = action(QStringLiteral("actImportNTo1"), tr("Import &N Files to 1 Table"), QStyle::SP_DirIcon,
                       &TMainForm::ImportNTo1);
  FOpen1To1 = action(QStringLiteral("actOpen1To1Session"), tr("&Open 1 To 1 Session"), QStyle::SP_DialogOpenButton,
                     &TMainForm::Open1To1Session);
  FOpenNTo1 = action(QStringLiteral("actOpenNTo1Session"), tr("Open N &To 1 Session"), QStyle::SP_DialogOpenButton,
                     &TMainForm::OpenNTo1Session);
  FSelectTask = action(QStringLiteral("actSelectTask"), tr("&Select Task"), QStyle::SP_FileDialogStart,
                       &TMainForm::SelectTask);
  FSqlQuery = action(QStringLiteral("actSqlQuery"), tr("S&ql Query"), QStyle::SP_FileDialogNewFolder, &TMainForm::SqlQuery);
  FOpenSqlFile = action(QStringLiteral("actOpenSqlFile"), tr("Open Sql &File..."), QStyle::SP_DialogOpenButton,
                        &TMainForm::OpenSqlFile);
  FCreateBatchFile = action(QStringLiteral("actCreateBatchFile"), tr("Create &Batch File..."),
                            QStyle::SP_FileDialogDetailedView, &TMainForm::CreateBatchFile);
  FScheduledTasks = action(QStringLiteral("actScheduledTasks"), tr("Scheduled &Tasks"), QStyle::SP_BrowserReload,
                           &TMainForm::ScheduledTasks);
  FSettings = action(QStringLiteral("actSettings"), tr("&Settings..."), QStyle::SP_FileDialogContentsView,
                     &TMainForm::Settings);
  FDatabaseInformation = action(QStringLiteral("actDatabaseInformation"), tr("Database &Information"),
                                QStyle::SP_DriveHDIcon, &TMainForm::DatabaseInformation);
  FShowLog = action(QStringLiteral("actShowLog"), tr("Show &Log"), QStyle::SP_FileDialogListView, &TMainForm::ShowLog);
  FOpenExceptionFile = action(QStringLiteral("actOpenExceptionFile"), tr("Open &Exception File"),
                              QStyle::SP_MessageBoxWarning, &TMainForm::OpenExceptionFileAction);
  FContent = action(QStringLiteral("actContent"), tr("&Content"), QStyle::SP_DialogHelpButton, &TMainForm::Content);
  FVersion = action(QStringLiteral("actVersion"), tr("&Version"), QStyle::SP_MessageBoxInformation,
                    &TMainForm::ShowVersion);
  FAbout = action(QStringLiteral("actAbout"), tr("&About Quillmarrow"), QStyle::SP_MessageBoxInformation,
                  &TMainForm::About);
  FContent->setShortcut(QKeySequence::HelpContents);
  // Exit calls close, so it goes through closeEvent and its child window check.
  FExit = action(QStringLiteral("actExit"), tr("E&xit"), QStyle::SP_DialogCloseButton, &QWidget::close);
  FImport1To1->setShortcut(QKeySequence::New);
  FOpen1To1->setShortcut(QKeySequence::Open);
  FExit->setShortcut(QKeySequence::Quit);
}

void TMainForm::CreateMenusAndToolBar() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("mnuFile"));
  file->addAction(FImport1To1);
  file->addAction(FImportNTo1);
  file->addSeparator();
  file->addAction(FSqlQuery);
  file->addAction(FOpenSqlFile);
  // The SQL files opened last, most recent first; read as the menu opens.
  QMenu* recent = file->addMenu(tr("&Recent Sql Files"));
  recent->setObjectName(QStringLiteral("mnuRecentSqlFiles"));
  connect(recent, &QMenu::aboutToShow, this, [this, recent] {
    recent->clear();
    const QStringList files = TSqlWindow::RecentFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
      // Entries are numbered 1 to 9, and the tenth gets "&0" from (i+1)%10. A "&" in a path is
      // doubled so it shows as written and is not taken as a mnemonic.
      QAction* entry = recent->addAction(QStringLiteral("&%1 ").arg((i + 1) % 10) + QString(files[i]).replace(u'&', QStringLiteral("&&")));
      // Recent files open SQL windows, so they are disabled while logged off.
      entry->setEnabled(IsLoggedOn());
      // The path is captured by value, since the list is gone when the entry fires.
      connect(entry, &QAction::triggered, this, [this, file = files[i]] {
        TSqlWindow::Open(FChildArea, FDatabase->Factory(), file);
      });
    }
    // With no files, one disabled "(none)" entry keeps the menu from showing empty.
    if (files.isEmpty()) recent->addAction(tr("(none)"))->setEnabled(false);
  });
  file->addSeparator();
  file->addAction(FOpen1To1);
  file->addAction(FOpenNTo1);
  file->addSeparator();
  file->addAction(FExit);
  QMenu* database = menuBar()->addMenu(tr("&Database"));
  database->setObjectName(QStringLiteral("mnuDatabase"));
  database->addAction(FLogon);
  database->addAction(FLogoff);
  database->addSeparator();
  database->addAction(FDatabaseInformation);
  QMenu* toolsMenu = menuBar()->addMenu(tr("&Tools"));
  toolsMenu->setObjectName(QStringLiteral("mnuTools"));
  toolsMenu->addAction(FCreateBatchFile);
  toolsMenu->addAction(FScheduledTasks);
  toolsMenu->addSeparator();
  toolsMenu->addAction(FShowLog);
  toolsMenu->addAction(FOpenExceptionFile);
  toolsMenu->addSeparator();
  toolsMenu->addAction(FSettings);
  CreateWindowMenu();
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  help->addAction(FContent);
  help->addSeparator();
  help->addAction(FVersion);
  help->addAction(FAbout);

  QToolBar* tools = addToolBar(tr("Tools"));
  tools->setObjectName(QStringLiteral("tbMain"));
  tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tools->setMovable(false);
  tools->addAction(FLogon);
  tools->addAction(FLogoff);
  tools->addSeparator();

  // Builds a tool button whose instant popup menu holds two actions that remain the actions' only
  // tool bar entry.
  const auto dropDown = [this, tools](const QString& name, const QString& text, QStyle::StandardPixmap icon,
                                      QAction* first, QAction* second) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name + QStringLiteral("Menu"));
    menu->addAction(first);
    menu->addAction(second);
    auto* button = new QToolButton(tools);
    button->setObjectName(name);
    button->setText(text);
    button->setAccessibleName(QString(text).remove(u'&'));
    button->setToolTip(QString(text).remove(u'&'));
    button->setIcon(style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    tools->addWidget(button);
    // The button is usable while either of its actions is.
    const auto follow = [button, first, second] { button->setEnabled(first->isEnabled() || second->isEnabled()); };
    // The button is re-evaluated on every change of either action, so disabling both in
    // SetLoggedOn disables it.
    connect(first, &QAction::changed, button, follow);
    connect(second, &QAction::changed, button, follow);
  };
  dropDown(QStringLiteral("btnImportJson"), tr("Import JSON"), QStyle::SP_ArrowDown, FImport1To1, FImportNTo1);
  dropDown(QStringLiteral("btnOpenSession"), tr("Open Session"), QStyle::SP_DialogOpenButton, FOpen1To1, FOpenNTo1);
  tools->addSeparator();
  tools->addAction(FSelectTask);
}

void TMainForm::CreateWindowMenu() {
  QMenu* window = menuBar()->addMenu(tr("&Window"));
  window->setObjectName(QStringLiteral("mnuWindow"));
  const auto add = [this, window](const QString& name, const QString& text, auto slot) {
    QAction* action = window->addAction(text, FChildArea, slot);
    action->setObjectName(name);
    action->setStatusTip(QString(text).remove(u'&'));
    return action;
  };
  // The dock already exists, since the constructor creates it before the menus. Its toggle action
  // shows or hides it and stays checked while it is visible.
  if (auto* dock = findChild<QDockWidget*>(QStringLiteral("dckDatabase"))) {
    QAction* show = dock->toggleViewAction();
    show->setObjectName(QStringLiteral("actShowDatabase"));
    show->setText(tr("&Database"));
    window->addAction(show);
    window->addSeparator();
  }
  // Tile goes to TileWindows, not to the area's own tiling.
  QAction* tile = window->addAction(tr("&Tile"), this, &TMainForm::TileWindows);
  tile->setObjectName(QStringLiteral("actTileWindows"));
  tile->setStatusTip(tr("Tile"));
  QAction* cascade = add(QStringLiteral("actCascadeWindows"), tr("&Cascade"), &QMdiArea::cascadeSubWindows);
  window->addSeparator();
  QAction* next = add(QStringLiteral("actNextWindow"), tr("Ne&xt"), &QMdiArea::activateNextSubWindow);
  next->setShortcut(QKeySequence::NextChild);
  QAction* previous = add(QStringLiteral("actPreviousWindow"), tr("Pre&vious"), &QMdiArea::activatePreviousSubWindow);
  previous->setShortcut(QKeySequence::PreviousChild);
  QAction* closeAll = add(QStringLiteral("actCloseAllWindows"), tr("Close &All"), &QMdiArea::closeAllSubWindows);
  // This separator marks where the window list begins; everything after it is rebuilt each time
  // the menu opens.
  QAction* listStart = window->addSeparator();
  // The open windows, numbered for the keyboard, the active one checked; rebuilt as the menu opens.
  connect(window, &QMenu::aboutToShow, this, [this, window, listStart, tile, cascade, next, previous, closeAll] {
    const QList<QAction*> actions = window->actions();
    for (qsizetype i = actions.indexOf(listStart) + 1; i < actions.size(); ++i) {
      window->removeAction(actions[i]);
      // Old entries are removed from the menu now and deleted once control returns to the event
      // loop.
      actions[i]->deleteLater();
    }
    const QList<QMdiSubWindow*> windows = FChildArea->subWindowList();
    // Arranging and moving between windows are disabled while none are open.
    for (QAction* action : {tile, cascade, next, previous, closeAll}) action->setEnabled(!windows.isEmpty());
    listStart->setVisible(!windows.isEmpty());
    for (qsizetype i = 0; i < windows.size(); ++i) {
      QMdiSubWindow* child = windows[i];
      // Only the first nine get a mnemonic: "&1 " to "&9 ", then "10 ".
      const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
      // The title as the window's own title bar shows it: "[*]" is where a changed window's "*" goes.
      const bool changed = child->isWindowModified() || (child->widget() && child->widget()->isWindowModified());
      QString title = child->windowTitle().replace(QStringLiteral("[*]"), changed ? QStringLiteral("*") : QString());
      // A "&" in a title is doubled so it shows as written.
      QAction* action = window->addAction(number + title.replace(QStringLiteral("&"), QStringLiteral("&&")));
      action->setObjectName(QStringLiteral("actWindow%1").arg(i + 1));
      action->setCheckable(true);
      action->setChecked(child == FChildArea->activeSubWindow());
      // Choosing an entry activates the window it was built for.
      connect(action, &QAction::triggered, FChildArea, [this, child] { FChildArea->setActiveSubWindow(child); });
    }
  });
}

void TMainForm::TileWindows() {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* child : FChildArea->subWindowList())
    if (child->isVisible() && !child->isMinimized()) windows << child;
  if (windows.isEmpty()) return;
  const QRect room = FChildArea->viewport()->rect();
  const int count = int(windows.size());
  // Five windows give ceil(sqrt(5)) = 3 columns and (5+2)/3 = 2 rows: the first row has 3 tiles of
  // a third of the width, and the last row 2 tiles of half the width each.
  const int columns = int(std::ceil(std::sqrt(double(count))));
  const int rows = (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    const int row = i / columns;
    // The last row's windows share its width.
    const int inRow = row == rows - 1 ? count - row * columns : columns;
    const int column = i - row * columns;
    // Each edge is computed as width*column/inRow, so neighbours share a border with no gap; the
    // -1 makes the right and bottom edges inclusive.
    const QRect tile(QPoint(room.left() + room.width() * column / inRow, room.top() + room.height() * row / rows),
                     QPoint(room.left() + room.width() * (column + 1) / inRow - 1, room.top() + room.height() * (row + 1) / rows - 1));
    // A maximized window is restored first so the new geometry holds.
    if (windows[i]->isMaximized()) windows[i]->showNormal();
    windows[i]->setGeometry(tile);
    FitIntoArea(windows[i]);
  }
}

bool TMainForm::IsLoggedOn() const {
  // Logged on needs a database, a factory and a connected connection; any one missing means no.
  return FDatabase && FDatabase->Factory() && FDatabase->Factory()->GetConnection()->IsConnected();
}

void TMainForm::SetLoggedOn(bool loggedOn) {
  // Logon is offered only while logged off and with a database to log on to.
  FLogon->setEnabled(!loggedOn && FDatabase);
  for (QAction* action :
       {FLogoff, FImport1To1, FImportNTo1, FOpen1To1, FOpenNTo1, FSelectTask, FSqlQuery, FOpenSqlFile, FCreateBatchFile})
    action->setEnabled(loggedOn);
  // The recent SQL files open SQL windows, which need the logon as "Open Sql File" does.
  if (auto* recent = findChild<QMenu*>(QStringLiteral("mnuRecentSqlFiles"))) recent->menuAction()->setEnabled(loggedOn);
  // While logged off the tree gets no factory.
  FDatabaseTree->SetFactory(loggedOn && FDatabase ? FDatabase->Factory() : nullptr);
  // A new kind brings a new factory: the batch files take the logon of the one in use.
  FBatchFileCreator->DestLogonOption =
      loggedOn && FDatabase && FDatabase->Factory() ? FDatabase->Factory()->GetLogon()->LogonOption() : nullptr;
  setWindowTitle(loggedOn ? QStringLiteral("Quillmarrow") : QStringLiteral("Quillmarrow -- Not Logged On"));
  // The status line reads "<provider>: <connection description>", and the tooltip has it whole
  // when the label cuts it.
  if (loggedOn && FDatabase)
    FConnectionLabel->setText(FDatabase->Factory()->GetConnection()->ProviderName() + QStringLiteral(": ") +
                              FDatabase->Factory()->GetLogon()->GetConnectionDescription());
  else
    FConnectionLabel->setText(tr("Not logged on"));
  FConnectionLabel->setToolTip(FConnectionLabel->text());
}

void TMainForm::Logon() {
  if (!FDatabase) return;
  TDBLogonDlg::SetKindChoiceOffered(true);
  bool connected = false;
  // Choosing another kind in the dialog closes it; the destination then becomes that kind and
  // its own dialog opens.
  for (;;) {
    // The result is discarded before each attempt, so only a kind taken after this logon counts.
    TDBLogonDlg::TakeRequestedKind();
    try {
      connected = TDBFacade(FDatabase->Factory()).Logon();
    } catch (const Exception& error) {
      // A logon that throws shows its message and leaves connected false.
      TMessageBoxes::ShowError(this, error.Message());
    }
    const QString kind = TDBLogonDlg::TakeRequestedKind();
    if (kind.isEmpty()) break;
    // The tree and the batch files borrow the factory that the new kind replaces.
    SetLoggedOn(false);
    try {
      FDatabase->SetKind(kind);
    } catch (const Exception& error) {
      TMessageBoxes::ShowError(this, error.Message());
      // A kind that cannot be set ends the loop; connected keeps the result of the last attempt.
      break;
    }
    // The kind is remembered only once SetKind has succeeded, and the next start opens its dialog.
    WriteProductValue(TAppSettings::ProductRegistryKey(), LastKindValue(), kind);
  }
  TDBLogonDlg::SetKindChoiceOffered(false);
  SetLoggedOn(connected);
}

void TMainForm::Logoff() {
  if (!FDatabase) return;
  // A changed SQL window asks to be saved first; when the user keeps it open, nothing happens.
  FChildArea->closeAllSubWindows();
  // A child that stayed open, as when the user keeps a changed SQL window, leaves the logon
  // untouched.
  if (!FChildArea->subWindowList().isEmpty()) return;
  TDBFacade(FDatabase->Factory()).Logoff();
  SetLoggedOn(false);
}

void TMainForm::Import1To1() {
  // The dialog is made once, owned by the window, and reused, so its last choice stays.
  if (!FSelectConvertType) FSelectConvertType = new TSelectConvertTypeDlg(this);
  if (FSelectConvertType->exec() != QDialog::Accepted) return;
  // When no wizard starter is set nothing runs, but AfterWizard still refreshes the tree.
  if (FWizardStarter) FWizardStarter->Import1To1(this, FSelectConvertType->From());
  AfterWizard();
}

void TMainForm::ImportNTo1() {
  if (FWizardStarter) FWizardStarter->ImportNTo1(this);
  AfterWizard();
}

// A wizard may have created a table or lost the connection.
void TMainForm::AfterWizard() {
  if (IsLoggedOn()) FDatabaseTree->Refresh();
}

void TMainForm::Open1To1Session() {
  const QString file = ChooseSessionFile(TSessionFileSetting::JsonToTable());
  if (!file.isEmpty()) OpenSession(file, false);
}

void TMainForm::OpenNTo1Session() {
  const QString file = ChooseSessionFile(TSessionFileSetting::JsonSetToTable());
  if (!file.isEmpty()) OpenSession(file, true);
}

void TMainForm::OpenSession(const QString& fileName, bool nTo1) {
  if (!FWizardStarter) return;
  if (nTo1)
    FWizardStarter->OpenNTo1(this, fileName);
  else
    FWizardStarter->Open1To1(this, fileName);
  AfterWizard();
}

QString TMainForm::ChooseSessionFile(const TSessionFileSetting& setting) {
  QString folder;
  try {
    folder = GetUserDocumentsFolder(TAppSettings::ProductName());
  } catch (const Exception&) {
    // Without a documents folder, the dialog starts in the home folder.
    folder = QDir::homePath();
  }
  QFileDialog dialog(this, tr("Open Session"), folder);
  dialog.setObjectName(QStringLiteral("OpenSessionDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(DialogFilter(setting.FileFilter));
  dialog.setDefaultSuffix(setting.FileExtension);
  // A cancelled dialog gives an empty name, and callers open nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

void TMainForm::SelectTask() {
  TStartDlg start(this);
  // Set before exec, so even a cancelled start dialog is not offered again by Start in this
  // process.
  StartDialogShown = true;
  if (start.exec() != QDialog::Accepted) return;
  switch (start.Choice()) {
    case TStartDlg::scWizard1To1: Import1To1(); break;
    case TStartDlg::scWizardNTo1: ImportNTo1(); break;
    case TStartDlg::scSession1To1:
      // A session choice without a file lets the user pick one in the file dialog.
      if (start.SessionFile().isEmpty()) Open1To1Session();
      else OpenSession(start.SessionFile(), false);
      break;
    case TStartDlg::scSessionNTo1:
      if (start.SessionFile().isEmpty()) OpenNTo1Session();
      else OpenSession(start.SessionFile(), true);
      break;
    case TStartDlg::scNone: break;
  }
}

void TMainForm::SqlQuery() { OpenSqlWindow(QString(), false); }

void TMainForm::OpenSqlFile() {
  // Needs the logon, since the SQL window uses the factory's connection.
  if (!IsLoggedOn()) return;
  const QString file = TSqlWindow::ChooseSqlFile(this);
  if (!file.isEmpty()) TSqlWindow::Open(FChildArea, FDatabase->Factory(), file);
}

void TMainForm::OpenSqlWindow(const QString& text, bool runNow) {
  // A request from the tree while logged off is ignored.
  if (IsLoggedOn()) TSqlWindow::Open(FChildArea, FDatabase->Factory(), QString(), text, runNow);
}

void TMainForm::CreateBatchFile() {
  // DestLogonOption is set by SetLoggedOn only while logged on, so nothing happens without a
  // logon. The callback opens the scheduled runs window for the batch file made.
  if (!FBatchFileCreator->DestLogonOption) return;
  TBatchFileDlg::ShowBatchDialog(this, FBatchFileCreator.get(), QString(),
                                 [this](const QString& batchFile) { ScheduleBatchFile(batchFile); });
}

void TMainForm::ScheduledTasks() { TScheduledRunsWindow::Open(FChildArea); }

void TMainForm::ScheduleBatchFile(const QString& batchFile) { TScheduledRunsWindow::Open(FChildArea, batchFile); }

void TMainForm::Settings() { TOptionsDlg::Edit(this); }

void TMainForm::DatabaseInformation() {
  // Without a database both texts are empty.
  TDatabaseInfoDlg::Show(this, FDatabase ? FDatabase->SourceInfo() : QString(),
                         FDatabase ? FDatabase->DestInfo() : QString());
}

void TMainForm::ShowLog() { TLogWindow::Open(FChildArea); }

void TMainForm::OpenExceptionFileAction() { OpenExceptionFile(this); }

void TMainForm::Content() { OpenHelp(this); }

void TMainForm::ShowVersion() { TAboutDlg::ShowVersion(this); }

void TMainForm::About() { TAboutDlg::Show(this); }

// Clears the per-process flag, so the next Start may offer the start dialog again.
void TMainForm::ResetStartDialogShown() { StartDialogShown = false; }

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first show of this window starts anything; later shows, as after a restore, do not.
  if (FStarted) return;
  FStarted = true;
  // After the window is on screen, so the logon dialog opens over it.
  QTimer::singleShot(0, this, &TMainForm::Start);
}

void TMainForm::Start() {
  // Logon runs only when not yet logged on. The start dialog needs a logon, the ShowLaunch
  // setting, and no start dialog shown yet in this process.
  if (!IsLoggedOn()) Logon();
  if (IsLoggedOn() && TAppSettings::Current().ShowLaunch && !StartDialogShown) SelectTask();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  FChildArea->closeAllSubWindows();
  if (!FChildArea->subWindowList().isEmpty()) {
    // Ignoring the event keeps the main window open while a child refused to close; the geometry
    // is saved only when closing goes ahead.
    event->ignore();
    return;
  }
  SaveGeometry();
  QMainWindow::closeEvent(event);
}

void TMainForm::RestoreGeometry() {
  const QString geometry = ReadProductValue(MainFormKey, QStringLiteral("Geometry"));
  // The geometry is stored as Base64 text of saveGeometry's bytes; an empty value leaves the
  // default size.
  if (!geometry.isEmpty()) restoreGeometry(QByteArray::fromBase64(geometry.toLatin1()));
}

void TMainForm::SaveGeometry() const {
  WriteProductValue(MainFormKey, QStringLiteral("Geometry"), QString::fromLatin1(saveGeometry().toBase64()));
}
