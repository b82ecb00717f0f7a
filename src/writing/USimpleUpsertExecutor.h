#pragma once
// The write strategy "simple_upsert": per record the update statement of the load, and the insert
// when the update changed no row. It serves upserts on tables whose key column has no unique
// index, where the server's own upsert ("insert ... on conflict") is refused. Both statements
// are parameterised and prepared once; values are converted as by TOneByOneExecutor. The message
// of a failure quotes both statements.

#include "writing/UOneByOneExecutor.h"

class TSimpleUpsertExecutor : public TOneByOneExecutor {
 public:
  TSimpleUpsertExecutor() { FUpdateThenInsert = true; }

 protected:
  QString ClassTag() const override { return QStringLiteral("TSimpleUpsertExecutor"); }
};
