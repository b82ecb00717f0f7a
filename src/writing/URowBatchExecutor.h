#pragma once
// The base of the write strategies that send many records in one statement ("loader",
// "batch_operate", "values_array"): every Write keeps the record's converted values; every
// BatchRows records, and at Finish, the kept records go as multi-row inserts of parameters
// (at most MaxParamsPerStatement parameters each, below SQL Server's 2100) and are committed.
//
// A batch the server refuses is rolled back and its records are written one by one, so that
// only the records the server rejects are lost. Those records were already reported as written
// when their Write returned, so they become lost records (TakeLostRecords); the Write that sent
// the batch fails only when its own record is among them. The statements are inserts whatever
// the load type.

#include <map>
#include <memory>

#include "writing/UOneByOneExecutor.h"

class TRowBatchExecutor : public TOneByOneExecutor {
 public:
  static constexpr int MaxParamsPerStatement = 2000;

  TRowBatchExecutor();
  ~TRowBatchExecutor() override;

  // Keeps the record; sends the batch when it is full.
  void Write(int recordNumber) override;
  // Sends the kept records, then commits.
  void Finish() override;
  void Commit() override;

  int PendingRows() const { return int(FRows.size()); }

 protected:
  // Records per batch.
  virtual int BatchRows() const = 0;
  // Per field the text standing for its value in a row, holding ":" + its parameter name once.
  virtual QStringList RowExpressions() const = 0;
  // The one-row insert (used for the records of a refused batch and in messages).
  QString CreateStatement() override;

 private:
  struct TRow {
    int RecordNumber;
    std::vector<TParam> Values;
  };
  void Flush(bool fromWrite);
  TUniQuery& RowsQuery(int rowCount);

  QString FHead;                  // "insert into T (cols) " CR LF "  values "
  QStringList FExpressions;
  std::vector<TRow> FRows;
  std::map<int, std::unique_ptr<TUniQuery>> FRowsQueries;  // by row count
};
