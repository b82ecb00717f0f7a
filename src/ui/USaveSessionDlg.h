#pragma once
// The "Save Session" dialog over its logic, and the window's answers to the save flow's questions.

#include <QDialog>
#include <functional>

#include "session/USessionSaveDialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TSaveSessionDlg : public QDialog {
  Q_OBJECT

 public:
  // The logic is borrowed: its Caption is the description, its FileName the field's start.
  TSaveSessionDlg(TSaveSessionDialogLogic& logic, QWidget* parent = nullptr);

  TSaveDialogResult Result() const { return FResult; }
  QLineEdit* FileNameEdit() const { return FFileName; }

 private:
  // "OK" or "Save && Make Batch File": the logic's checks; the dialog closes when they pass.
  void TryAccept(TSaveDialogResult result);
  void Browse();

  TSaveSessionDialogLogic& FLogic;
  QLineEdit* FFileName;
  TSaveDialogResult FResult = TSaveDialogResult::Cancel;
};

class TWindowSessionSaveDialogs : public TSessionSaveDialogs {
 public:
  explicit TWindowSessionSaveDialogs(QWidget* parent = nullptr) : FParent(parent) {}
  void SetParent(QWidget* parent) { FParent = parent; }

  // Where "Create && Schedule Task" of the batch file dialog sends the new batch file (the main
  // window's scheduled-runs child window); without one the scheduled-runs window opens as a window
  // of its own.
  void SetScheduleHandler(std::function<void(const QString& batchFile)> schedule) { FSchedule = std::move(schedule); }

  bool AskYesNo(const QString& question) override;
  TSaveDialogResult ShowSaveDialog(TSaveSessionDialogLogic& dialog) override;
  void ShowError(const QString& message) override;
  // The "Create Batch File" dialog with the session file and the names derived from it.
  void ShowBatchDialogForSession(TLogonBatchFileCreator* creator, const QString& sessionFile) override;

 private:
  // The given parent; without one the modal window in front (the wizard that saves), so the dialogs open
  // over it and not somewhere on their own.
  QWidget* Parent() const;

  QWidget* FParent;
  std::function<void(const QString& batchFile)> FSchedule;
};
