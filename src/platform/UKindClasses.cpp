/*
 * Maps provider names and database kinds to display names and to the class names that the
 * framework asks the registry for. The two class-name builders first pass their input through
 * DBKindOfProvider, so a provider name containing "SQL Server" and the kind "MsSql" yield the same
 * class.
 */
#include "platform/UKindClasses.h"

QString DBKindOfProvider(const QString& name) {
  const QString lower = name.toLower();
  if (lower.contains(QStringLiteral("postgres"))) return QStringLiteral("Postgres");
  if (lower.contains(QStringLiteral("sql server"))) return QStringLiteral("MsSql");
  if (lower.contains(QStringLiteral("mysql"))) return QStringLiteral("Mysql");
  if (lower.contains(QStringLiteral("sqlite"))) return QStringLiteral("Sqlite");
  if (lower.contains(QStringLiteral("dbf"))) return QStringLiteral("DBF");
  return name;
}

QString ProviderNameOfKind(const QString& kind) {
  if (kind == QStringLiteral("MsSql")) return QStringLiteral("SQL Server");
  if (kind == QStringLiteral("Mysql")) return QStringLiteral("MySQL");
  if (kind == QStringLiteral("Postgres")) return QStringLiteral("PostgreSQL");
  if (kind == QStringLiteral("Sqlite")) return QStringLiteral("SQLite");
  return kind;
}

QString KindQualifiedName(const QString& kind, const QString& role) {
  const QString k = DBKindOfProvider(kind);
  // Example: kind "Postgres" and role "Writer" give "UPostgresWriter.TPostgresWriter".
  return u'U' + k + role + QStringLiteral(".T") + k + role;
}

QString ProviderClassNameOfKind(const QString& kind) {
  QString p = DBKindOfProvider(kind);
  if (p == QStringLiteral("Postgres")) p = QStringLiteral("PostgreSQL");
  else if (p == QStringLiteral("Mysql")) p = QStringLiteral("MySQL");
  else if (p == QStringLiteral("MsSql")) p = QStringLiteral("SQLServer");
  else if (p == QStringLiteral("Sqlite")) p = QStringLiteral("SQLite");
  else if (p == QStringLiteral("Dbf")) p = QStringLiteral("DBF");
  // Example: "MsSql" becomes "SQLServer", giving "SQLServerUniProvider.TSQLServerUniProvider"; a
  // kind not mapped above is used as it stands.
  return p + QStringLiteral("UniProvider.T") + p + QStringLiteral("UniProvider");
}
