#include "writing/USqliteWriter.h"

#include "access/UConnection.h"
#include "platform/UException.h"
#include "writing/USqlCreator.h"

void TSqliteWriter::WriteStrategy() {
  FStrategy = SqlCreator()->LoadType() == QStringLiteral("upsert") && !KeyHasUniqueIndex() ? SimpleUpsert : OneByOne;
}

void TSqliteWriter::EmptyTable() { RunStatement(SqlCreator()->DeleteSql()); }

TTransactionState TSqliteWriter::ProbeTransaction() {
  try {
    Connection()->ExecSQL(QStringLiteral("BEGIN"));
  } catch (const std::exception& error) {
    // "cannot start a transaction within a transaction": the writer's transaction is still open.
    // Any other failure says nothing about it; the next statement will.
    return TTransactionState::Alive;
  }
  // The BEGIN opened a new transaction where the driver believes its own to be; the recovery
  // rolls this one back and writes the lost records again.
  return TTransactionState::RolledBack;
}

void TSqliteWriter::ConfigureExecutor(TDBWriteExecutor& executor) {
  executor.PrepareLobStatements = true;
  // SQLite keeps dates as the ISO text of its date parser, whatever the strategy.
  executor.DatesAsTimestamps = false;
}
