#pragma once
// The error report of the window run: shown for an error that escaped an event handler, for an
// application object that could not be made and for the errors a run logged (TApp's handler,
// through TWindowFeedback). It shows the error and the end of the debug log; "Copy" puts a whole
// report on the clipboard (the error, the program's version and build, the system, the database
// versions, the end of the log) and saves a picture of the program's windows to
// "screenshot.jpg" in the per-user data folder, which the copied text names. Nothing is sent
// anywhere: the user decides where the report goes.
//
// An error that arrives while the report is open (an event handler that fails on every paint,
// say) is added to the open report instead of opening another one over it.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

class TErrorReportDlg : public QDialog {
  Q_OBJECT

 public:
  // Entries of the debug log the report shows and copies.
  static constexpr int LogTailEntries = 200;

  TErrorReportDlg(const QString& error, const QString& title = QString(), QWidget* parent = nullptr);
  ~TErrorReportDlg() override;

  // Shows the report over the active window until it is closed; while one is open, adds the error
  // to it and returns at once. The title defaults to "Error Report".
  static void Report(const QString& error, const QString& title = QString());
  // The report open now, if any.
  static TErrorReportDlg* Current();

  void AddError(const QString& error);
  const QStringList& Errors() const { return FErrors; }

  // Saves the picture and puts ReportText on the clipboard.
  void Copy();
  // The whole report; it names the picture once Copy has saved it.
  QString ReportText() const;

  // "screenshot.jpg" in the per-user data folder; throws "Cannot create ..." when the folder
  // cannot be made.
  static QString ScreenshotFileName();
  // The last LogTailEntries entries of the debug memory log, joined by LF.
  static QString LogTail();

 private:
  // Draws every visible window of the program but this dialog side by side into fileName; an
  // error text, or empty when saved.
  QString SaveWindowPicture(const QString& fileName) const;

  QStringList FErrors;
  QString FScreenshotLine;  // what the report says of the picture; empty before Copy
  QPlainTextEdit* FError;
  QLabel* FStatus;
};

// Makes the window run's error reports (TWindowFeedback::ReportError) show TErrorReportDlg. Called
// once, when the window application is created.
void InstallErrorReport();
