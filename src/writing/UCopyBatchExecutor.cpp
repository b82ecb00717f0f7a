#include "writing/UCopyBatchExecutor.h"

#include <algorithm>
#include <cmath>

#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "catalogue/UDBHelper.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "writing/UPostgresSqlCreator.h"
#include "writing/USqlCreator.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString StageTable = QStringLiteral("pg_temp.qm_batch_rows");

}  // namespace

TCopyBatchExecutor::TCopyBatchExecutor(bool updateThenInsert) { FUpdateThenInsert = updateThenInsert; }

TCopyBatchExecutor::~TCopyBatchExecutor() {
  try {
    DropStage();
  } catch (const std::exception&) {
    // The temporary table goes with the connection at the latest.
  }
}

void TCopyBatchExecutor::Start() {
  FHeldCount = 0;
  FHeldChars = 0;
  FGoodCount = 0;
  FChunkRows = 0;
  FRowsSinceRefusal = 0;
  FHeldDateLogs.clear();
  TOneByOneExecutor::Start();
}

void TCopyBatchExecutor::PrepareMore() {
  TOneByOneExecutor::PrepareMore();
  TConnection& connection = Connection();
  const TDBHelper& helper = *FSqlCreator->Helper();
  const QString table = FSqlCreator->QualifiedTableName();
  const QString columns = helper.JoinQuotedNames(FFieldNames);
  const QString loadType = FSqlCreator->LoadType();
  FStaged = loadType == QStringLiteral("update") || loadType == QStringLiteral("upsert");
  if (!FStaged) {
    // Copy leaves rules aside and reaches no view: those take the statement a record would.
    TUniQuery kind(&connection);
    kind.SetSQL(QStringLiteral("select c.relkind in ('r', 'p') and not c.relhasrules from pg_catalog.pg_class c "
                               "where c.oid = to_regclass('") +
                helper.QuoteString(table) + QStringLiteral("')"));
    kind.Open();
    FStaged = kind.Eof() || !kind.Fields(0).AsBoolean();
    kind.Close();
  }
  FRepeatedKeySql.clear();
  if (!FStaged) {
    FTarget = table + QStringLiteral(" (") + columns + u')';
    return;
  }
  // A run before on this connection may have left it.
  connection.ExecSQL(QStringLiteral("drop table if exists ") + StageTable);
  // The destination's column types without its constraints: each value is read as the record
  // statement's parameter would be, and the table's own checks apply when the rows move on.
  connection.ExecSQL(QStringLiteral("create temporary table qm_batch_rows as select ") + columns +
                     QStringLiteral(" from ") + table + QStringLiteral(" with no data"));
  FStageName = StageTable;
  FTarget = StageTable + QStringLiteral(" (") + columns + u')';
  const auto* creator = dynamic_cast<const TPostgresSqlCreator*>(FSqlCreator);
  const QString overriding =
      creator && creator->OverridingSystemValue() ? QStringLiteral(" overriding system value") : QString();
  const QString insert = QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns + u')' + overriding +
                         QStringLiteral(" select ") + columns + QStringLiteral(" from ") + StageTable +
                         QStringLiteral(" as qm_s");
  const int keyIndex = FSqlCreator->KeyIndex();
  const QString key = keyIndex >= 0 ? helper.QuoteName(FFieldNames.at(keyIndex)) : QString();
  QStringList assignments, excluded;
  for (qsizetype i = 0; i < FFieldNames.size(); ++i) {
    if (i == keyIndex) continue;
    const QString name = helper.QuoteName(FFieldNames.at(i));
    assignments.append(name + QStringLiteral(" = qm_s.") + name);
    excluded.append(name + QStringLiteral(" = excluded.") + name);
  }
  const QString update = QStringLiteral("update ") + table + QStringLiteral(" as qm_t set ") +
                         assignments.join(QStringLiteral(", ")) + QStringLiteral(" from ") + StageTable +
                         QStringLiteral(" as qm_s where qm_t.") + key + QStringLiteral(" = qm_s.") + key;
  if (loadType == QStringLiteral("update")) {
    FApplySql = update;
  } else if (loadType == QStringLiteral("upsert") && FUpdateThenInsert) {
    FApplySql = update + QStringLiteral("; ") + insert + QStringLiteral(" where not exists (select 1 from ") + table +
                QStringLiteral(" as qm_t where qm_t.") + key + QStringLiteral(" = qm_s.") + key + u')';
  } else if (loadType == QStringLiteral("upsert")) {
    // Two records of one key make the server refuse the batch ("cannot affect row a second
    // time"), which then goes record by record.
    FApplySql = insert + QStringLiteral(" on conflict (") + key + QStringLiteral(") ") +
                (excluded.isEmpty() ? QStringLiteral("do nothing")
                                    : QStringLiteral("do update set ") + excluded.join(QStringLiteral(", ")));
  } else {
    FApplySql = insert;
  }
  // An update applies whichever of two rows of one key the join meets first; record by record
  // the later record wins. Such a batch goes record by record.
  if (loadType == QStringLiteral("update") || FUpdateThenInsert)
    FRepeatedKeySql = QStringLiteral("select 1 from ") + StageTable + QStringLiteral(" group by ") + key +
                      QStringLiteral(" having count(*) > 1 limit 1");
  FApplySql += QStringLiteral("; truncate ") + StageTable;
}

