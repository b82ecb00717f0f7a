#pragma once
// The writer of PostgreSQL tables (registered as "UPostgresWriter.TPostgresWriter").
//
// - "Replace" truncates the table, and deletes its rows when it cannot be truncated (a foreign
//   key refers to it).
// - The upsert is "insert ... on conflict (key) do update" when the key column is the primary key
//   or has a unique index of its own; for other keys every record is an update and, when that
//   changed no row, an insert.
// - Dates are bound as timestamps to the microsecond, read by the PostgreSQL date parser from any
//   detected format. A value that names an offset keeps it for a column with offset (timestamptz,
//   timetz) and so arrives as that moment whatever the session's time zone; a column without
//   offset gets the wall-clock time as written, as PostgreSQL's own cast gives it. A value without
//   offset into timestamptz is read in the session's time zone.
// - PostgreSQL aborts the whole transaction on any error. The ODBC driver runs each statement
//   under its own savepoint by default, so a failed record undoes only itself; after every
//   failure the writer still asks the server whether its transaction lives, and writes the
//   records since the last commit again when it does not (a driver set to roll back
//   transactions or to do nothing on errors).
// - Values written into identity or serial columns: GENERATED ALWAYS columns get "overriding
//   system value", and after the run each such column's sequence is moved past the largest value
//   in the column, so that later inserts without a value do not collide.
// - Over a client with the copy protocol (PostgreSQL's own library) records go in batches
//   ("bulk", TCopyBatchExecutor) unless the table structure asks for "one_by_one"; the refused
//   records, messages and commit points are those of the record-by-record strategy.

#include <QStringList>

#include "writing/UUniDBWriter.h"

class TPostgresWriter : public TUniDBWriter {
 public:
  // The statement that lists the table's columns with their identity kind and sequence.
  QString IdentitySql() const;

 protected:
  void WriteStrategy() override;
  // Finds GENERATED ALWAYS and sequence-backed columns among the destination fields.
  void BeforeWrite() override;
  // Moves the sequences of the written identity and serial columns (failures are logged).
  void AfterWrite() override;
  // "select txid_current_if_assigned()": refused when the transaction is aborted; NULL when
  // nothing of the writer's transaction survives.
  TTransactionState ProbeTransaction() override;
  void ConfigureExecutor(TDBWriteExecutor& executor) override;
  std::unique_ptr<TDBWriteExecutor> CreateExecutor(const QString& strategy) const override;

 private:
  struct TSequenceColumn {
    QString Column;
    QString Sequence;
  };
  QList<TSequenceColumn> FSequenceColumns;
  bool FUpdateThenInsert = false;  // the upsert's key has no unique index
};
