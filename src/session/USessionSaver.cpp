/*
 * Drives one save: the question whether to save changes, and the save dialog whose accepted name
 * the session is saved under.
 */
#include "session/USessionSaver.h"

#include "session/USaveSessionDialogLogic.h"
#include "session/UTaskSession.h"

bool TSessionSaver::AskSaveChanged() {
  if (!FDialogs || FSession->IsBlank() || !FSession->IsModified()) return false;
  return FDialogs->AskYesNo(QStringLiteral("Save changed session now?\r\n") + FSession->GetDisplayName());
}

void TSessionSaver::ShowSaveDialog() {
  // Reset first so that a cancelled or dialog-less run never reports a batch file request.
  MakeBatchFile = false;
  if (!FDialogs) return;
  TSaveSessionDialogLogic dialog;
  dialog.Caption = QStringLiteral("Save Session (") +
                   FSession->GetDisplayName().replace(QStringLiteral("\r\n"), QStringLiteral("  ")) + u')';
  dialog.FileName = FSession->FileName;
  dialog.FileFilter = FSession->FileFilter;
  dialog.DefaultExtension = FSession->FileExtension;
  const TSaveDialogResult result = FDialogs->ShowSaveDialog(dialog);
  if (result == TSaveDialogResult::Cancel) return;
  MakeBatchFile = result == TSaveDialogResult::OkAndMakeBatchFile;
  FSession->SaveToFile(dialog.FileName);
}
