#pragma once
// The main window: logs on to the destination database, starts the import wizards, opens saved
// sessions and offers the start dialog. Its caption is "Quillmarrow" while logged on and
// "Quillmarrow -- Not Logged On" otherwise.
//
// The actions that need a logon ("Logoff", the two imports, the two open-session actions,
// "Select Task") are enabled only while the destination connection is open; "Logon" only while
// it is closed. On first show the window logs on (when the connection is not open yet) and then,
// once per process and while "Do not show on start" is unchecked, shows the start dialog.
//
// The database it logs on to and the wizards it starts are handed in (TDestDatabase,
// TWizardStarter); without them the logon and the wizards are simply not available.

#include <QMainWindow>
#include <QString>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class TDBObjectFactory;
class TDatabaseTree;
class TLogonBatchFileCreator;
class TSelectConvertTypeDlg;
class TWizardStarter;
struct TSessionFileSetting;

// The destination database of the application: the factory of its current kind and the switch
// to another kind, which the logon dialog offers.
class TDestDatabase {
 public:
  virtual ~TDestDatabase() = default;
  virtual TDBObjectFactory* Factory() const = 0;
  // Makes kind ("MsSql", "Sqlite", "Postgres") the destination's; the factory is then a new one.
  virtual void SetKind(const QString& kind) = 0;
  // The texts of "Database Information": the source database's (none in this program) and the
  // destination's.
  virtual QString SourceInfo() const { return QString(); }
  virtual QString DestInfo() const { return QString(); }
};

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(TDestDatabase* database = nullptr, QWidget* parent = nullptr);
  ~TMainForm() override;

  void SetWizardStarter(TWizardStarter* starter) { FWizardStarter = starter; }
  // Enables the actions for the state and sets the caption.
  void SetLoggedOn(bool loggedOn);
  bool IsLoggedOn() const;
  QMdiArea* ChildArea() const { return FChildArea; }
  TDatabaseTree* DatabaseTree() const { return FDatabaseTree; }

  // The actions, as the menus and the start dialog run them.
  void Logon();
  void Logoff();
  void Import1To1();
  void ImportNTo1();
  void Open1To1Session();
  void OpenNTo1Session();
  void SelectTask();
  void SqlQuery();
  void OpenSqlFile();
  // A SQL window on the destination with the text, run at once when asked.
  void OpenSqlWindow(const QString& text, bool runNow);
  void CreateBatchFile();
  void ScheduledTasks();
  void Settings();
  void DatabaseInformation();
  void ShowLog();
  void OpenExceptionFileAction();
  void Content();
  void ShowVersion();
  void About();

  // The application's batch file maker, always holding the logon in use; the save flow's
  // "Save && Make Batch File" uses it too.
  TLogonBatchFileCreator* BatchFileCreator() const { return FBatchFileCreator.get(); }
  // Opens the scheduled-runs window with a new batch file, ready to schedule it.
  void ScheduleBatchFile(const QString& batchFile);

  // Forgets that the start dialog was shown in this process; for tests that start the window
  // again.
  static void ResetStartDialogShown();
  // The registry value that remembers the kind of the last logon dialog ("LastDBType").
  static QString LastKindValue() { return QStringLiteral("LastDBType"); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  void CreateMenusAndToolBar();
  // "Window": tile, cascade, next, previous, close all, and the open child windows.
  void CreateWindowMenu();
  // Tiles the child windows in the area as it is: a window larger than its tile at its minimum
  // size overlaps its neighbour rather than the main window growing past the screen.
  void TileWindows();
  // The first show: logon, then the start dialog.
  void Start();
  // The file dialog of a session type; empty when cancelled.
  QString ChooseSessionFile(const TSessionFileSetting& setting);
  void OpenSession(const QString& fileName, bool nTo1);
  void AfterWizard();
  void RestoreGeometry();
  void SaveGeometry() const;

  TDestDatabase* FDatabase;                // not owned
  TWizardStarter* FWizardStarter = nullptr;  // not owned
  QMdiArea* FChildArea;
  // The logon in use, in the status bar; a permanent widget, so menu hints do not wipe it out.
  QLabel* FConnectionLabel;
  TDatabaseTree* FDatabaseTree;
  TSelectConvertTypeDlg* FSelectConvertType = nullptr;  // made on first use, then kept
  bool FStarted = false;

  QAction* FLogon;
  QAction* FLogoff;
  QAction* FImport1To1;
  QAction* FImportNTo1;
  QAction* FOpen1To1;
  QAction* FOpenNTo1;
  QAction* FSelectTask;
  QAction* FSqlQuery;
  QAction* FOpenSqlFile;
  QAction* FCreateBatchFile;
  QAction* FScheduledTasks;
  QAction* FSettings;
  QAction* FDatabaseInformation;
  QAction* FShowLog;
  QAction* FOpenExceptionFile;
  QAction* FContent;
  QAction* FVersion;
  QAction* FAbout;
  QAction* FExit;
  std::unique_ptr<TLogonBatchFileCreator> FBatchFileCreator;
};
