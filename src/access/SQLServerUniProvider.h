#pragma once

#include "access/UUniProvider.h"

class TSQLServerUniProvider : public TUniProvider {
 public:
  using TUniProvider::TUniProvider;
  QString ProviderName() const override { return QStringLiteral("SQL Server"); }
};
