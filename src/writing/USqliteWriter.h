#pragma once
// The writer of SQLite tables (registered as "USqliteWriter.TSqliteWriter"). SQLite has no
// TRUNCATE, so "Replace" deletes the rows; its upsert is "insert ... on conflict (key) do update",
// which SQLite accepts only when the key column is the primary key or has a unique index of its
// own; for other keys every record is an update and, when that changed no row, an insert. Dates
// reach the table as ISO-8601 text from the SQLite date parser: the wall-clock time as written, to
// the microsecond, without the offset a value may name (SQLite has no type that keeps one, and
// texts of one form sort and compare as the times they name); statements are prepared once even
// with large text columns.

#include "writing/UUniDBWriter.h"

class TSqliteWriter : public TUniDBWriter {
 protected:
  // "simple_upsert" for an upsert whose key has no unique index; "one_by_one" otherwise.
  void WriteStrategy() override;
  // "delete from T". Throws the statement text, CR LF and the message when it fails.
  void EmptyTable() override;
  // SQLite rolls a transaction back by itself on some failures (a full disk, RAISE(ROLLBACK) in
  // a trigger) while the driver still counts it as open: a "BEGIN" that succeeds tells.
  TTransactionState ProbeTransaction() override;
  void ConfigureExecutor(TDBWriteExecutor& executor) override;
};
