#include "writing/USimpleUpsertExecutor.h"

#include "writing/USqlCreator.h"

TSimpleUpsertExecutor::TSimpleUpsertExecutor() = default;
TSimpleUpsertExecutor::~TSimpleUpsertExecutor() = default;

QString TSimpleUpsertExecutor::CreateStatement() {
  FSqlCreator->PrepareFields();
  FInsertSql = FSqlCreator->CreateInsertSql();
  return FSqlCreator->CreateUpdateSql();
}

void TSimpleUpsertExecutor::PrepareMore() {
  FInsertQuery = std::make_unique<TUniQuery>(FQuery->Connection());
  FInsertQuery->SetSQL(FInsertSql);
  if (!FSqlCreator->HasLobFields() || PrepareLobStatements) FInsertQuery->Prepare();
  FInsertParamIndexes = ParamIndexes(*FInsertQuery);
  // Failures quote both statements.
  FStatement += QStringLiteral("\r\n") + FInsertSql;
}

void TSimpleUpsertExecutor::ExecuteRecord() {
  BindValues(*FQuery, FParamIndexes);
  // A driver that cannot count (-1) is taken to have updated: an insert could duplicate the row.
  if (FQuery->Execute() != 0) return;
  BindValues(*FInsertQuery, FInsertParamIndexes);
  FInsertQuery->Execute();
}
