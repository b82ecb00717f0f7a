#include "app/UJsonToDB.h"

#include "platform/ULogger.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

TJsonToDB::TWindowRunner WindowRunner;

}  // namespace

void TJsonToDB::SetWindowRunner(TWindowRunner runner) { WindowRunner = std::move(runner); }

void TJsonToDB::RunWindow() {
  if (!WindowRunner) {
    TLog::GetLogger().Error(QStringLiteral("No window application is available in this process"));
    return;
  }
  WindowRunner();
}

std::unique_ptr<TSessionObjectFactory> TJsonToDB::CreateSessionObjectFactory() {
  return std::make_unique<TJsonToDBSessionObjectFactory>();
}
