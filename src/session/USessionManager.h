#pragma once
// The application's entry to the save flow: the "save changed session?" question and "save as",
// followed by the batch file dialog when the user asked for one.

#include <QString>

class TLogonBatchFileCreator;
class TSessionSaveDialogs;
class TTaskSession;

class TSessionManager {
 public:
  // The batch file creator belongs to the application object and must outlive the manager; it
  // may be null.
  explicit TSessionManager(TLogonBatchFileCreator* batchFileCreator = nullptr) : FBatchFileCreator(batchFileCreator) {}

  // Set by the window run (borrowed; null again before it is released). Without dialogs nothing
  // is asked and nothing is saved.
  void SetDialogs(TSessionSaveDialogs* dialogs) { FDialogs = dialogs; }
  TSessionSaveDialogs* Dialogs() const { return FDialogs; }
  TLogonBatchFileCreator* BatchFileCreator() const { return FBatchFileCreator; }

  // TSessionSaver::AskSaveChanged.
  bool QuerySave(TTaskSession* session);
  // TSessionSaver::ShowSaveDialog; then, when the session's file exists and the batch file was
  // asked for, the batch file dialog for that file. True when the session's file exists. Throws
  // what the save throws.
  bool SaveAs(TTaskSession* session);

 private:
  TLogonBatchFileCreator* FBatchFileCreator;  // not owned
  TSessionSaveDialogs* FDialogs = nullptr;    // not owned
};