void TCopyBatchExecutor::DropStage() {
  if (FStageName.isEmpty()) return;
  FStageName.clear();
  TConnection* connection = FQuery ? FQuery->Connection() : nullptr;
  if (connection && connection->IsConnected() && !connection->IsLinkLost())
    connection->ExecSQL(QStringLiteral("drop table if exists ") + StageTable);
}

void TCopyBatchExecutor::SetValue(int recordNumber, int fieldIndex, const QString& value) {
  Q_UNUSED(recordNumber);
  // The dates a refused record logs are those of the records the record-by-record strategy
  // numbers within its first ones; that number is not known before the batch's verdicts, but it
  // is not below the records written so far.
  TOneByOneExecutor::SetValue(FGoodCount, fieldIndex, value);
}

void TCopyBatchExecutor::Write(int recordNumber) {
  FRecordNumber = recordNumber;
  const size_t at = FPendingCount + FHeldCount;
  if (at < FPending.size()) {
    TPendingRecord& record = FPending[at];
    record.RecordNumber = recordNumber;
    std::copy(FValues.begin(), FValues.end(), record.Values.begin());
  } else {
    FPending.push_back({recordNumber, FValues});
  }
  // Encoded once: a refused batch sends most of its records again. A record whose value has no
  // form in a copy goes with the record statement, which refuses it with its own message.
  QByteArray& line = FPending[at].CopyLine;
  line.truncate(0);
  try {
    Connection().AppendCopyRow(FValues, line);
  } catch (const std::exception&) {
    line.truncate(0);
  }
  // By the record's place in FPending, which stays while its batch is sent.
  if (FHeldDateLogs.size() <= at) FHeldDateLogs.resize(at + 1);
  FHeldDateLogs[at] = FDateLog;
  FDateLog.clear();
  ++FHeldCount;
  FHeldChars += TextSizeOf(FValues);
  FWrittenCount = recordNumber + 1;
  // The transaction is committed where the record-by-record strategy commits it: when the
  // records it wrote reach a multiple of the commit interval, or hold PendingCharsLimit
  // characters of values (records of megabytes are not held a thousand at a time).
  if (int(FHeldCount) < FCommitInterval - FGoodCount % FCommitInterval && FPendingChars + FHeldChars < PendingCharsLimit)
    return;
  Flush();
  CommitAtPoint();
}

void TCopyBatchExecutor::SendHeld() { Flush(); }

void TCopyBatchExecutor::Flush() {
  if (FHeldCount == 0) return;
  const std::vector<TParam> current = FValues;
  int failures = 0;
  SendRange(FPendingCount, FHeldCount, failures);
  FValues = current;
  FHeldCount = 0;
  FHeldChars = 0;
}

