#pragma once
// The logon settings of PostgreSQL: server, port, user, password, database (password
// authentication; schemas are chosen per table, not per logon). Command-line keys:
// "postgres_username", "postgres_password", "postgres_server", "postgres_port",
// "postgres_database", each falling back to the short form ("username", "password", "server",
// "port", "database") when it gives empty text; "dbtype=PostgreSQL" selects this kind.

#include "connection/ULogonOption.h"

class TPostgresDBLogonOption : public TDBLogonOption {
 public:
  QString Username;
  QString Server;
  QString Port = QStringLiteral("5432");  // decimal text
  QString Database;

  // Checks Server, then Database: "Please choose Server.", "Please choose Database.".
  bool Validate() override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromParams(const TNameValueList& params) override;
  // ' dbtype="PostgreSQL" postgres_username="..." postgres_password="..." postgres_server="..."
  // postgres_port="..." postgres_database="..."'.
  QString GetParamString() const override;
  // Server, port (5432 when Port is no integer), database, user and password.
  void WriteToConnection(TConnection& connection) const override;
  void ReadFromConnection(const TConnection& connection) override;
  QString GetDBTypeName() const override { return QStringLiteral("PostgreSQL"); }

 protected:
  void ReadRegistryValues(const TRegistryStore& store) override;
  void WriteRegistryValues(TRegistryStore& store) const override;
};
