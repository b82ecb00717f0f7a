/*
 * Ties the save question and "save as" to TSessionSaver and the batch dialog.
 */
#include "session/USessionManager.h"

#include <QFileInfo>

#include "session/USessionSaver.h"
#include "session/UTaskSession.h"

bool TSessionManager::QuerySave(TTaskSession* session) { return TSessionSaver(session, FDialogs).AskSaveChanged(); }

bool TSessionManager::SaveAs(TTaskSession* session) {
  TSessionSaver saver(session, FDialogs);
  saver.ShowSaveDialog();
  // A cancelled dialog leaves the file name as it was, so an earlier saved file still gives true;
  // MakeBatchFile is then false.
  const bool exists = !session->FileName.isEmpty() && QFileInfo(session->FileName).isFile();
  if (exists && saver.MakeBatchFile) FDialogs->ShowBatchDialogForSession(FBatchFileCreator, session->FileName);
  return exists;
}