void TCopyBatchExecutor::SendRange(size_t at, size_t count, int& failures, bool whole) {
  while (count > 0) {
    if (FailuresToStop > 0 && failures >= FailuresToStop) {
      for (size_t k = 0; k < count; ++k) LeaveUnwritten(FPending[at + k].RecordNumber);
      return;
    }
    if (count <= RecordByRecordRows) {
      WriteOneByOne(at, count, failures);
      return;
    }
    const size_t size = whole || FChunkRows == 0 ? count : std::min(count, FChunkRows);
    int failedRow = 0;
    if (SendBatch(at, size, failedRow)) {
      Accept(at, size);
      FRowsSinceRefusal += size;
      // Refusals that grow rare let the batches grow back.
      if (FChunkRows > 0 && (FChunkRows *= 2) >= size_t(FCommitInterval)) FChunkRows = 0;
      at += size;
      count -= size;
      continue;
    }
    if (Connection().IsLinkLost()) {
      RefuseRange(at, count, failures);
      return;
    }
    if (failedRow > 0 && size_t(failedRow) <= size) {
      // The rows before the one the server named went in before it; they go again as a batch,
      // the named one on its own.
      const size_t before = size_t(failedRow) - 1;
      SendRange(at, before, failures, true);
      SendRange(at + before, 1, failures, true);
      at += before + 1;
      count -= before + 1;
      // Each refused row costs a batch sent again up to it, each batch a round trip: with a
      // refused row every g rows, batches of about sqrt(2 g x) rows cost least, x being the rows
      // the server copies in the time of a round trip.
      const double gap = double(FRowsSinceRefusal + 1);
      FChunkRows = std::max(MinChunkRows, size_t(std::sqrt(2.0 * RowsPerRoundTrip * gap)));
      FRowsSinceRefusal = 0;
      continue;
    }
    // Refused without a row named (the statement applying a staged batch, a deferred check):
    // halves until the refused records stand alone.
    const size_t half = size / 2;
    SendRange(at, half, failures, whole);
    at += half;
    count -= half;
  }
}

void TCopyBatchExecutor::LeaveUnwritten(int number) {
  FLost.append({number, QString(), TLostKind::Unwritten, QString()});
}

void TCopyBatchExecutor::Accept(size_t at, size_t count) {
  // The records kept since the last commit stay in front, for writing them again.
  for (size_t k = 0; k < count; ++k) {
    if (at + k != FPendingCount) std::swap(FPending[FPendingCount], FPending[at + k]);
    TPendingRecord& record = FPending[FPendingCount];
    FPendingChars += TextSizeOf(record.Values);
    // Written again after a rollback it goes with the record statement: a copy line of megabytes
    // is not kept for the slot's next record.
    if (record.CopyLine.capacity() > LargeCopyLine) record.CopyLine = QByteArray();
    ++FPendingCount;
  }
  FGoodCount += int(count);
}

void TCopyBatchExecutor::RefuseRange(size_t at, size_t count, int& failures) {
  // Without the server no record can be written again: each record fails with the server's last
  // word, and the records written since the last commit are lost with it.
  const TLostRecords lost = CheckTransactionAfterFailure();
  failures += int(lost.Numbers.size());
  for (size_t k = 0; k < count; ++k) {
    const int number = FPending[at + k].RecordNumber;
    if (FailuresToStop > 0 && failures >= FailuresToStop) {
      LeaveUnwritten(number);
      continue;
    }
    ++failures;
    QString message = FBatchError;
    if (k == 0 && !lost.Numbers.isEmpty()) message += CrLf + LostText(lost);
    FLost.append({number, StatementWithMessage(FStatement, message), TLostKind::Refused, QString()});
    if (k == 0) AddLost(lost.Numbers, lost.Reason);
  }
}

