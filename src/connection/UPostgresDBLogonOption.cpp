/*
 * Builds the server logon base with PostgreSQL's default port and "postgres_" keys.
 */
#include "connection/UPostgresDBLogonOption.h"

#include "access/PostgreSQLUniProvider.h"

TPostgresDBLogonOption::TPostgresDBLogonOption()
    : TServerDBLogonOption(TPostgreSQLUniProvider::DefaultPort, QStringLiteral("postgres_")) {}
