/*
 * Supplies each batch row's expressions from the statement builder's value expressions.
 */
#include "writing/UValuesArrayExecutor.h"

#include "writing/USqlCreator.h"

TValuesArrayExecutor::TValuesArrayExecutor() = default;

QStringList TValuesArrayExecutor::RowExpressions() const { return FSqlCreator->ValueExpressions(); }
