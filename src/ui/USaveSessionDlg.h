#pragma once
// The "Save Session" dialog over its logic, and the window's answers to the save flow's questions.

#include <QDialog>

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

  bool AskYesNo(const QString& question) override;
  TSaveDialogResult ShowSaveDialog(TSaveSessionDialogLogic& dialog) override;
  void ShowError(const QString& message) override;
  // There is no batch file dialog in this window yet: the file is named in a message.
  void ShowBatchDialogForSession(TLogonBatchFileCreator* creator, const QString& sessionFile) override;

 private:
  QWidget* FParent;
};
