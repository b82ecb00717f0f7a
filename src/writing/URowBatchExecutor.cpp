/*
 * Collects converted records and sends them as multi-row parameterised inserts. Write keeps each
 * record's values and calls Flush when BatchRows are kept; Commit and Finish flush what is left.
 * Flush splits the rows into statements of at most MaxParamsPerStatement parameters, cached per
 * row count, then commits. When the server refuses a batch, Flush rolls back, restores the
 * prologue if needed and replays each row through the one-by-one ExecuteRecord.
 */
#include "writing/URowBatchExecutor.h"

#include <algorithm>

#include "access/UConnection.h"
#include "catalogue/UDBHelper.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "writing/USqlCreator.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

}  // namespace

TRowBatchExecutor::TRowBatchExecutor() = default;
TRowBatchExecutor::~TRowBatchExecutor() = default;

QString TRowBatchExecutor::CreateStatement() {
  // The field and parameter names used here and by RowsQuery come from PrepareFields; cached
  // multi-row queries are dropped since their texts were built for the earlier fields.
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
  // Built and prepared on first use for each row count. Each row renames its placeholders: :p_id_0
  // becomes :p_id_0_r0 in the first row and :p_id_0_r2 in the third.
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
  // The values are copied and the record counts as written from now on, although it is only kept;
  // a failed batch later turns it into a lost record.
  FRows.push_back({recordNumber, FValues});
  FWrittenCount = recordNumber + 1;
  if (int(FRows.size()) >= BatchRows()) Flush(true);
}

void TRowBatchExecutor::Flush(bool fromWrite) {
  if (FRows.empty()) return;
  // At least 1 keeps the division defined. Example: 7 fields give 2000 / 7 = 285 rows per
  // statement, so 600 kept rows go as 285, 285 and 30, using the queries for 285 and 30 rows.
  const int fieldCount = std::max<int>(1, int(FFieldNames.size()));
  const int rowsPerStatement = std::max(1, MaxParamsPerStatement / fieldCount);
  TConnection& connection = Connection();
  try {
    for (size_t first = 0; first < FRows.size(); first += size_t(rowsPerStatement)) {
      const int count = int(std::min(FRows.size() - first, size_t(rowsPerStatement)));
      TUniQuery& query = RowsQuery(count);
      for (int row = 0; row < count; ++row) {
        const std::vector<TParam>& values = FRows[first + size_t(row)].Values;
        // Positional binding in the order RowsQuery lays out the rows: row r, field i is parameter
        // r * fieldCount + i.
        for (int i = 0; i < fieldCount && size_t(i) < values.size(); ++i) query.Params(row * fieldCount + i) = values[size_t(i)];
      }
      query.Execute();
    }
    if (UsesTransactions()) {
      connection.Commit();
      // After this commit a later rollback no longer undoes the prologue, so a fallback need not
      // run it again.
      FPrologueKept = true;
      connection.StartTransaction();
    }
    FRows.clear();
    FKeptCount = FWrittenCount;
    return;
  } catch (const std::exception&) {
    // Refused as a whole: written again record by record below.
  }
  const int current = fromWrite ? FRecordNumber : -1;  // the record whose own Write sent the batch
  QString currentFailure;
  QList<int> lost;
  QString reason;
  // The current record's failure is kept to be thrown by this call; any other record is reported
  // as lost, with the first message as the shared reason.
  const auto fail = [&](int number, const QString& message) {
    if (number == current) {
      if (currentFailure.isEmpty()) currentFailure = message;
      return;
    }
    lost.append(number);
    if (reason.isEmpty()) reason = message;
  };
  bool prologueMissing = false;
  if (UsesTransactions()) {
    try {
      connection.Rollback();
    } catch (const std::exception&) {
    }
    connection.StartTransaction();
    // The rollback took the emptying of a "Replace" with it: without it the records must not go in.
    if (!FPrologueKept && FPrologue) {
      try {
        FPrologue();
      } catch (const std::exception& error) {
        prologueMissing = true;
        reason = ExceptionMessage(error);
      }
    }
  }
  FPendingCount = 0;
  // Each kept row is put into FValues for ExecuteRecord, and the values held before are restored
  // after the loop.
  const std::vector<TParam> values = FValues;
  for (const TRow& row : FRows) {
    if (prologueMissing) {
      fail(row.RecordNumber, reason);
      continue;
    }
    FValues = row.Values;
    try {
      ExecuteRecord();
      if (UsesTransactions()) KeepPending(row.RecordNumber);
    } catch (const std::exception& error) {
      fail(row.RecordNumber, ExceptionMessage(error));
      // A failure may have cost the transaction; records handed back here, kept since the last
      // commit, become lost as well.
      const TLostRecords recovered = CheckTransactionAfterFailure();
      for (const int number : recovered.Numbers) fail(number, recovered.Reason);
    }
  }
  FValues = values;
  FRows.clear();
  if (UsesTransactions()) {
    const TLostRecords committed = CommitAndContinue();
    for (const int number : committed.Numbers) fail(number, committed.Reason);
  }
  AddLost(lost, reason);
  // When its own record failed, the Write counts as not written and throws below; FKeptCount
  // follows the count either way.
  if (!currentFailure.isEmpty()) FWrittenCount = current;
  FKeptCount = FWrittenCount;
  if (!lost.isEmpty())
    TLog::GetLogger().Debug(ClassTag() + QStringLiteral(".Write: %1 records of the batch could not be written: ").arg(lost.size()) + reason);
  if (!currentFailure.isEmpty()) throw Exception(StatementWithMessage(FStatement, currentFailure));
}

void TRowBatchExecutor::Commit() {
  Flush(false);
  TOneByOneExecutor::Commit();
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