bool TCopyBatchExecutor::SendBatch(size_t at, size_t count, int& failedRow) {
  FBatchRows.clear();
  for (size_t k = 0; k < count; ++k) {
    const QByteArray& line = FPending[at + k].CopyLine;
    if (line.isEmpty()) {
      // Sent on its own: the rows before it go as a batch.
      failedRow = int(k) + 1;
      return false;
    }
    FBatchRows.append(line);
  }
  // The lines are shared with the list while it holds them: a line written over for the slot's
  // next record would otherwise be copied first.
  const struct TRelease {
    QList<QByteArray>& Rows;
    ~TRelease() { Rows.clear(); }
  } release{FBatchRows};
  TConnection& connection = Connection();
  const auto refused = [&](const std::exception& error) {
    FBatchError = ExceptionMessage(error);
    TLog::GetLogger().Debug(ClassTag() + QStringLiteral(": a batch of %1 records was refused: ").arg(count) + FBatchError);
  };
  try {
    // A refused copy undoes only itself.
    if (!FStaged) {
      connection.CopyIn(FTarget, FBatchRows, &failedRow);
      return true;
    }
    connection.ExecSQL(QStringLiteral("savepoint qm_batch"));
  } catch (const std::exception& error) {
    refused(error);
    return false;
  }
  try {
    connection.CopyIn(FTarget, FBatchRows, &failedRow);
    if (!FRepeatedKeySql.isEmpty()) {
      TUniQuery repeated(&connection);
      repeated.SetSQL(FRepeatedKeySql);
      repeated.Open();
      const bool found = !repeated.Eof();
      repeated.Close();
      if (found) throw Exception(QStringLiteral("a key repeats within the batch"));
    }
    connection.ExecSQL(FApplySql);
    connection.ExecSQL(QStringLiteral("release savepoint qm_batch"));
    return true;
  } catch (const std::exception& error) {
    refused(error);
    try {
      connection.ExecSQL(QStringLiteral("rollback to savepoint qm_batch"));
      connection.ExecSQL(QStringLiteral("release savepoint qm_batch"));
    } catch (const std::exception&) {
      // The records that follow find out what became of the transaction.
    }
    return false;
  }
}

void TCopyBatchExecutor::WriteOneByOne(size_t at, size_t count, int& failures) {
  for (size_t k = 0; k < count; ++k) {
    const size_t position = at + k;
    const int number = FPending[position].RecordNumber;
    if (FailuresToStop > 0 && failures >= FailuresToStop) {
      LeaveUnwritten(number);
      continue;
    }
    FValues = FPending[position].Values;
    // The statement decides this record: a copy line of megabytes is not held while it runs.
    if (FPending[position].CopyLine.capacity() > LargeCopyLine) FPending[position].CopyLine = QByteArray();
    try {
      ExecuteRecord();
    } catch (const std::exception& error) {
      ++failures;
      // What the record's own Write would have logged, thrown and found lost.
      QString logLine;
      if (FGoodCount <= DateLogRecordLimit && !FHeldDateLogs[position].isEmpty())
        logLine = QStringLiteral("In TUniDBWriter.Write, All Date: ") + FHeldDateLogs[position];
      QString message = ExceptionMessage(error);
      const TLostRecords lost = CheckTransactionAfterFailure();
      if (!lost.Numbers.isEmpty()) message += CrLf + LostText(lost);
      FLost.append({number, StatementWithMessage(FStatement, message), TLostKind::Refused, logLine});
      AddLost(lost.Numbers, lost.Reason);
      failures += int(lost.Numbers.size());
      if (FPendingCount == 0) FKeptCount = number;
      continue;
    }
    Accept(position, 1);
  }
}

void TCopyBatchExecutor::CommitAtPoint() {
  if (FPendingCount == 0 || (FGoodCount % FCommitInterval != 0 && FPendingChars < PendingCharsLimit)) return;
  const int last = FPending[FPendingCount - 1].RecordNumber;
  TLostRecords lost = CommitAndContinue();
  FKeptCount = FWrittenCount;
  if (lost.Numbers.isEmpty()) return;
  // The record whose Write reached the commit point fails with the commit, the others were
  // passed as written before it.
  if (lost.Numbers.removeAll(last) > 0)
    FLost.append({last, StatementWithMessage(FStatement, LostText(lost)), TLostKind::Refused, QString()});
  AddLost(lost.Numbers, lost.Reason);
}

void TCopyBatchExecutor::Commit() {
  Flush();
  TOneByOneExecutor::Commit();
}

void TCopyBatchExecutor::Finish() {
  try {
    Flush();
  } catch (...) {
    TOneByOneExecutor::Finish();
    throw;
  }
  TOneByOneExecutor::Finish();
  try {
    DropStage();
  } catch (const std::exception& error) {
    TLog::GetLogger().Debug(ClassTag() + QStringLiteral(".Finish: ") + ExceptionMessage(error));
  }
}
