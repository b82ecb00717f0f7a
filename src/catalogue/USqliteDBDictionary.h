#pragma once
// SQLite's catalogue: sqlite_master for tables and views, pragma table_info, index_list and
// index_info for a table. SQLite has no schemas: schema arguments are ignored. Table and index
// names are put into the statements as escaped text literals (QuoteString).
//
// Type texts are the declared types in lower case ("varchar(20)", "integer"; empty for a column
// declared without one). The identity column is the rowid alias: the single primary-key column
// declared INTEGER of a table with rowids.

#include <vector>

#include "catalogue/UUniDBDictionary.h"

class TSqliteDBDictionary : public TUniDBDictionary {
 public:
  QStringList GetSchemas() override { return QStringList(); }
  QString GetDefaultSchema() override { return QString(); }
  // Names in alphabetical order, SQLite's own tables (sqlite_...) left out.
  QStringList GetTables(const QString& schema) override;
  QStringList GetViews(const QString& schema) override;
  TNameValueList GetDBFieldTypes(const QString& schema, const QString& table) override;
  // Columns, primary key, rowid alias, defaults, and the indexes in alphabetical order (the
  // primary key's own index left out; columns over expressions are not listed).
  std::unique_ptr<TTableInfo> GetTableInfo(const QString& schema, const QString& table) override;
  // Every index including the primary key's; a rowid alias counts as a unique index named
  // "PRIMARY KEY".
  void ReadIndexes(const QString& schema, const QString& table, TTableInfo& info) override;
  // The major version of the SQLite library (3).
  int GetServerVersion() override;
  // A database file holds one database: empty.
  QStringList GetDatabases() override { return QStringList(); }

 private:
  struct TIndex {
    QString Name;
    bool Unique = false;
    bool PrimaryKey = false;  // the index that enforces the primary key
    QStringList Columns;
  };
  std::vector<TIndex> ReadIndexList(const QString& table);
  // The rowid alias column, or empty.
  QString RowidAlias(const QString& table, const std::vector<TIndex>& indexes);
  // The index's columns and type into IndexColumns and IndexTypes.
  static void StoreIndex(const TIndex& index, TTableInfo& info);
};
