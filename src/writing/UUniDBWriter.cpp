/*
 * Loads records into a database table through an executor chosen by write strategy, and empties
 * the table and its child tables for a Replace load. BeforeWork resets the run's state, picks the
 * strategy, prepares one statement builder per child table and starts the executor. SetValue,
 * SetChildRows and Write hand each record to the executor under FRecordNumber, and AfterWork
 * finishes it and keeps its lost records. Maintenance statements run on a query of their own.
 */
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

// The executor was handed a raw pointer to FQuery, so it is destroyed first.
TUniDBWriter::~TUniDBWriter() {
  FExecutor.reset();
  FQuery.reset();
}

void TUniDBWriter::SetConnection(TConnection* connection) {
  TDBWriter::SetConnection(connection);
  // Without a connection there is no query, and BeforeWork refuses to start.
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

// Any other strategy name, OneByOne included, gets the one-by-one executor.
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

void TUniDBWriter::RunStatement(const QString& sql) {
  try {
    RunSql(sql);
  } catch (const std::exception& error) {
    // The failure quotes the statement it ran, in StatementWithMessage's form.
    throw Exception(StatementWithMessage(sql, ExceptionMessage(error)));
  }
}

void TUniDBWriter::EmptyChildTables() {
  // Grandchildren before children: their rows refer to the records'.
  for (size_t child = FChildCreators.size(); child-- > 0;) RunStatement(FChildCreators[child]->DeleteSql());
}

void TUniDBWriter::EmptyTable() {
  try {
    // A truncate failure is swallowed; only the delete's failure, with its statement, reaches the
    // caller.
    RunSql(FSqlCreator->TruncateSql());
    return;
  } catch (const std::exception&) {
    // A table that cannot be truncated (one that a foreign key references) is emptied row by row.
  }
  RunStatement(FSqlCreator->DeleteSql());
}

// Returns false without a table or a connection, so the key is then treated as not unique.
bool TUniDBWriter::KeyHasUniqueIndex() {
  const TDBTableStruct* table = TableStruct();
  if (!table || !Connection()) return false;
  const auto dictionary = TDBDictionary::CreateOfConnection(Connection());
  const QStringList columns = dictionary->GetUniqueKeyColumns(table->Schema, table->TableName);
  // The whole trimmed key text must equal one listed column, letter case ignored.
  return columns.contains(table->UpdateKey.trimmed(), Qt::CaseInsensitive);
}

void TUniDBWriter::BeforeWork() {
  FRecordNumber = 0;
  FRolledBackRows = 0;
  FLost.clear();
  FSkip = false;
  FEmptyPending = false;
  // The previous executor goes before PrepareChildTargets clears the child builders and structures
  // that its targets point into.
  FExecutor.reset();
  if (FieldNames().isEmpty()) throw Exception(QStringLiteral("FieldNames is not init."));
  if (!FQuery) throw Exception(QStringLiteral("TUniDBWriter: no destination connection"));
  CheckBeforeWork();
  // A skipped run has no executor, so SetValue and Write then throw, and AfterWork only calls
  // AfterWrite.
  if (FSkip) return;
  // "Replace" empties the table in the transaction of the first records (see Write), so that a
  // run that ends before it has any record to write leaves the table as it was.
  FEmptyPending = FSqlCreator->LoadType() == QStringLiteral("replace");
  BeforeWrite();
  WriteStrategy();
  std::vector<TDBWriteExecutor::TChildTarget> children = PrepareChildTargets();
  // Child rows go record by record, each record with its rows under a savepoint of its own.
  if (!children.empty() && FStrategy != SimpleUpsert) FStrategy = OneByOne;
  auto executor = CreateExecutor(FStrategy);
  executor->SetChildTargets(std::move(children));
  executor->SetSqlCreator(FSqlCreator.get());
  executor->SetFieldNames(FieldNames());
  executor->SetQuery(FQuery.get());
  executor->SetTransactionProbe([this] { return ProbeTransaction(); });
  // The subclass adjusts the executor after the common setup and before Start, so its settings
  // apply from the first record.
  ConfigureExecutor(*executor);
  executor->FailuresToStop = FFailuresToStop;
  executor->Start();
  FExecutor = std::move(executor);
}

std::vector<TDBWriteExecutor::TChildTarget> TUniDBWriter::PrepareChildTargets() {
  std::vector<TDBWriteExecutor::TChildTarget> targets;
  FChildCreators.clear();
  FChildStructs.clear();
  TDBTableStruct* table = TableStruct();
  for (const TChildTable& child : std::as_const(FChildTables)) {
    // Each child gets a structure with the parent's factory, kind and schema, named by
    // ChildTableName, always appended, and read from the catalogue.
    auto structure = std::make_unique<TDBTableStruct>();
    structure->SetFactory(table->Factory());
    structure->SetDBType(table->DBType());
    structure->Schema = table->Schema;
    structure->TableName = ChildTableName(table->TableName, child.Name);
    structure->LoadType = QStringLiteral("Append");
    const QString shown = EscapeControlChars(structure->TableName);
    try {
      structure->FillStruct();
    } catch (const std::exception& error) {
      throw Exception(QStringLiteral("The child table %1 of \"%2\" cannot be read: %3").arg(shown, child.Name, ExceptionMessage(error)));
    }
    if (structure->DBFieldNames.isEmpty())
      throw Exception(QStringLiteral("The child table %1 of \"%2\" does not exist").arg(shown, child.Name));
    TDBWriteExecutor::TChildTarget target;
    target.Parent = child.Parent;
    QStringList fields;
    for (qsizetype column = 0; column < child.Columns.size(); ++column) {
      QString field;
      for (const QString& name : std::as_const(structure->DBFieldNames))
        if (name.compare(child.Columns.at(column), Qt::CaseInsensitive) == 0) field = name;
      if (field.isEmpty()) {
        // Without its key and positions a row belongs to no record; a member without a column
        // would be lost: both stop the run before its first record.
        throw Exception(QStringLiteral("The child table %1 has no column \"%2\"").arg(shown, EscapeControlChars(child.Columns.at(column))));
      }
      // fields is still empty here, so KeyField is always 0 and the first declared column is the
      // key.
      if (column == 0) target.KeyField = int(fields.size());
      fields.append(field);
      target.SourceColumns.push_back(int(column));
    }
    structure->SetFieldNames(fields);
    auto creator = TSqlCreator::CreateForKind(structure->DBType());
    creator->SetTableStruct(structure.get());
    // The target holds raw pointers; FChildCreators and FChildStructs own them until the next
    // PrepareChildTargets.
    target.Creator = creator.get();
    targets.push_back(target);
    FChildStructs.push_back(std::move(structure));
    FChildCreators.push_back(std::move(creator));
  }
  return targets;
}

void TUniDBWriter::SetChildRows(const TChildRows& rows) {
  if (!FExecutor) throw Exception(QStringLiteral("TUniDBWriter.SetChildRows: the writer has not been started"));
  // The rows belong to the record currently being built, numbered by FRecordNumber.
  FExecutor->SetChildRows(FRecordNumber, rows);
}

void TUniDBWriter::SetValue(int index, const QString& value) {
  if (!FExecutor) throw Exception(QStringLiteral("TUniDBWriter.SetValue: the writer has not been started"));
  FExecutor->SetValue(FRecordNumber, index, value);
}

void TUniDBWriter::Write() {
  if (!FExecutor) throw Exception(QStringLiteral("TUniDBWriter.Write: the writer has not been started"));
  if (FEmptyPending) {
    // Child tables are emptied before the table. The flag is cleared only after the prologue
    // returns, so a failed emptying is tried again on the next Write.
    FExecutor->RunPrologue([this] {
      EmptyChildTables();
      EmptyTable();
    });
    FEmptyPending = false;
  }
  FExecutor->Write(FRecordNumber);
  // A Write that throws leaves the number unchanged, so the next record reuses it.
  ++FRecordNumber;
}

// Without an executor, this is the count of records passed to Write in the run.
int TUniDBWriter::KeptRecordCount() const { return FExecutor ? FExecutor->KeptCount() : FRecordNumber; }

QList<TLostRecord> TUniDBWriter::TakeLostRecords() {
  if (FExecutor) FLost.append(FExecutor->TakeLostRecords());
  QList<TLostRecord> lost;
  // The swap empties FLost, so each lost record is handed out only once.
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
  // A running executor takes the new limit at once.
  if (FExecutor) FExecutor->FailuresToStop = count;
}

void TUniDBWriter::AfterWork() {
  FEmptyPending = false;
  if (!FExecutor) {
    AfterWrite();
    return;
  }
  // The executor is moved out first, so the writer counts as not started while Finish runs and
  // after it fails.
  std::unique_ptr<TDBWriteExecutor> executor = std::move(FExecutor);
  // On success and on failure alike, the rolled-back rows and lost records are kept before the
  // executor is destroyed, and then AfterWrite runs.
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
