/*
 * Builds the ODBC connection string for SQL Server: the driver, the server address, the database,
 * the login, then the connection's own driver options. The server is written in one of two forms,
 * chosen by driver: Microsoft drivers get one "tcp:host,port" value, any other driver gets
 * separate Server and Port attributes plus a UTF-8 client charset. A named instance never gets a
 * port. Only the "auServer" authentication option sends user and password; any other value, or
 * none, asks for a trusted login.
 */
#include "access/SQLServerUniProvider.h"

#include "access/UConnection.h"
#include "platform/UAppSettings.h"

QString TSQLServerUniProvider::DefaultDriver() const { return DeclaredSetting(TConfigKey::MsSqlDriver).DefaultText(); }

namespace {

// A case-insensitive substring test, so "ODBC Driver 18 for SQL Server" matches and "FreeTDS" does
// not.
bool IsMicrosoftDriver(const QString& driver) {
  return driver.contains(QStringLiteral("ODBC Driver"), Qt::CaseInsensitive) ||
         driver.contains(QStringLiteral("Microsoft"), Qt::CaseInsensitive);
}

int PortOf(const TConnection& connection) { return connection.Port() > 0 ? connection.Port() : 1433; }

}  // namespace

QString TSQLServerUniProvider::ConnectionString(const TConnection& connection, const QString& passwordText) const {
  const QString driver = connection.Driver().isEmpty() ? DefaultDriver() : connection.Driver();
  // An absent option compares unequal, so a connection without "Authentication" uses the trusted
  // login.
  const bool serverAuth =
      connection.SpecificOptions().Value(QStringLiteral("Authentication")).compare(QStringLiteral("auServer"), Qt::CaseInsensitive) == 0;
  // A named instance (host\instance) is found through the server's browser service, so the
  // configured port (1433 unless set) must not override it.
  const bool namedInstance = connection.Server().contains(u'\\');
  QString text = Attribute(QStringLiteral("Driver"), driver);
  if (IsMicrosoftDriver(driver)) {
    // Server "db1" with port 0 becomes "tcp:db1,1433".
    const QString server = namedInstance ? connection.Server()
                                         : QStringLiteral("tcp:%1,%2").arg(connection.Server()).arg(PortOf(connection));
    text += Attribute(QStringLiteral("Server"), server);
  } else {
    text += Attribute(QStringLiteral("Server"), connection.Server());
    if (!namedInstance) text += Attribute(QStringLiteral("Port"), QString::number(PortOf(connection)));
    text += Attribute(QStringLiteral("ClientCharset"), QStringLiteral("UTF-8"));
  }
  // Without a database no attribute is sent, and the server picks the login's default.
  if (!connection.Database().isEmpty()) text += Attribute(QStringLiteral("Database"), connection.Database());
  if (serverAuth) {
    text += Attribute(QStringLiteral("UID"), connection.Username());
    text += Attribute(QStringLiteral("PWD"), passwordText);
  } else {
    text += Attribute(QStringLiteral("Trusted_Connection"), QStringLiteral("Yes"));
  }
  // Driver options go last, unseparated, so they must end in ";" themselves.
  return text + connection.DriverOptions();
}
