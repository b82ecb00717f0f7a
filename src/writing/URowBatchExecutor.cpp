#include "writing/URowBatchExecutor.h"

#include <algorithm>

#include "access/UConnection.h"
#include "app/ULogger.h"
#include "catalogue/UDBHelper.h"
#include "platform/UException.h"
#include "writing/USqlCreator.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");
// A refused batch names at most this many of its failed records in the message.
constexpr int NamedFailures = 10;

}  // namespace

TRowBatchExecutor::TRowBatchExecutor() = default;
TRowBatchExecutor::~TRowBatchExecutor() = default;

QString TRowBatchExecutor::CreateStatement() {
  FSqlCreator->PrepareFields();
  FExpressions = RowExpressions();
  FRows.clear();
  FRowsQueries.clear();
  FHead = QStringLiteral("insert into ") + FSqlCreator->QualifiedTableName() + QStringLiteral(" (") +
          FSqlCreator->Helper()->JoinQuotedNames(FSqlCreator->FieldNames()) + QStringLiteral(") ") + CrLf +
          QStringLiteral("  values ");
  return FHead + u'(' + FExpressions.join(u',') + QStringLiteral(") ");
}

TUniQuery& TRowBatchExecutor::RowsQuery(int rowCount) {
  std::unique_ptr<TUniQuery>& query = FRowsQueries[rowCount];
  if (!query) {
    const QStringList& params = FSqlCreator->ParamNames();
    QStringList rows;
    for (int row = 0; row < rowCount; ++row) {
      QStringList values;
      for (qsizetype i = 0; i < FExpressions.size(); ++i) {
        const QString marker = u':' + params.at(i);
        values.append(QString(FExpressions.at(i)).replace(marker, marker + QStringLiteral("_r") + QString::number(row)));
      }
      rows.append(u'(' + values.join(u',') + u')');
    }
    query = std::make_unique<TUniQuery>(FQuery->Connection());
    query->SetSQL(FHead + rows.join(u','));
    if (!FSqlCreator->HasLobFields() || PrepareLobStatements) query->Prepare();
  }
  return *query;
}

void TRowBatchExecutor::Write(int recordNumber) {
  FRecordNumber = recordNumber;
  FDateLog.clear();
  FRows.push_back({recordNumber, FValues});
  if (int(FRows.size()) >= BatchRows()) Flush(true);
}

void TRowBatchExecutor::Flush(bool fromWrite) {
  if (FRows.empty()) return;
  const int fieldCount = std::max<int>(1, int(FFieldNames.size()));
  const int rowsPerStatement = std::max(1, MaxParamsPerStatement / fieldCount);
  TConnection& connection = Connection();
  try {
    for (size_t first = 0; first < FRows.size(); first += size_t(rowsPerStatement)) {
      const int count = int(std::min(FRows.size() - first, size_t(rowsPerStatement)));
      TUniQuery& query = RowsQuery(count);
      for (int row = 0; row < count; ++row) {
        const std::vector<TParam>& values = FRows[first + size_t(row)].Values;
        for (int i = 0; i < fieldCount && size_t(i) < values.size(); ++i) query.Params(row * fieldCount + i) = values[size_t(i)];
      }
      query.Execute();
    }
    if (UsesTransactions()) {
      connection.Commit();
      connection.StartTransaction();
    }
    FRows.clear();
    return;
  } catch (const std::exception&) {
    // Refused as a whole: written again record by record below.
  }
  if (UsesTransactions()) {
    try {
      connection.Rollback();
    } catch (const std::exception&) {
    }
    connection.StartTransaction();
  }
  FPendingCount = 0;
  QStringList failures;
  int failed = 0;
  bool currentFailed = false;
  const std::vector<TParam> current = FValues;
  for (const TRow& row : FRows) {
    FValues = row.Values;
    try {
      ExecuteRecord();
      if (UsesTransactions()) KeepPending(row.RecordNumber);
    } catch (const std::exception& error) {
      ++failed;
      if (row.RecordNumber == FRecordNumber) currentFailed = true;
      if (failures.size() < NamedFailures)
        failures.append(QStringLiteral("record %1: %2").arg(row.RecordNumber).arg(ExceptionMessage(error)));
      const TLostRecords lost = CheckTransactionAfterFailure();
      if (!lost.Numbers.isEmpty()) {
        failed += int(lost.Numbers.size());
        failures.append(LostText(lost));
      }
    }
  }
  FValues = current;
  FRows.clear();
  if (UsesTransactions()) {
    const TLostRecords lost = CommitAndContinue();
    if (!lost.Numbers.isEmpty()) {
      failed += int(lost.Numbers.size());
      if (lost.Numbers.contains(FRecordNumber)) currentFailed = true;
      failures.append(LostText(lost));
    }
  }
  if (failed == 0) return;
  const QString message = QStringLiteral("%1 records of the batch could not be written:").arg(failed) + CrLf + failures.join(CrLf);
  // A record whose own Write fails is counted by its caller; the others were passed as written.
  const bool counted = fromWrite && currentFailed;
  FLostRows += failed - (counted ? 1 : 0);
  if (counted || !fromWrite) throw Exception(StatementWithMessage(FStatement, message));
  TLog::GetLogger().Error(ClassTag() + QStringLiteral(".Write: ") + message);
}

void TRowBatchExecutor::Finish() {
  try {
    Flush(false);
  } catch (...) {
    TOneByOneExecutor::Finish();
    throw;
  }
  TOneByOneExecutor::Finish();
}
