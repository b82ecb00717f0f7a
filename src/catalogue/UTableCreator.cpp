#include "catalogue/UTableCreator.h"

#include "catalogue/UDBHelper.h"

TTableCreator::TTableCreator() = default;

TTableCreator::~TTableCreator() = default;

QString TTableCreator::GetQualifiedTableName() const { return QString(); }
