#pragma once

#include "access/UUniProvider.h"

// PostgreSQL through psqlODBC's Unicode driver.
class TPostgreSQLUniProvider : public TUniProvider {
 public:
  static constexpr int DefaultPort = 5432;

  using TUniProvider::TUniProvider;
  QString ProviderName() const override { return QStringLiteral("PostgreSQL"); }
  QString DefaultDriver() const override { return QStringLiteral("PostgreSQL Unicode"); }
  QString ConnectionString(const TConnection& connection, const QString& passwordText) const override;
};
