#pragma once
// The write strategy "loader". Bulk loading: the records go as multi-row inserts of plain parameters, 2000 records per batch, with date values bound as date-times (read by the table's date parser).
// See TRowBatchExecutor for batching and failures.

#include "writing/URowBatchExecutor.h"

class TLoaderExecutor : public TRowBatchExecutor {
 public:
  TLoaderExecutor();

 protected:
  QString ClassTag() const override { return QStringLiteral("TLoaderExecutor"); }
  int BatchRows() const override { return 2000; }
  QStringList RowExpressions() const override;
};
