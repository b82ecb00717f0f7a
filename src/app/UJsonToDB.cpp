/*
 * Hands the window run to the runner the entry point supplied, and supplies the JSON-to-database
 * session object factory.
 */
#include "app/UJsonToDB.h"

#include "platform/ULogger.h"
#include "session/UConvertSessionObjectFactory.h"

void TJsonToDB::RunWindow() {
  if (!FWindowRunner) {
    TLog::GetLogger().Error(QStringLiteral("No window application is available in this process"));
    return;
  }
  FWindowRunner();
}

std::unique_ptr<TSessionObjectFactory> TJsonToDB::CreateSessionObjectFactory() {
  return std::make_unique<TJsonToDBSessionObjectFactory>();
}
