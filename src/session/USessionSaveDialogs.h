#pragma once
// The questions and dialogs of the save flow. The window run supplies an implementation with
// message boxes and the "Save Session" dialog; a command-line run has none (nothing is ever asked
// there); tests supply canned answers. The engine never shows a widget itself.

#include <QString>

class TLogonBatchFileCreator;
class TSaveSessionDialogLogic;

enum class TSaveDialogResult { Cancel, Ok, OkAndMakeBatchFile };

class TSessionSaveDialogs {
 public:
  virtual ~TSessionSaveDialogs() = default;

  // A confirmation with the buttons "Yes" and "No"; true for "Yes".
  virtual bool AskYesNo(const QString& question) = 0;
  // Shows the "Save Session" dialog over the logic: caption, file name field with the filter and
  // default extension, buttons "OK", "Save && Make Batch File" and "Cancel". Either of the first two
  // calls dialog.Accept and closes only when it is true (showing its message otherwise). The
  // accepted name is left in dialog.FileName.
  virtual TSaveDialogResult ShowSaveDialog(TSaveSessionDialogLogic& dialog) = 0;
  // An error message box.
  virtual void ShowError(const QString& message) = 0;
  // The "Create Batch File" dialog for a saved session file; creator may be null.
  virtual void ShowBatchDialogForSession(TLogonBatchFileCreator* creator, const QString& sessionFile) = 0;
};
