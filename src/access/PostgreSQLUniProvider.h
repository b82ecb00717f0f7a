#pragma once

#include "access/UUniProvider.h"

// PostgreSQL through libpq (the driver name "native") or through psqlODBC's Unicode driver (any
// other driver name). A connection without a database goes to the
// maintenance database "postgres" (the server would otherwise pick the one named like the user,
// which rarely exists), as SQL Server goes to the login's default database.
class TPostgreSQLUniProvider : public TUniProvider {
 public:
  static constexpr int DefaultPort = 5432;
  static constexpr const char* MaintenanceDatabase = "postgres";
  // Rows a cursor brings per round trip when the connection does not fetch all rows at once.
  static constexpr int FetchRows = 1000;

  using TUniProvider::TUniProvider;
  QString ProviderName() const override { return QStringLiteral("PostgreSQL"); }
  // The version of the libpq library the program runs with ("15.5").
  static QString LibraryVersion();
  QString DefaultDriver() const override;
  bool UsesNativeClient(const TConnection& connection) const override;
  std::unique_ptr<TDbSession> OpenSession(const TConnection& connection) const override;
  QString ConnectionString(const TConnection& connection, const QString& passwordText) const override;
};
