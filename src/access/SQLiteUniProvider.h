#pragma once

#include "access/UUniProvider.h"

// SQLite database files through the SQLite library itself (the driver name "native", the default)
// or through an ODBC driver (any other driver name, for example "SQLite3"). The connection's
// database is the file; server, port, user and password are not used.
class TSQLiteUniProvider : public TUniProvider {
 public:
  using TUniProvider::TUniProvider;
  QString ProviderName() const override { return QStringLiteral("SQLite"); }
  QString DefaultDriver() const override;
  // The driver name that selects the SQLite library rather than an ODBC driver.
  static QString NativeDriver() { return QStringLiteral("native"); }
  static bool IsNativeDriver(const QString& driver) { return driver.trimmed().compare(NativeDriver(), Qt::CaseInsensitive) == 0; }
  // The version of the SQLite library the program runs with ("3.40.1").
  static QString LibraryVersion();
  bool UsesNativeClient(const TConnection& connection) const override;
  std::unique_ptr<TDbSession> OpenSession(const TConnection& connection) const override;
  // The ODBC connection string; for the native client only its database and time-out attributes.
  QString ConnectionString(const TConnection& connection, const QString& passwordText) const override;
  // Debian's SQLite3 driver (libsqlite3odbc) exports no wide ODBC call.
  bool UsesUtf8Calls() const override { return true; }
};
