/*
 * Adds the Authentication choice to the shared server logon options for SQL Server. It stores that
 * choice with the other kind values in the registry list and INI sections, reads it from
 * parameters, and turns it into the connection's Authentication option.
 */
#include "connection/UMsSqlDBLogonOption.h"

#include "access/UConnection.h"
#include "platform/UIniFile.h"
#include "platform/UNameValueList.h"
#include "platform/URegistryStore.h"

namespace {

constexpr int DefaultPort = 1433;

}  // namespace

// 1433 is the default port handed to the server base, together with "mssql_".
TMsSqlDBLogonOption::TMsSqlDBLogonOption() : TServerDBLogonOption(DefaultPort, QStringLiteral("mssql_")) {}

bool TMsSqlDBLogonOption::Validate() {
  if (!TServerDBLogonOption::Validate()) return false;
  // The base checks run first; only after they pass is an empty Authentication rejected.
  if (!Authentication.isEmpty()) return true;
  ErrorMessage = QStringLiteral("Please choose Authentication.");
  return false;
}

void TMsSqlDBLogonOption::ReadKindValues(const TRegistryStore& store) {
  Authentication = store.ReadString(QStringLiteral("Authentication"));
}

void TMsSqlDBLogonOption::WriteKindValues(TRegistryStore& store) const {
  store.WriteString(QStringLiteral("Authentication"), Authentication);
}

void TMsSqlDBLogonOption::LoadKindValues(const TIniFile& ini, const QString& section) {
  Authentication = ini.ReadString(section, QStringLiteral("Authentication"));
}

void TMsSqlDBLogonOption::SaveKindValues(TIniFile& ini, const QString& section) const {
  ini.WriteString(section, QStringLiteral("Authentication"), Authentication);
}

void TMsSqlDBLogonOption::LoadFromParams(const TNameValueList& params) {
  TServerDBLogonOption::LoadFromParams(params);
  // A value from mssql_auth is lower-cased, but the fallback auth value is only trimmed.
  Authentication = params.Value(QStringLiteral("mssql_auth")).trimmed().toLower();
  if (Authentication.isEmpty()) Authentication = params.Value(QStringLiteral("auth")).trimmed();
}

QString TMsSqlDBLogonOption::GetParamString() const {
  return ServerParamString() + LogonParamPair(QStringLiteral("mssql_auth"), Authentication);
}

void TMsSqlDBLogonOption::WriteToConnection(TConnection& connection) const {
  TServerDBLogonOption::WriteToConnection(connection);
  // Example: "server" or the ServerAuthentication text gives auServer and keeps the user and
  // password the base set; any other text, empty included, gives auWindows.
  const bool serverChecksUser = Authentication == ServerAuthentication() || Authentication == QStringLiteral("server");
  connection.SpecificOptions().SetValue(QStringLiteral("Authentication"),
                                        serverChecksUser ? QStringLiteral("auServer") : QStringLiteral("auWindows"));
  if (serverChecksUser) return;
  // Windows authentication clears the username and password the base just wrote.
  connection.SetUsername(QString());
  connection.SetPassword(QString());
}

void TMsSqlDBLogonOption::ReadFromConnection(const TConnection& connection) {
  TServerDBLogonOption::ReadFromConnection(connection);
  // Any Authentication value other than auServer, a missing one included, reads back as Windows
  // authentication.
  Authentication = connection.SpecificOptions().Value(QStringLiteral("Authentication")) == QStringLiteral("auServer")
                       ? ServerAuthentication()
                       : WindowsAuthentication();
}
