#pragma once
// The logon settings of PostgreSQL: server, port, user, password, database (password
// authentication; schemas are chosen per table, not per logon). Command-line keys:
// "postgres_username", "postgres_password", "postgres_server", "postgres_port",
// "postgres_database", each falling back to the short form ("username", "password", "server",
// "port", "database") when it gives empty text; "dbtype=PostgreSQL" selects this kind. The port
// is 5432 by default.

#include "connection/UServerDBLogonOption.h"

class TPostgresDBLogonOption : public TServerDBLogonOption {
 public:
  TPostgresDBLogonOption();

  QString GetDBTypeName() const override { return QStringLiteral("PostgreSQL"); }
};
