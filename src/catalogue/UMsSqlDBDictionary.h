#pragma once
// SQL Server's catalogue through INFORMATION_SCHEMA and the sys views. Schema and table names
// are put into the statements as text literals, escaped (QuoteString), so a name from a session
// file can never change what a statement does.

#include "catalogue/UUniDBDictionary.h"

class TMsSqlDBDictionary : public TUniDBDictionary {
 public:
  // The schemas, leaving out the database-role schemas whose names start with "db_".
  QStringList GetSchemas() override;
  QString GetDefaultSchema() override { return QStringLiteral("dbo"); }
  TNameValueList GetDBFieldTypes(const QString& schema, const QString& table) override;
  // On a SQL Server 2000 the generic reading; otherwise columns (ReadColumns), indexes and
  // primary key (ReadIndexRows), identity columns (ReadIdentityColumns). Logs
  // "TMsSqlDBDictionary.GetTableInfo: " + schema + "." + table at info level.
  std::unique_ptr<TTableInfo> GetTableInfo(const QString& schema, const QString& table) override;

  // The steps of GetTableInfo. Columns: FieldNames, FieldTypes, NotNulls ("-1" when IS_NULLABLE
  // is exactly "NO"), DefaultValues. Index rows: the primary key's columns into PrimaryKeys,
  // every other index into IndexColumns and IndexTypes (included columns are no part of an
  // index). Identity columns into AutoIncs.
  void ReadColumns(const QString& schema, const QString& table, TTableInfo& info);
  void ReadIndexRows(const QString& schema, const QString& table, TTableInfo& info);
  void ReadIdentityColumns(const QString& schema, const QString& table, TTableInfo& info);

  // The statements, for the steps above and for tests.
  QString SchemasSql() const;
  QString FieldTypesSql(const QString& schema, const QString& table) const;
  QString ColumnsSql(const QString& schema, const QString& table) const;
  QString IndexesSql(const QString& schema, const QString& table) const;
  QString IdentitySql(const QString& schema, const QString& table) const;

 private:
  // The type text of an INFORMATION_SCHEMA.COLUMNS row (TypeText, a length of -1 written MAX).
  static QString ColumnTypeText(const TUniDataSet& row, bool decimalByContains);
};
