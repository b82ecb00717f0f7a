#pragma once
// Classes by database kind. The framework never names a concrete class of a kind: it builds the
// class name from the kind and a role ("MsSql" + "Writer" gives "UMsSqlWriter.TMsSqlWriter") and
// asks the class registry for it. Every layer creates its own roles this way (the catalogue its
// dictionaries, helpers and table creators, the writers their SQL builders), so none of them needs
// the per-kind factories above it.

#include <QString>
#include <memory>

#include "platform/URttiUtil.h"

// The database kind of a provider name or kind text: contains (letter case ignored) "postgres"
// gives "Postgres", "sql server" "MsSql", "mysql" "Mysql", "sqlite" "Sqlite", "dbf" "DBF", tested
// in that order; any other text is returned unchanged.
QString DBKindOfProvider(const QString& name);
// "MsSql" gives "SQL Server", "Mysql" "MySQL", "Postgres" "PostgreSQL", "Sqlite" "SQLite";
// any other text unchanged.
QString ProviderNameOfKind(const QString& kind);
// "U" + kind + role + ".T" + kind + role, with the kind passed through DBKindOfProvider.
QString KindQualifiedName(const QString& kind, const QString& role);
// The registered class name of the access layer's provider for a kind
// ("SQLServerUniProvider.TSQLServerUniProvider" for "MsSql").
QString ProviderClassNameOfKind(const QString& kind);

// The registered class of a role for a kind (a provider name does as well as a kind), created with
// its parameterless constructor; the caller owns it. Throws the registry's errors: no class of that
// name, or one that is not a T.
template <class T>
std::unique_ptr<T> CreateOfKind(const QString& kind, const QString& role) {
  return TRttiUtil::CreateObjectAs<T>(KindQualifiedName(kind, role));
}
