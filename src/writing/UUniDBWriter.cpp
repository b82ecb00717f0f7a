#include "writing/UUniDBWriter.h"

#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "catalogue/UDBDictionary.h"
#include "platform/UException.h"
#include "platform/UStringUtils.h"
#include "typing/UTableStruct.h"
#include "writing/UBatchOperateExecutor.h"
#include "writing/ULoaderExecutor.h"
#include "writing/UOneByOneExecutor.h"
#include "writing/USimpleUpsertExecutor.h"
#include "writing/USqlCreator.h"
#include "writing/UValuesArrayExecutor.h"

TUniDBWriter::TUniDBWriter() : FSqlCreator(std::make_unique<TSqlCreator>()) {}

TUniDBWriter::~TUniDBWriter() {
  FExecutor.reset();
  FQuery.reset();
}

void TUniDBWriter::SetConnection(TConnection* connection) {
  TDBWriter::SetConnection(connection);
  FQuery = connection ? std::make_unique<TUniQuery>(connection) : nullptr;
}

void TUniDBWriter::SetTableStruct(TDBTableStruct* tableStruct) {
  TDBWriter::SetTableStruct(tableStruct);
  FSqlCreator = TSqlCreator::CreateForKind(tableStruct ? tableStruct->DBType() : QString());
  FSqlCreator->SetTableStruct(tableStruct);
}

QString TUniDBWriter::Description() const {
  return QStringLiteral("To Table: ") + EscapeControlChars(FSqlCreator->QualifiedTableName());
}

void TUniDBWriter::WriteStrategy() { FStrategy = OneByOne; }

std::unique_ptr<TDBWriteExecutor> TUniDBWriter::CreateExecutor(const QString& strategy) const {
  if (strategy == Loader) return std::make_unique<TLoaderExecutor>();
  if (strategy == BatchOperate) return std::make_unique<TBatchOperateExecutor>();
  if (strategy == ValuesArray) return std::make_unique<TValuesArrayExecutor>();
  if (strategy == SimpleUpsert) return std::make_unique<TSimpleUpsertExecutor>();
  return std::make_unique<TOneByOneExecutor>();
}

void TUniDBWriter::RunSql(const QString& sql) {
  // A query of its own: the writer's query holds the prepared statement of the records.
  TUniQuery query(Connection());
  query.SetSQL(sql);
  query.Execute();
}

void TUniDBWriter::EmptyTable() {
  try {
    RunSql(FSqlCreator->TruncateSql());
    return;
  } catch (const std::exception&) {
    // A table that cannot be truncated (one that a foreign key references) is emptied row by row.
  }
  try {
    RunSql(FSqlCreator->DeleteSql());
  } catch (const std::exception& error) {
    throw Exception(StatementWithMessage(FSqlCreator->DeleteSql(), ExceptionMessage(error)));
  }
}

bool TUniDBWriter::KeyHasUniqueIndex() {
  const TDBTableStruct* table = TableStruct();
  if (!table || !Connection()) return false;
  const auto dictionary = TDBDictionary::CreateOfConnection(Connection());
  const QStringList columns = dictionary->GetUniqueKeyColumns(table->Schema, table->TableName);
  return columns.contains(table->UpdateKey.trimmed(), Qt::CaseInsensitive);
}

void TUniDBWriter::BeforeWork() {
  FRecordNumber = 0;
  FRolledBackRows = 0;
  FLost.clear();
  FSkip = false;
  FEmptyPending = false;
  FExecutor.reset();
  if (FieldNames().isEmpty()) throw Exception(QStringLiteral("FieldNames is not init."));
  if (!FQuery) throw Exception(QStringLiteral("TUniDBWriter: no destination connection"));
  CheckBeforeWork();
  if (FSkip) return;
  // "Replace" empties the table in the transaction of the first records (see Write), so that a
  // run that ends before it has any record to write leaves the table as it was.
  FEmptyPending = FSqlCreator->LoadType() == QStringLiteral("replace");
  BeforeWrite();
  WriteStrategy();
  auto executor = CreateExecutor(FStrategy);
  executor->SetSqlCreator(FSqlCreator.get());
  executor->SetFieldNames(FieldNames());
  executor->SetQuery(FQuery.get());
  executor->SetTransactionProbe([this] { return ProbeTransaction(); });
  ConfigureExecutor(*executor);
  executor->FailuresToStop = FFailuresToStop;
  executor->Start();
  FExecutor = std::move(executor);
}

void TUniDBWriter::SetValue(int index, const QString& value) {
  if (!FExecutor) throw Exception(QStringLiteral("TUniDBWriter.SetValue: the writer has not been started"));
  FExecutor->SetValue(FRecordNumber, index, value);
}

void TUniDBWriter::Write() {
  if (!FExecutor) throw Exception(QStringLiteral("TUniDBWriter.Write: the writer has not been started"));
  if (FEmptyPending) {
    FExecutor->RunPrologue([this] { EmptyTable(); });
    FEmptyPending = false;
  }
  FExecutor->Write(FRecordNumber);
  ++FRecordNumber;
}

int TUniDBWriter::KeptRecordCount() const { return FExecutor ? FExecutor->KeptCount() : FRecordNumber; }

QList<TLostRecord> TUniDBWriter::TakeLostRecords() {
  if (FExecutor) FLost.append(FExecutor->TakeLostRecords());
  QList<TLostRecord> lost;
  lost.swap(FLost);
  return lost;
}

void TUniDBWriter::CommitWork() {
  if (FExecutor) FExecutor->Commit();
}

bool TUniDBWriter::SendsInBatches() const { return FExecutor && FExecutor->SendsInBatches(); }

int TUniDBWriter::HeldRecordCount() const { return FExecutor ? FExecutor->HeldCount() : 0; }

void TUniDBWriter::SendHeldRecords() {
  if (FExecutor) FExecutor->SendHeld();
}

void TUniDBWriter::SetFailuresToStop(int count) {
  FFailuresToStop = count;
  if (FExecutor) FExecutor->FailuresToStop = count;
}

void TUniDBWriter::AfterWork() {
  FEmptyPending = false;
  if (!FExecutor) {
    AfterWrite();
    return;
  }
  std::unique_ptr<TDBWriteExecutor> executor = std::move(FExecutor);
  const auto release = [&] {
    FRolledBackRows = executor->LostRows();
    FLost.append(executor->TakeLostRecords());
    executor.reset();
    AfterWrite();
  };
  try {
    executor->Finish();
  } catch (...) {
    release();
    throw;
  }
  release();
}
