#pragma once
// The write strategy "batch_operate". Array-style binding: 1000 records per batch, one plain parameter per column (numbers bound as numbers, dates as the date parser's text).
// See TRowBatchExecutor for batching and failures.

#include "writing/URowBatchExecutor.h"

class TBatchOperateExecutor : public TRowBatchExecutor {
 public:
  TBatchOperateExecutor();

 protected:
  QString ClassTag() const override { return QStringLiteral("TBatchOperateExecutor"); }
  int BatchRows() const override { return 1000; }
  QStringList RowExpressions() const override;
};
