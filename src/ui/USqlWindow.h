#pragma once
// The SQL query window: a child window of the main window's area with an SQL editor, the rows of
// the last statement that returned rows, and the messages of each run (rows affected, time, the
// server's message and the statement that failed).
//
// "Run" (F5, Ctrl+Enter) runs the selection, or the whole text without one, as a script. The
// window opens a connection of its own with the destination's logon and runs the script on the
// runner's thread (TUniScriptRunner), so the window never freezes and "Stop" ends a long
// statement. The grid fetches rows as it scrolls.
//
// A window holds one SQL file or none: "Save" and "Save As" write it ("Sql File (*.sql)"), the
// caption shows its name and a "*" while the text has unsaved changes, and closing a changed
// window asks to save it. Opened and saved files go first in the recent SQL files list, the
// registry key "Software\Varnholt\Quillmarrow\SqlFileList" (values "File1" to "File10").

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "platform/UTextCodec.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTimer;
class TDBObjectFactory;
class TSqlEditor;
class TSqlResultModel;
class TUniScriptRunner;
struct TScriptRunEnd;
struct TStatementOutcome;

class TSqlWindow : public QWidget {
  Q_OBJECT

 public:
  // Adds a window on the factory's database to the area and shows it: with the SQL file's text
  // when fileName is given (a file that cannot be read: one message, no window, nullptr), else
  // with text; runNow runs it at once.
  static TSqlWindow* Open(QMdiArea* area, TDBObjectFactory* factory, const QString& fileName = QString(),
                          const QString& text = QString(), bool runNow = false);
  // The open-file dialog for SQL files; empty when cancelled.
  static QString ChooseSqlFile(QWidget* parent);
  // The recent SQL files, the most recent first (at most 10).
  static QStringList RecentFiles();
  static QString RecentListKey();

  // Clones the factory's connection and starts connecting the clone; without a factory or with its
  // connection closed the window shows that it is not logged on and cannot run.
  explicit TSqlWindow(TDBObjectFactory* factory, QWidget* parent = nullptr);
  ~TSqlWindow() override;

  // Reads the file into the editor; one message and false when it cannot be read.
  bool LoadFile(const QString& fileName);
  // The editor's text, as if just opened (not modified).
  void SetText(const QString& text);
  // Writes the text to the window's file (Save As without one); false when cancelled or failed
  // (one message, nothing else changed).
  bool Save();
  bool SaveAs();
  void Run();
  void Stop();

  const QString& FileName() const { return FFileName; }
  bool IsRunning() const { return FRunning; }
  bool IsModified() const;
  TSqlResultModel* ResultModel() const { return FModel; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  QWidget* CreateFindBar();
  void CreateLayout(QWidget* findBar);
  void UpdateCaption();
  void UpdateActions();
  void UpdateStatus();
  bool WriteFile(const QString& fileName);

  void ShowFindBar();
  void HideFindBar();
  // Finds the text from the caret on, wrapping at the end; marks the field when there is none.
  void Find(bool backward);

  // The runner's reports, on the window's thread.
  void Connected(const QString& error);
  void StatementDone(const TStatementOutcome& outcome);
  void RunEnded(const TScriptRunEnd& end);
  void RowsFetched(const QList<QVariantList>& rows, bool atEnd, const QString& error);

  enum TMessageStyle { msInfo, msHeader, msError, msStatement };
  void AddMessage(const QString& text, TMessageStyle style = msInfo);

  std::unique_ptr<TUniScriptRunner> FRunner;
  QString FConnectionText;  // kind and description of the database, for the status line
  QString FFileName;
  TTextEncoding FEncoding = TTextEncoding::Utf8;  // as the file was read
  bool FWithBom = false;
  QString FUntitled;  // the caption without a file

  bool FRunning = false;
  bool FStopping = false;       // Stop asked the runner to cancel; repeated until it ends
  bool FClosingResult = false;  // Stop asked the runner to close the partly read result
  QString FRunText;             // the script of the current run
  int FRunStart = 0;            // where it starts in the editor
  int FRunFirstLine = 1;        // the editor's line it starts on
  QString FSummary;             // how the last run ended, or what the last find missed
  QElapsedTimer FRunTime;
  QTimer* FTicker;  // the status line's clock while running or stopping

  TSqlEditor* FEditor;
  TSqlResultModel* FModel;
  QTableView* FGrid;
  QPlainTextEdit* FMessages;
  QTabWidget* FOutput;
  QWidget* FFindBar;
  QLineEdit* FFindText;
  QCheckBox* FMatchCase;
  QLabel* FStatus;
  QLabel* FConnection;

  QAction* FRun;
  QAction* FStop;
  QAction* FSave;
  QAction* FSaveAs;
  QAction* FFind;
  QAction* FUndo;
  QAction* FRedo;
};
