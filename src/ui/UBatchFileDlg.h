#pragma once
// The "Create Batch File" dialog over the batch options: the session, log and batch file names
// (the last two derived from the session file until the user writes names of their own), the
// logon the batch file will use with its password masked, and "OK", "Create && Schedule Task",
// "Cancel". Either of the first two validates, checks the files and creates the batch file; a
// failure is shown in one message and the dialog stays open with nothing written.
//
// Named controls: edtSessionFile, edtLogFile, edtBatchFile (each with a btnBrowse... button),
// grpTargetDB / edtTargetDB, grpSourceDB / edtSourceDB (hidden without a source logon), btnOK,
// btnCreateAndSchedule, btnCancel.

#include <QDialog>
#include <functional>

#include "cmdline/ULogonBatchFileCreator.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

class TBatchFileDlg : public QDialog {
  Q_OBJECT

 public:
  // Takes the options (with the logon options they borrow) for the new batch file.
  explicit TBatchFileDlg(TLogonBatchOptions options, QWidget* parent = nullptr);

  // Puts the session file into its field and derives the log and batch file names from it.
  void SetSessionFile(const QString& sessionFile);
  // The batch file created, once the dialog closed with a positive result.
  QString BatchFile() const { return FOptions.BatchFile; }
  // Whether "Create && Schedule Task" closed the dialog.
  bool ScheduleChosen() const { return FScheduleChosen; }

  // Shows the dialog for a new batch file (creator may be null: then no logon is stored), with
  // sessionFile put in and the names derived when given. After "Create && Schedule Task" the batch
  // file goes to schedule, or without one to the scheduled-runs window as a window of its own.
  // Returns whether a batch file was created.
  static bool ShowBatchDialog(QWidget* parent, TLogonBatchFileCreator* creator, const QString& sessionFile = QString(),
                              std::function<void(const QString& batchFile)> schedule = {});

 private:
  QGroupBox* LogonPanel(const QString& objectName, QPlainTextEdit*& text);
  void ShowLogon(QGroupBox* panel, QPlainTextEdit* text, TDBLogonOption* option, const QString& role);
  // The log and batch file names follow the session file while they still hold the derived ones.
  void SessionFileEdited(const QString& sessionFile);
  void BrowseSessionFile();
  void BrowseLogFile();
  void BrowseBatchFile();
  // The fields into the options, the checks, then Create; false (after one message) on a failure.
  bool CreateBatchFile();
  void Accept(bool schedule);

  TLogonBatchOptions FOptions;
  QLineEdit* FSessionFile;
  QLineEdit* FLogFile;
  QLineEdit* FBatchFile;
  QString FDerivedLogFile, FDerivedBatchFile;  // the names last derived from the session file
  bool FScheduleChosen = false;
};
