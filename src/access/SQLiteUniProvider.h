#pragma once

#include "access/UUniProvider.h"

// SQLite database files through the SQLite3 ODBC driver. The connection's database is the file;
// server, port, user and password are not used.
class TSQLiteUniProvider : public TUniProvider {
 public:
  using TUniProvider::TUniProvider;
  QString ProviderName() const override { return QStringLiteral("SQLite"); }
  QString DefaultDriver() const override;
  QString ConnectionString(const TConnection& connection, const QString& passwordText) const override;
  // Debian's SQLite3 driver (libsqlite3odbc) exports no wide ODBC call.
  bool UsesUtf8Calls() const override { return true; }
};
