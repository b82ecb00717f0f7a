/*
 * Runs script text through a TUniScript it owns and binds to the borrowed connection; Execute
 * resets the success flag, and a failing statement clears it and rethrows the message as a new
 * Exception.
 */
#include "access/UUniSqlExecutor.h"

#include "access/UUniScript.h"
#include "platform/ULogger.h"

TUniSqlExecutor::TUniSqlExecutor() : FScript(std::make_unique<TUniScript>(nullptr)) {}

TUniSqlExecutor::~TUniSqlExecutor() = default;

void TUniSqlExecutor::SetConnection(TConnection* connection) {
  FConnection = connection;
  FScript->SetConnection(connection);
}

bool TUniSqlExecutor::Execute(const QString& sql) {
  TLog::GetLogger().Debug(sql);
  FSucceeded = true;
  FScript->SetSQL(sql);
  try {
    FScript->Execute();
  } catch (const Exception& error) {
    FSucceeded = false;
    throw Exception(error.Message());
  }
  return FSucceeded;
}
