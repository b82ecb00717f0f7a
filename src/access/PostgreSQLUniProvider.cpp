#include "access/PostgreSQLUniProvider.h"

#include "access/SQLiteUniProvider.h"
#include "access/UBackend.h"
#include "access/UConnection.h"
#include "platform/UAppSettings.h"

QString TPostgreSQLUniProvider::DefaultDriver() const { return DeclaredSetting(TConfigKey::PostgresDriver).DefaultText(); }

QString TPostgreSQLUniProvider::ConnectionString(const TConnection& connection, const QString& passwordText) const {
  const QString driver = connection.Driver().isEmpty() ? DefaultDriver() : connection.Driver();
  const int port = connection.Port() > 0 ? connection.Port() : DefaultPort;
  return Attribute(QStringLiteral("Driver"), driver) + Attribute(QStringLiteral("Server"), connection.Server()) +
         Attribute(QStringLiteral("Port"), QString::number(port)) +
         Attribute(QStringLiteral("Database"),
                   connection.Database().isEmpty() ? QString::fromLatin1(MaintenanceDatabase) : connection.Database()) +
         Attribute(QStringLiteral("UID"), connection.Username()) + Attribute(QStringLiteral("PWD"), passwordText) +
         // libpq takes none of the driver's options.
         (TSQLiteUniProvider::IsNativeDriver(driver) ? QString() :
         // Debian registers the driver with CommLog=1, which leaves a log file in /tmp for every
         // process; booleans come back as text unless BoolsAsChar is off.
         QStringLiteral("CommLog=0;Debug=0;BoolsAsChar=0;") +
         // psqlODBC reads a whole result into memory when the statement runs, unless it reads
         // through a cursor, FetchRows rows per round trip.
         (FetchesAll(connection) ? QString() : QStringLiteral("UseDeclareFetch=1;Fetch=%1;").arg(FetchRows)) +
         connection.DriverOptions());
}

bool TPostgreSQLUniProvider::UsesNativeClient(const TConnection& connection) const {
  return TSQLiteUniProvider::IsNativeDriver(connection.Driver().isEmpty() ? DefaultDriver() : connection.Driver());
}

std::unique_ptr<TDbSession> TPostgreSQLUniProvider::OpenSession(const TConnection& connection) const {
  if (UsesNativeClient(connection)) return OpenPostgresSession(connection);
  return TUniProvider::OpenSession(connection);
}
