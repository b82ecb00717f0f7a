#pragma once
// The save and load steps of one wizard: it moves the wizard's views into its session and back
// (through the view mapper) and runs the save flow of the session manager.

#include <QString>

class TSessionManager;
class TTaskSession;

// Implemented by the wizard: copies its views into the session, the session into the views, and
// validates the views (each view shows its own message).
class TConvertSessionViewMapper {
 public:
  virtual ~TConvertSessionViewMapper() = default;
  // Throw on failure ("Can not save session" / "Can not load session").
  virtual void ViewsToSession() = 0;
  virtual void SessionToViews() = 0;
  virtual bool ValidateViews() = 0;
};

class TConvertSessionSaveLoadAgent {
 public:
  // All three are borrowed and must outlive the agent.
  TConvertSessionSaveLoadAgent(TTaskSession* session, TConvertSessionViewMapper* viewMapper, TSessionManager* manager)
      : FSession(session), FViewMapper(viewMapper), FManager(manager) {}

  // Before the wizard closes: views into the session; when the session is to be saved (QuerySave),
  // validate the views (false when they are not valid) and SaveAs. True lets the wizard close.
  // Errors before the save are logged and give true; a failed save is shown (ShowError) and gives
  // false, so the wizard stays open and the changes are not lost.
  bool SaveIfChanged();
  // Validate (false when not valid), views into the session, SaveAs. Throws what they throw.
  bool Save();
  // The session's LoadFromFile, then the session into the views. Throws what they throw.
  void Load(const QString& fileName);

 private:
  TTaskSession* FSession;
  TConvertSessionViewMapper* FViewMapper;
  TSessionManager* FManager;
};
