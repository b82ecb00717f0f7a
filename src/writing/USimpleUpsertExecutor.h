#pragma once
// The write strategy "simple_upsert": per record the update statement of the load, and the insert
// when the update changed no row. It serves upserts on tables whose key column has no unique
// index, where the server's own upsert ("insert ... on conflict") is refused. Both statements
// are parameterised and prepared once; values are converted as by TOneByOneExecutor.

#include <memory>

#include "writing/UOneByOneExecutor.h"

class TSimpleUpsertExecutor : public TOneByOneExecutor {
 public:
  TSimpleUpsertExecutor();
  ~TSimpleUpsertExecutor() override;

 protected:
  QString ClassTag() const override { return QStringLiteral("TSimpleUpsertExecutor"); }
  // The update statement (for the main query) and the insert; the message of a failure quotes
  // both. Throws Exception when the update key is not among the destination fields.
  QString CreateStatement() override;
  void PrepareMore() override;
  void ExecuteRecord() override;

 private:
  QString FInsertSql;
  std::unique_ptr<TUniQuery> FInsertQuery;
  std::vector<int> FInsertParamIndexes;
};
