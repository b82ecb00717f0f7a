#pragma once

#include "access/UUniProvider.h"

// SQL Server through FreeTDS by default, or through the Microsoft ODBC driver when the configured
// driver name is one of its ("ODBC Driver 18 for SQL Server"). Windows authentication becomes
// the driver's integrated (Kerberos) login.
class TSQLServerUniProvider : public TUniProvider {
 public:
  using TUniProvider::TUniProvider;
  QString ProviderName() const override { return QStringLiteral("SQL Server"); }
  QString DefaultDriver() const override;
  QString ConnectionString(const TConnection& connection, const QString& passwordText) const override;
  bool BracketsQuoteNames() const override { return true; }
  bool UsesGoSeparator() const override { return true; }
  // Without MARS a connection has one active result: FreeTDS refuses a statement beside it.
  bool MultipleActiveResults() const override { return false; }
};
