/*
 * Holds the fields every server-based database kind shares (server, port, user, password and
 * database) and moves them between the registry store, ini sections, command-line parameters and a
 * TConnection. Subclasses give their default port and parameter prefix through the constructor.
 * They add their own values through the Read/Write/Load/SaveKindValues hooks, which the registry
 * and ini paths call between Port and Username so the order of stored values stays fixed. Registry
 * writes blank the credentials whenever StoresCredentials says the kind keeps none.
 */
#include "connection/UServerDBLogonOption.h"

#include "access/UConnection.h"
#include "platform/UIniFile.h"
#include "platform/UNameValueList.h"
#include "platform/URegistryStore.h"

// Port starts as the default port's text, for example "5432" from 5432; the number itself is kept
// as the fallback for a Port that is not an integer.
TServerDBLogonOption::TServerDBLogonOption(int defaultPort, QString paramPrefix)
    : Port(QString::number(defaultPort)), FDefaultPort(defaultPort), FParamPrefix(std::move(paramPrefix)) {}

// Server is checked before Database, so only the first missing one is named in ErrorMessage.
bool TServerDBLogonOption::Validate() {
  if (Server.isEmpty()) ErrorMessage = QStringLiteral("Please choose Server.");
  else if (Database.isEmpty()) ErrorMessage = QStringLiteral("Please choose Database.");
  else return true;
  return false;
}

void TServerDBLogonOption::ReadRegistryValues(const TRegistryStore& store) {
  TDBLogonOption::ReadRegistryValues(store);
  Server = store.ReadString(QStringLiteral("Server"));
  Port = store.ReadString(QStringLiteral("Port"));
  ReadKindValues(store);
  Username = store.ReadString(QStringLiteral("Username"));
  Database = store.ReadString(QStringLiteral("Database"));
}

void TServerDBLogonOption::WriteRegistryValues(TRegistryStore& store) const {
  TDBLogonOption::WriteRegistryValues(store);
  store.WriteString(QStringLiteral("Server"), Server);
  store.WriteString(QStringLiteral("Port"), Port);
  WriteKindValues(store);
  // These writes follow the base step, so when no credentials are kept the store ends with an
  // empty user, an empty password and Save Password 0.
  if (StoresCredentials()) {
    store.WriteString(QStringLiteral("Username"), Username);
  } else {
    store.WriteString(QStringLiteral("Username"), QString());
    store.WriteString(QStringLiteral("Password"), QString());
    store.WriteInteger(QStringLiteral("Save Password"), 0);
  }
  store.WriteString(QStringLiteral("Database"), Database);
}

void TServerDBLogonOption::LoadFromIni(const TIniFile& ini, const QString& section) {
  TDBLogonOption::LoadFromIni(ini, section);
  Server = ini.ReadString(section, QStringLiteral("Server"));
  // A missing Port key in the ini section gives the default port's text.
  Port = ini.ReadString(section, QStringLiteral("Port"), QString::number(FDefaultPort));
  LoadKindValues(ini, section);
  Username = ini.ReadString(section, QStringLiteral("Username"));
  Database = ini.ReadString(section, QStringLiteral("Database"));
}

void TServerDBLogonOption::SaveToIni(TIniFile& ini, const QString& section) const {
  TDBLogonOption::SaveToIni(ini, section);
  ini.WriteString(section, QStringLiteral("Server"), Server);
  ini.WriteString(section, QStringLiteral("Port"), Port);
  SaveKindValues(ini, section);
  ini.WriteString(section, QStringLiteral("Username"), Username);
  ini.WriteString(section, QStringLiteral("Database"), Database);
}

void TServerDBLogonOption::LoadFromParams(const TNameValueList& params) {
  // Each value takes the prefixed key first and the plain key when that gives empty text; Port can
  // still end up empty, and WriteToConnection then sends the default port.
  Username = LogonParamValue(params, FParamPrefix + QStringLiteral("username"), QStringLiteral("username"));
  Password = LogonParamValue(params, FParamPrefix + QStringLiteral("password"), QStringLiteral("password"));
  Server = LogonParamValue(params, FParamPrefix + QStringLiteral("server"), QStringLiteral("server"));
  Port = LogonParamValue(params, FParamPrefix + QStringLiteral("port"), QStringLiteral("port"));
  Database = LogonParamValue(params, FParamPrefix + QStringLiteral("database"), QStringLiteral("database"));
}

QString TServerDBLogonOption::ServerParamString() const {
  return LogonParamPair(FParamPrefix + QStringLiteral("username"), Username) +
         LogonParamPair(FParamPrefix + QStringLiteral("password"), Password) +
         LogonParamPair(FParamPrefix + QStringLiteral("server"), Server) +
         LogonParamPair(FParamPrefix + QStringLiteral("port"), Port) +
         LogonParamPair(FParamPrefix + QStringLiteral("database"), Database);
}

QString TServerDBLogonOption::GetParamString() const {
  // The dbtype pair comes first, followed by the five prefixed pairs in ServerParamString's order.
  return LogonParamPair(QStringLiteral("dbtype"), GetDBTypeName()) + ServerParamString();
}

void TServerDBLogonOption::WriteToConnection(TConnection& connection) const {
  bool isNumber = false;
  // Example: " 1433 " gives 1433, while an empty or non-numeric Port sends FDefaultPort instead.
  const int port = Port.trimmed().toInt(&isNumber);
  connection.SetServer(Server);
  connection.SetPort(isNumber ? port : FDefaultPort);
  connection.SetDatabase(Database);
  connection.SetUsername(Username);
  connection.SetPassword(Password);
}

void TServerDBLogonOption::ReadFromConnection(const TConnection& connection) {
  Username = connection.Username();
  Password = connection.Password();
  Server = connection.Server();
  Database = connection.Database();
  // A port of 0 from the connection is stored as the default port's text.
  Port = QString::number(connection.Port() == 0 ? FDefaultPort : connection.Port());
}
