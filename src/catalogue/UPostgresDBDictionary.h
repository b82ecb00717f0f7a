#pragma once
// PostgreSQL's catalogue: information_schema for schemas, tables and views, pg_catalog for the
// columns, indexes and identity columns of a table. Schema and table names are put into the
// statements as escaped text literals (QuoteString) and compared exactly (as stored, so an
// unquoted name created as Orders is found as orders).
//
// Type texts are PostgreSQL's own (format_type) with the long names shortened: "varchar(50)",
// "char(2)", "numeric(10,2)", "timestamp", "timestamptz", "time", "timetz", "integer", "bigint",
// "double precision", "text", "boolean", "bytea". Identity columns are those declared as
// identity and those whose default draws from a sequence (serial, bigserial).

#include "catalogue/UUniDBDictionary.h"

class TPostgresDBDictionary : public TUniDBDictionary {
 public:
  // The schemas but information_schema and the pg_ ones, in alphabetical order.
  QStringList GetSchemas() override;
  // The first schema of the search path ("public" when there is none).
  QString GetDefaultSchema() override;
  // Names in alphabetical order.
  QStringList GetTables(const QString& schema) override;
  QStringList GetViews(const QString& schema) override;
  TNameValueList GetDBFieldTypes(const QString& schema, const QString& table) override;
  // Columns, primary key, identity columns, defaults, and the indexes in alphabetical order
  // (the primary key's index left out; expression parts and included columns are not listed).
  std::unique_ptr<TTableInfo> GetTableInfo(const QString& schema, const QString& table) override;
  // Every index including the primary key's.
  void ReadIndexes(const QString& schema, const QString& table, TTableInfo& info) override;
  // The major version of the server (15).
  int GetServerVersion() override;
  // The databases but the templates, in alphabetical order.
  QStringList GetDatabases() override;

  // format_type's text with the long names shortened (see above).
  static QString ShortTypeText(const QString& formattedType);

 private:
  void ReadIndexRows(const QString& schema, const QString& table, TTableInfo& info, bool withPrimaryKey);
};
