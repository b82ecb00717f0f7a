/*
 * Makes dates bind as timestamps, and gives each row one colon-prefixed parameter per builder
 * parameter name.
 */
#include "writing/ULoaderExecutor.h"

#include "writing/USqlCreator.h"

TLoaderExecutor::TLoaderExecutor() { DatesAsTimestamps = true; }

QStringList TLoaderExecutor::RowExpressions() const {
  QStringList expressions;
  for (const QString& param : FSqlCreator->ParamNames()) expressions.append(u':' + param);
  return expressions;
}
