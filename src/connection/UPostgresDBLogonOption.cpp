#include "connection/UPostgresDBLogonOption.h"

#include "access/PostgreSQLUniProvider.h"
#include "access/UConnection.h"
#include "platform/UIniFile.h"
#include "platform/UNameValueList.h"
#include "platform/URegistryStore.h"

bool TPostgresDBLogonOption::Validate() {
  if (Server.isEmpty()) ErrorMessage = QStringLiteral("Please choose Server.");
  else if (Database.isEmpty()) ErrorMessage = QStringLiteral("Please choose Database.");
  else return true;
  return false;
}

void TPostgresDBLogonOption::ReadRegistryValues(const TRegistryStore& store) {
  TDBLogonOption::ReadRegistryValues(store);
  Server = store.ReadString(QStringLiteral("Server"));
  Port = store.ReadString(QStringLiteral("Port"));
  Username = store.ReadString(QStringLiteral("Username"));
  Database = store.ReadString(QStringLiteral("Database"));
}

void TPostgresDBLogonOption::WriteRegistryValues(TRegistryStore& store) const {
  TDBLogonOption::WriteRegistryValues(store);
  store.WriteString(QStringLiteral("Server"), Server);
  store.WriteString(QStringLiteral("Port"), Port);
  store.WriteString(QStringLiteral("Username"), Username);
  store.WriteString(QStringLiteral("Database"), Database);
}

void TPostgresDBLogonOption::LoadFromIni(const TIniFile& ini, const QString& section) {
  TDBLogonOption::LoadFromIni(ini, section);
  Server = ini.ReadString(section, QStringLiteral("Server"));
  Port = ini.ReadString(section, QStringLiteral("Port"), QString::number(TPostgreSQLUniProvider::DefaultPort));
  Username = ini.ReadString(section, QStringLiteral("Username"));
  Database = ini.ReadString(section, QStringLiteral("Database"));
}

void TPostgresDBLogonOption::SaveToIni(TIniFile& ini, const QString& section) const {
  TDBLogonOption::SaveToIni(ini, section);
  ini.WriteString(section, QStringLiteral("Server"), Server);
  ini.WriteString(section, QStringLiteral("Port"), Port);
  ini.WriteString(section, QStringLiteral("Username"), Username);
  ini.WriteString(section, QStringLiteral("Database"), Database);
}

void TPostgresDBLogonOption::LoadFromParams(const TNameValueList& params) {
  Username = LogonParamValue(params, QStringLiteral("postgres_username"), QStringLiteral("username"));
  Password = LogonParamValue(params, QStringLiteral("postgres_password"), QStringLiteral("password"));
  Server = LogonParamValue(params, QStringLiteral("postgres_server"), QStringLiteral("server"));
  Port = LogonParamValue(params, QStringLiteral("postgres_port"), QStringLiteral("port"));
  Database = LogonParamValue(params, QStringLiteral("postgres_database"), QStringLiteral("database"));
}

QString TPostgresDBLogonOption::GetParamString() const {
  return LogonParamPair(QStringLiteral("dbtype"), GetDBTypeName()) +
         LogonParamPair(QStringLiteral("postgres_username"), Username) +
         LogonParamPair(QStringLiteral("postgres_password"), Password) +
         LogonParamPair(QStringLiteral("postgres_server"), Server) +
         LogonParamPair(QStringLiteral("postgres_port"), Port) +
         LogonParamPair(QStringLiteral("postgres_database"), Database);
}

void TPostgresDBLogonOption::WriteToConnection(TConnection& connection) const {
  bool isNumber = false;
  const int port = Port.trimmed().toInt(&isNumber);
  connection.SetServer(Server);
  connection.SetPort(isNumber ? port : TPostgreSQLUniProvider::DefaultPort);
  connection.SetDatabase(Database);
  connection.SetUsername(Username);
  connection.SetPassword(Password);
}

void TPostgresDBLogonOption::ReadFromConnection(const TConnection& connection) {
  Username = connection.Username();
  Password = connection.Password();
  Server = connection.Server();
  Database = connection.Database();
  Port = QString::number(connection.Port() == 0 ? TPostgreSQLUniProvider::DefaultPort : connection.Port());
}
