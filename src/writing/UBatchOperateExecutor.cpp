#include "writing/UBatchOperateExecutor.h"

#include "writing/USqlCreator.h"

TBatchOperateExecutor::TBatchOperateExecutor() = default;

// Parameters carry the builder's parameter names rather than the field names: a field name with
// a blank or a comma would end the parameter early.
QStringList TBatchOperateExecutor::RowExpressions() const {
  QStringList expressions;
  for (const QString& param : FSqlCreator->ParamNames()) expressions.append(u':' + param);
  return expressions;
}
