#pragma once
// The write strategy "bulk": records go to the server in batches through its copy protocol
// instead of a statement each, and a batch the server refuses is written again record by record
// with the record-by-record strategy's own statement, so that exactly the records that strategy
// would refuse are refused, with its messages.
//
// - Append and Replace into a plain table copy the batch into the table. Update, Upsert, and any
//   load into a view or a table with rules, copy it into a temporary table of the destination's
//   column types and apply it with one set-based statement per batch, the same assignments and
//   key comparisons the record statement makes. A batch whose keys repeat goes record by record,
//   as the order of its records then decides.
// - Each batch runs under a savepoint of its own. The transaction is committed when it holds
//   CommitRowCount (1000) records that were not refused, as the record-by-record strategy commits
//   every 1000 records it wrote, so another connection sees the same commit points.
// - Write accepts a record into the batch without a verdict (HeldCount). Refused records come
//   back through TakeLostRecords as Refused, each with the message its Write would have thrown
//   and in record order; when the run's error limit (FailuresToStop) is reached inside a batch,
//   its later records come back as Unwritten. When the connection is lost with a batch, its
//   records fail with the server's message (they cannot be written again), as do those written
//   since the last commit.
//
// Values are converted as by the record-by-record strategy and copied in the text forms its
// parameters are sent in, so the server reads each with the same input function.

#include "writing/UOneByOneExecutor.h"

class TCopyBatchExecutor : public TOneByOneExecutor {
 public:
  // updateThenInsert: the record statement is the update and, when that changed no row, the
  // insert (the upsert of a key without a unique index).
  explicit TCopyBatchExecutor(bool updateThenInsert);
  ~TCopyBatchExecutor() override;

  void Start() override;
  void SetValue(int recordNumber, int fieldIndex, const QString& value) override;
  // Holds the record; sends the batch when the transaction would reach its commit point.
  void Write(int recordNumber) override;
  void Commit() override;
  void Finish() override;
  bool SendsInBatches() const override { return true; }
  int HeldCount() const override { return int(FHeldCount); }
  void SendHeld() override;

  // Whether batches are applied from the temporary table (else copied into the table itself).
  bool Staged() const { return FStaged; }

 protected:
  // The tag of the strategy whose messages it gives.
  QString ClassTag() const override {
    return FUpdateThenInsert ? QStringLiteral("TSimpleUpsertExecutor") : QStringLiteral("TOneByOneExecutor");
  }
  // Makes the temporary table of a staged load, before the run's transaction.
  void PrepareMore() override;

 private:
  // Records this few go record by record rather than as a batch.
  static constexpr size_t RecordByRecordRows = 4;
  // After a refused row: the smallest batch, and the rows worth a round trip (measured on loopback).
  static constexpr size_t MinChunkRows = 8;
  static constexpr double RowsPerRoundTrip = 30;
  // Sends the held records as one batch, or in smaller ones around the records the server refuses.
  void Flush();
  // The count held records from FPending[at]: as a batch; when that is refused, the rows before
  // the one the server names as a batch again and that one on its own, or both halves, down to a
  // few records written one at a time with the record statement.
  // whole: in one batch rather than in the batches sized after the last refusal.
  void SendRange(size_t at, size_t count, int& failures, bool whole = false);
  // True when the server took the records whole; otherwise nothing of them stays, and failedRow
  // holds the 1-based row the server named (0: none).
  bool SendBatch(size_t at, size_t count, int& failedRow);
  void WriteOneByOne(size_t at, size_t count, int& failures);
  // A record the run's error limit stops before.
  void LeaveUnwritten(int number);
  // Records the server took: moved in front, after those kept since the last commit.
  void Accept(size_t at, size_t count);
  // The records of a batch the connection was lost with.
  void RefuseRange(size_t at, size_t count, int& failures);
  // Commits when the records written since the last commit reach the commit point.
  void CommitAtPoint();
  void DropStage();

  QString FTarget;       // what a batch is copied into: "table (columns)"
  QString FStageName;    // the temporary table of a staged load; empty for a direct copy
  QString FApplySql;     // applies the temporary table's rows and empties it
  QString FRepeatedKeySql;  // a row when a key repeats in the temporary table; empty: not asked
  bool FStaged = false;
  // The held records are the FHeldCount entries of FPending after its first FPendingCount.
  size_t FHeldCount = 0;
  qsizetype FHeldChars = 0;  // characters of the text values of the held records
  static constexpr qsizetype LargeCopyLine = qsizetype(1) << 20;
  std::vector<QString> FHeldDateLogs;  // by place in FPending: the dates a held record logs when refused
  int FGoodCount = 0;  // records written and not refused: the record-by-record number of the next
  QString FBatchError;  // why the last batch was refused
  QList<QByteArray> FBatchRows;  // the copy lines of the batch being sent (shared, not copied)
  size_t FChunkRows = 0;  // the rows of a batch after a refusal; 0: all held
  size_t FRowsSinceRefusal = 0;
};
