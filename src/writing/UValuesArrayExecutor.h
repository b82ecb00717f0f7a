#pragma once
// The write strategy "values_array". Multi-row inserts with each column's value expression (the conversions of the one-by-one statement), 500 records per batch.
// See TRowBatchExecutor for batching and failures.

#include "writing/URowBatchExecutor.h"

class TValuesArrayExecutor : public TRowBatchExecutor {
 public:
  TValuesArrayExecutor();

 protected:
  QString ClassTag() const override { return QStringLiteral("TValuesArrayExecutor"); }
  int BatchRows() const override { return 500; }
  QStringList RowExpressions() const override;
};
