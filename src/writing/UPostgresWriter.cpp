/*
 * Specialises the generic database writer for PostgreSQL. WriteStrategy picks copy batches,
 * update-then-insert or record-by-record writing. BeforeWrite reads the catalogue once per run to
 * find written fields that are GENERATED ALWAYS or sequence-backed, sets the builder's overriding
 * flag and keeps the sequences. AfterWrite then moves those sequences, and ProbeTransaction tells
 * the base writer after a failure whether the transaction survives.
 */
#include "writing/UPostgresWriter.h"

#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "catalogue/UDBHelper.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "typing/UTableStruct.h"
#include "writing/UCopyBatchExecutor.h"
#include "writing/UPostgresSqlCreator.h"

// The name goes in as a string literal so that ::regclass resolves it with its own quoting; attnum
// > 0 leaves out system columns, and pg_get_serial_sequence gives NULL for a column without an
// owned sequence.
QString TPostgresWriter::IdentitySql() const {
  const QString table = u'\'' + SqlCreator()->Helper()->QuoteString(SqlCreator()->QualifiedTableName()) + u'\'';
  return QStringLiteral("select a.attname, a.attidentity, pg_get_serial_sequence(") + table +
         QStringLiteral(", a.attname) from pg_attribute a where a.attrelid = ") + table +
         QStringLiteral("::regclass and a.attnum > 0 and not a.attisdropped order by a.attnum");
}

void TPostgresWriter::WriteStrategy() {
  FUpdateThenInsert = SqlCreator()->LoadType() == QStringLiteral("upsert") && !KeyHasUniqueIndex();
  const bool bulk = TableStruct()->WriteStrategy != OneByOne && Connection()->CanCopyIn();
  // Bulk wins whenever the structure allows it and the client can copy; otherwise an upsert on a
  // key without unique index gets SimpleUpsert, and every other case OneByOne.
  FStrategy = bulk ? Bulk : FUpdateThenInsert ? SimpleUpsert : OneByOne;
}

std::unique_ptr<TDBWriteExecutor> TPostgresWriter::CreateExecutor(const QString& strategy) const {
  if (strategy == Bulk) return std::make_unique<TCopyBatchExecutor>(FUpdateThenInsert);
  return TUniDBWriter::CreateExecutor(strategy);
}

void TPostgresWriter::BeforeWrite() {
  FSequenceColumns.clear();
  bool always = false;
  try {
    TUniQuery& query = *Query();
    query.SetSQL(IdentitySql());
    query.Open();
    const QStringList fields = FieldNames();
    while (!query.Eof()) {
      const QString column = query.Fields(0).AsString();
      if (fields.contains(column, Qt::CaseInsensitive)) {
        // attidentity is 'a' for GENERATED ALWAYS, 'd' for BY DEFAULT and empty otherwise; one
        // ALWAYS column among the written fields is enough for the clause.
        if (query.Fields(1).AsString() == QStringLiteral("a")) always = true;
        const QString sequence = query.Fields(2).AsString();
        if (!sequence.isEmpty()) FSequenceColumns.append({column, sequence});
      }
      query.Next();
    }
    query.Close();
  } catch (const std::exception& error) {
    // A failed catalogue query is only logged: the run goes on without sequences to move, and
    // without the clause unless an ALWAYS column was already seen.
    TLog::GetLogger().Debug(QStringLiteral("TPostgresWriter.BeforeWrite: ") + ExceptionMessage(error));
  }
  // The cast skips a builder of another kind; the flag is set on every run, so an earlier run's
  // true does not linger.
  if (auto* creator = dynamic_cast<TPostgresSqlCreator*>(SqlCreator())) creator->SetOverridingSystemValue(always);
}

void TPostgresWriter::AfterWrite() {
  const TDBHelper& helper = *SqlCreator()->Helper();
  // Example: last_value 10 with is_called true and a largest value of 15 gives setval 15, so the
  // next default is 16; with a largest value of 8 nothing changes. The name from
  // pg_get_serial_sequence is already quoted where needed, so it stands as a relation in from.
  for (const TSequenceColumn& column : std::as_const(FSequenceColumns)) {
    // The sequence's next value must lie beyond every value the run put into the column; a
    // sequence never used yet (is_called false) hands out last_value itself next.
    const QString sql = QStringLiteral("select setval('") + helper.QuoteString(column.Sequence) +
                        QStringLiteral("', x.m) from (select max(") + helper.QuoteName(column.Column) +
                        QStringLiteral(") as m from ") + SqlCreator()->QualifiedTableName() + QStringLiteral(") x, ") +
                        column.Sequence +
                        QStringLiteral(" s where x.m is not null and (x.m > s.last_value or (not s.is_called and "
                                       "x.m >= s.last_value))");
    try {
      // Each sequence is tried on its own; a failure is logged and the next one still runs.
      RunSql(sql);
    } catch (const std::exception& error) {
      TLog::GetLogger().Debug(QStringLiteral("TPostgresWriter.AfterWrite: ") + ExceptionMessage(error));
    }
  }
}

TTransactionState TPostgresWriter::ProbeTransaction() {
  // The server ends no transaction by itself while the link holds: what the server's own
  // library knows needs no round trip. A driver may have rolled back and begun anew: it is asked.
  switch (Connection()->TransactionStatus()) {
    case TTransactionStatus::Open: return TTransactionState::Alive;
    case TTransactionStatus::Failed: return TTransactionState::Aborted;
    case TTransactionStatus::None: return TTransactionState::RolledBack;
    case TTransactionStatus::Unknown: break;
  }
  TUniQuery probe(Connection());
  try {
    probe.SetSQL(QStringLiteral("select txid_current_if_assigned()"));
    probe.Open();
  } catch (const std::exception&) {
    return TTransactionState::Aborted;
  }
  // A transaction that has written holds an id, so NULL means the writer's work is gone; in an
  // aborted transaction the probe itself is refused.
  const bool assigned = !probe.Eof() && !probe.Fields(0).IsNull();
  probe.Close();
  return assigned ? TTransactionState::Alive : TTransactionState::RolledBack;
}

void TPostgresWriter::ConfigureExecutor(TDBWriteExecutor& executor) {
  // Literal dates go as timestamps, and statements with LOB fields are prepared like all others.
  executor.DatesAsTimestamps = true;
  executor.PrepareLobStatements = true;
}
