#pragma once
// The logon settings of SQL Server: server, port, authentication, user, password, database.
// Command-line keys: "mssql_username", "mssql_password", "mssql_server", "mssql_port",
// "mssql_database", "mssql_auth", each falling back to the short form ("username", "password",
// "server", "port", "database", "auth") when it gives empty text.

#include "connection/ULogonOption.h"

class TMsSqlDBLogonOption : public TDBLogonOption {
 public:
  static QString WindowsAuthentication() { return QStringLiteral("Windows Authentication"); }
  static QString ServerAuthentication() { return QStringLiteral("SQL Server Authentication"); }

  QString Username;
  QString Server;
  QString Port = QStringLiteral("1433");  // decimal text
  QString Database;
  // "Windows Authentication" or "SQL Server Authentication"; after a command-line read any text
  // (WriteToConnection decides).
  QString Authentication;

  // Checks Server, Database, Authentication in this order: "Please choose Server.", "Please
  // choose Database.", "Please choose Authentication.".
  bool Validate() override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromParams(const TNameValueList& params) override;
  // ' mssql_username="..." mssql_password="..." mssql_server="..." mssql_port="..."
  // mssql_database="..." mssql_auth="..."'.
  QString GetParamString() const override;
  // Server, port (1433 when Port is no integer), database; with Authentication exactly "SQL
  // Server Authentication" or "server" the provider option "Authentication" becomes "auServer"
  // and user and password are passed, otherwise "auWindows" with both cleared.
  void WriteToConnection(TConnection& connection) const override;
  void ReadFromConnection(const TConnection& connection) override;
  QString GetDBTypeName() const override { return QStringLiteral("SQL Server"); }

 protected:
  void ReadRegistryValues(const TRegistryStore& store) override;
  // With any authentication but SQL Server's, user name and password are stored empty and
  // "Save Password" false.
  void WriteRegistryValues(TRegistryStore& store) const override;
};
