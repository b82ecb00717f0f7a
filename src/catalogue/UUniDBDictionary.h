#pragma once
// Catalogue reading over the access layer's queries and listings, shared by the kinds: the
// connection description, tables and views through the "Tables" listing, and the SQL Server
// forms of the server version and the database list (the other kinds replace those).

#include <functional>

#include "catalogue/UDBDictionary.h"

class TUniDBDictionary : public TDBDictionary {
 public:
  // The logon option's description of the connection ("loader@dbhost:1433:sales").
  QString GetConnectionDescription() const override;
  // The "Tables" listing restricted to the connection's database, NormalizeName(schema) and the
  // type "TABLE" or "VIEW": the table names in the order returned.
  QStringList GetTables(const QString& schema) override;
  QStringList GetViews(const QString& schema) override;

  // The major version of the server: "select @@version", the text after "Microsoft SQL Server"
  // and before the next "-", trimmed, as an integer (2000 for "Microsoft SQL Server 2000 -
  // 8.00.2039"); 0 when that is no integer (2019 reads "Microsoft SQL Server 2019 (RTM) - ...").
  virtual int GetServerVersion();
  // The names of the server's databases (the logon dialog's list).
  virtual QStringList GetDatabases();

  // The number in a SQL Server version text, as GetServerVersion reads it.
  static int ParseServerVersion(const QString& versionText);
  // The statements of GetServerVersion and GetDatabases.
  static QString ServerVersionSql() { return QStringLiteral("select @@version"); }
  static QString DatabasesSql() { return QStringLiteral("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases"); }

 protected:
  QStringList ListTables(const QString& schema, const QString& type);
  // Runs the statement and hands visit every row of its result, in the order returned; throws
  // what the access layer throws.
  void ForEachRow(const QString& sql, const std::function<void(const TUniDataSet& row)>& visit);
  // The first column of every row of a statement, as text.
  QStringList FirstColumn(const QString& sql);
};
