#pragma once
// One save question or save dialog for one session.

#include "session/USessionSaveDialogs.h"

class TTaskSession;

class TSessionSaver {
 public:
  // Both are borrowed and must outlive the saver; dialogs may be null (no user to ask: nothing is
  // asked and nothing is saved).
  TSessionSaver(TTaskSession* session, TSessionSaveDialogs* dialogs) : FSession(session), FDialogs(dialogs) {}

  // True when the session is not blank, is modified and the user answers "Yes" to
  // "Save changed session now?" CR LF <display name>.
  bool AskSaveChanged();
  // Shows the save dialog preset with the session's file, filter and extension; on "OK" or
  // "Save && Make Batch File" the session is saved to the chosen name. Throws what the session's
  // SaveToFile throws ("Unable to write to <file>").
  void ShowSaveDialog();

  // Set by ShowSaveDialog when "Save && Make Batch File" was used.
  bool MakeBatchFile = false;

 private:
  TTaskSession* FSession;
  TSessionSaveDialogs* FDialogs;
};
