#pragma once
// The logon settings of SQL Server: server, port, authentication, user, password, database.
// Command-line keys: "mssql_username", "mssql_password", "mssql_server", "mssql_port",
// "mssql_database", "mssql_auth", each falling back to the short form ("username", "password",
// "server", "port", "database", "auth") when it gives empty text.

#include "connection/UServerDBLogonOption.h"

class TMsSqlDBLogonOption : public TServerDBLogonOption {
 public:
  static QString WindowsAuthentication() { return QStringLiteral("Windows Authentication"); }
  static QString ServerAuthentication() { return QStringLiteral("SQL Server Authentication"); }

  TMsSqlDBLogonOption();

  // "Windows Authentication" or "SQL Server Authentication"; after a command-line read any text
  // (WriteToConnection decides). Kept between "Port" and "Username".
  QString Authentication;

  // Checks Server, Database, Authentication in this order: "Please choose Server.", "Please
  // choose Database.", "Please choose Authentication.".
  bool Validate() override;
  void LoadFromParams(const TNameValueList& params) override;
  // ' mssql_username="..." mssql_password="..." mssql_server="..." mssql_port="..."
  // mssql_database="..." mssql_auth="..."': SQL Server is the command line's kind when none is named.
  QString GetParamString() const override;
  // Server, port (1433 when Port is no integer), database; with Authentication exactly "SQL
  // Server Authentication" or "server" the provider option "Authentication" becomes "auServer"
  // and user and password are passed, otherwise "auWindows" with both cleared.
  void WriteToConnection(TConnection& connection) const override;
  void ReadFromConnection(const TConnection& connection) override;
  QString GetDBTypeName() const override { return QStringLiteral("SQL Server"); }

 protected:
  void ReadKindValues(const TRegistryStore& store) override;
  void WriteKindValues(TRegistryStore& store) const override;
  void LoadKindValues(const TIniFile& ini, const QString& section) override;
  void SaveKindValues(TIniFile& ini, const QString& section) const override;
  // With any authentication but SQL Server's, the list keeps neither user name nor password.
  bool StoresCredentials() const override { return Authentication == ServerAuthentication(); }
};
