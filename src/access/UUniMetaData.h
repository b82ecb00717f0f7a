#pragma once
// Catalogue listings of the connected database through the driver's catalogue functions
// (SQLTables, SQLColumns, SQLStatistics) or the native client's catalogue, read completely on Open and returned with these
// fields, whatever the driver calls its columns:
//
//   "Tables"        TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE", "VIEW", ...)
//   "Columns"       TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION,
//                   DATA_TYPE (the type name, "nvarchar"), DATA_LENGTH (characters or bytes of
//                   text and binary types, -1 for the unlimited ones such as varchar(max)),
//                   DATA_PRECISION and DATA_SCALE (numeric types), NULLABLE (1 or 0),
//                   DEFAULT_VALUE
//   "Indexes"       TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA,
//                   INDEX_NAME, UNIQUE (1 or 0); one row per index, the primary key's included
//   "IndexColumns"  TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA,
//                   INDEX_NAME, COLUMN_NAME, COLUMN_POSITION, SORT_ORDER ("ASC" or "DESC")
//
// Restrictions narrow the listing by exact name (letter case as the database stores it):
// TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME for every kind, TABLE_TYPE for "Tables", COLUMN_NAME
// for "Columns", INDEX_NAME for the index kinds. "Indexes" and "IndexColumns" need TABLE_NAME.
// Drivers without catalogues (PostgreSQL, SQLite) ignore TABLE_CATALOG.

#include <QString>

#include "access/UConnection.h"
#include "access/UUniDataSet.h"
#include "platform/UNameValueList.h"

class TUniMetaData : public TUniDataSet, public TUniStatementUser {
 public:
  explicit TUniMetaData(TConnection* connection);
  ~TUniMetaData() override;

  void SetMetaDataKind(const QString& kind) { FKind = kind; }
  const QString& MetaDataKind() const { return FKind; }
  TNameValueList& Restrictions() { return FRestrictions; }

  // Reads the listing and makes its first row current. Throws Exception "Unknown metadata kind:
  // <kind>", Exception "Metadata kind <kind> needs the restriction TABLE_NAME", or
  // EDatabaseError.
  void Open();
  void Next() override;
  void Close();
  int RecordCount() const { return static_cast<int>(FRows.size()); }

  void ReleaseStatement() override {}
  void ConnectionReleased() override { FConnection = nullptr; }

 private:
  struct TRow {
    std::vector<QVariant> Values;
  };
  void SetFieldNames(const QStringList& names);
  void AddRow(std::vector<QVariant> values) { FRows.push_back(TRow{std::move(values)}); }
  void ShowRow();
  QString Restriction(const QString& name) const { return FRestrictions.Value(name); }

  TConnection* FConnection;  // not owned
  QString FKind;
  TNameValueList FRestrictions;
  std::vector<TRow> FRows;
  size_t FRow = 0;
};
