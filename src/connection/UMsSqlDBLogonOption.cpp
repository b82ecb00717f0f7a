#include "connection/UMsSqlDBLogonOption.h"

#include "access/UConnection.h"
#include "platform/UIniFile.h"
#include "platform/UNameValueList.h"
#include "platform/URegistryStore.h"

namespace {

constexpr int DefaultPort = 1433;

}  // namespace

bool TMsSqlDBLogonOption::Validate() {
  if (Server.isEmpty()) ErrorMessage = QStringLiteral("Please choose Server.");
  else if (Database.isEmpty()) ErrorMessage = QStringLiteral("Please choose Database.");
  else if (Authentication.isEmpty()) ErrorMessage = QStringLiteral("Please choose Authentication.");
  else return true;
  return false;
}

void TMsSqlDBLogonOption::ReadRegistryValues(const TRegistryStore& store) {
  TDBLogonOption::ReadRegistryValues(store);
  Server = store.ReadString(QStringLiteral("Server"));
  Port = store.ReadString(QStringLiteral("Port"));
  Authentication = store.ReadString(QStringLiteral("Authentication"));
  Username = store.ReadString(QStringLiteral("Username"));
  Database = store.ReadString(QStringLiteral("Database"));
}

void TMsSqlDBLogonOption::WriteRegistryValues(TRegistryStore& store) const {
  TDBLogonOption::WriteRegistryValues(store);
  store.WriteString(QStringLiteral("Server"), Server);
  store.WriteString(QStringLiteral("Port"), Port);
  store.WriteString(QStringLiteral("Authentication"), Authentication);
  if (Authentication != ServerAuthentication()) {
    store.WriteString(QStringLiteral("Username"), QString());
    store.WriteString(QStringLiteral("Password"), QString());
    store.WriteInteger(QStringLiteral("Save Password"), 0);
  } else {
    store.WriteString(QStringLiteral("Username"), Username);
  }
  store.WriteString(QStringLiteral("Database"), Database);
}

void TMsSqlDBLogonOption::LoadFromIni(const TIniFile& ini, const QString& section) {
  TDBLogonOption::LoadFromIni(ini, section);
  Server = ini.ReadString(section, QStringLiteral("Server"));
  Port = ini.ReadString(section, QStringLiteral("Port"), QString::number(DefaultPort));
  Authentication = ini.ReadString(section, QStringLiteral("Authentication"));
  Username = ini.ReadString(section, QStringLiteral("Username"));
  Database = ini.ReadString(section, QStringLiteral("Database"));
}

void TMsSqlDBLogonOption::SaveToIni(TIniFile& ini, const QString& section) const {
  TDBLogonOption::SaveToIni(ini, section);
  ini.WriteString(section, QStringLiteral("Server"), Server);
  ini.WriteString(section, QStringLiteral("Port"), Port);
  ini.WriteString(section, QStringLiteral("Authentication"), Authentication);
  ini.WriteString(section, QStringLiteral("Username"), Username);
  ini.WriteString(section, QStringLiteral("Database"), Database);
}

void TMsSqlDBLogonOption::LoadFromParams(const TNameValueList& params) {
  Username = LogonParamValue(params, QStringLiteral("mssql_username"), QStringLiteral("username"));
  Password = LogonParamValue(params, QStringLiteral("mssql_password"), QStringLiteral("password"));
  Server = LogonParamValue(params, QStringLiteral("mssql_server"), QStringLiteral("server"));
  Port = LogonParamValue(params, QStringLiteral("mssql_port"), QStringLiteral("port"));
  Database = LogonParamValue(params, QStringLiteral("mssql_database"), QStringLiteral("database"));
  Authentication = params.Value(QStringLiteral("mssql_auth")).trimmed().toLower();
  if (Authentication.isEmpty()) Authentication = params.Value(QStringLiteral("auth")).trimmed();
}

QString TMsSqlDBLogonOption::GetParamString() const {
  return LogonParamPair(QStringLiteral("mssql_username"), Username) +
         LogonParamPair(QStringLiteral("mssql_password"), Password) +
         LogonParamPair(QStringLiteral("mssql_server"), Server) + LogonParamPair(QStringLiteral("mssql_port"), Port) +
         LogonParamPair(QStringLiteral("mssql_database"), Database) +
         LogonParamPair(QStringLiteral("mssql_auth"), Authentication);
}

void TMsSqlDBLogonOption::WriteToConnection(TConnection& connection) const {
  bool isNumber = false;
  const int port = Port.trimmed().toInt(&isNumber);
  connection.SetServer(Server);
  connection.SetPort(isNumber ? port : DefaultPort);
  connection.SetDatabase(Database);
  if (Authentication == ServerAuthentication() || Authentication == QStringLiteral("server")) {
    connection.SpecificOptions().SetValue(QStringLiteral("Authentication"), QStringLiteral("auServer"));
    connection.SetUsername(Username);
    connection.SetPassword(Password);
  } else {
    connection.SpecificOptions().SetValue(QStringLiteral("Authentication"), QStringLiteral("auWindows"));
    connection.SetUsername(QString());
    connection.SetPassword(QString());
  }
}

void TMsSqlDBLogonOption::ReadFromConnection(const TConnection& connection) {
  Username = connection.Username();
  Password = connection.Password();
  Server = connection.Server();
  Database = connection.Database();
  Port = connection.Port() == 0 ? QString::number(DefaultPort) : QString::number(connection.Port());
  Authentication = connection.SpecificOptions().Value(QStringLiteral("Authentication")) == QStringLiteral("auServer")
                       ? ServerAuthentication()
                       : WindowsAuthentication();
}
