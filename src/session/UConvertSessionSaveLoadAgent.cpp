#include "session/UConvertSessionSaveLoadAgent.h"

#include "platform/UException.h"
#include "platform/ULogger.h"
#include "session/USessionManager.h"
#include "session/USessionSaveDialogs.h"
#include "session/UTaskSession.h"

bool TConvertSessionSaveLoadAgent::SaveIfChanged() {
  try {
    FViewMapper->ViewsToSession();
    if (!FManager->QuerySave(FSession)) return true;
    if (!FViewMapper->ValidateViews()) return false;
  } catch (const std::exception& error) {
    TLog::GetLogger().Debug(QStringLiteral("TConvertSessionSaveLoadAgent.SaveIfChanged, ") + ExceptionMessage(error));
    return true;
  }
  // The user asked for the save: when it fails, the wizard stays open with the message, or the
  // changes would be lost without a word.
  try {
    FManager->SaveAs(FSession);
  } catch (const std::exception& error) {
    const QString message = ExceptionMessage(error);
    TLog::GetLogger().Error(QStringLiteral("TConvertSessionSaveLoadAgent.SaveIfChanged, ") + message);
    if (FManager->Dialogs()) FManager->Dialogs()->ShowError(message);
    return false;
  }
  return true;
}

bool TConvertSessionSaveLoadAgent::Save() {
  if (!FViewMapper->ValidateViews()) return false;
  FViewMapper->ViewsToSession();
  return FManager->SaveAs(FSession);
}

void TConvertSessionSaveLoadAgent::Load(const QString& fileName) {
  FSession->LoadFromFile(fileName);
  FViewMapper->SessionToViews();
}
