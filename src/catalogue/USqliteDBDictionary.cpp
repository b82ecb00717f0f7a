#include "catalogue/USqliteDBDictionary.h"

#include <algorithm>

#include "access/UUniDataSet.h"

QStringList TSqliteDBDictionary::GetTables(const QString&) {
  // "_" is a LIKE wildcard, so it is escaped: "sqlite_sequence" is left out while a table named
  // "sqlitedata" stays.
  return FirstColumn(QStringLiteral("select name from sqlite_master where type='table' and name not like "
                                    "'sqlite\\_%' escape '\\' order by name"));
}

QStringList TSqliteDBDictionary::GetViews(const QString&) {
  return FirstColumn(QStringLiteral("select name from sqlite_master where type='view' order by name"));
}

int TSqliteDBDictionary::GetServerVersion() {
  // "3.45.1" gives "3" and then 3; no row gives an empty text and so 0.
  return FirstColumn(QStringLiteral("select sqlite_version()")).value(0).section(u'.', 0, 0).toInt();
}

TNameValueList TSqliteDBDictionary::GetDBFieldTypes(const QString&, const QString& table) {
  const QString sql = QStringLiteral("select name, type from pragma_table_info(") + Literal(table) +
                      QStringLiteral(") order by cid");
  TNameValueList types;
  ForEachRow(sql, [&](const TUniDataSet& row) {
    // Trimmed and lower-cased; a column declared without a type gives an empty text.
    types.AddPair(FieldText(row, QStringLiteral("name")), FieldText(row, QStringLiteral("type")).trimmed().toLower());
  });
  return types;
}

std::vector<TSqliteDBDictionary::TIndex> TSqliteDBDictionary::ReadIndexList(const QString& table) {
  std::vector<TIndex> indexes;
  // "unique" is quoted because it is a keyword; origin "pk" marks the index SQLite made for the
  // primary key.
  const QString sql = QStringLiteral("select name, \"unique\", origin from pragma_index_list(") + Literal(table) +
                      QStringLiteral(") order by name");
  ForEachRow(sql, [&](const TUniDataSet& row) {
    TIndex index;
    index.Name = FieldText(row, QStringLiteral("name"));
    index.Unique = row.FieldByName(QStringLiteral("unique")).AsBoolean();
    index.PrimaryKey = FieldText(row, QStringLiteral("origin")) == QStringLiteral("pk");
    indexes.push_back(index);
  });
  // Each index's columns come from a query of their own, in key order (seqno); a null name, which
  // stands for an expression, is skipped, so an index over expressions alone ends with no columns.
  for (TIndex& index : indexes) {
    const QString columnsSql = QStringLiteral("select name from pragma_index_info(") + Literal(index.Name) +
                               QStringLiteral(") order by seqno");
    ForEachRow(columnsSql, [&](const TUniDataSet& row) {
      if (!row.Fields(0).IsNull()) index.Columns.append(row.Fields(0).AsString());
    });
  }
  return indexes;
}

QString TSqliteDBDictionary::RowidAlias(const QString& table, const std::vector<TIndex>& indexes) {
  // A table without rowids keeps its primary key in an index of its own.
  if (std::any_of(indexes.begin(), indexes.end(), [](const TIndex& index) { return index.PrimaryKey; })) return QString();
  const QString sql = QStringLiteral("select name, type from pragma_table_info(") + Literal(table) +
                      QStringLiteral(") where pk > 0");
  QStringList names, types;
  ForEachRow(sql, [&](const TUniDataSet& row) {
    names.append(FieldText(row, QStringLiteral("name")));
    types.append(FieldText(row, QStringLiteral("type")).trimmed().toUpper());
  });
  // Only one key column whose declared type is exactly INTEGER once trimmed and upper-cased: "id
  // integer primary key" gives "id"; a key over a and b gives empty.
  return names.size() == 1 && types[0] == QStringLiteral("INTEGER") ? names[0] : QString();
}

void TSqliteDBDictionary::StoreIndex(const TIndex& index, TTableInfo& info) {
  // Joined with bare commas; the creator's IndexColumnNames splits on commas and trims.
  info.IndexColumns.SetValue(index.Name, index.Columns.join(u','));
  info.SetIndexType(index.Name, index.Unique);
}

std::unique_ptr<TTableInfo> TSqliteDBDictionary::GetTableInfo(const QString& schema, const QString& table) {
  auto info = std::make_unique<TTableInfo>(schema, table);
  const std::vector<TIndex> indexes = ReadIndexList(table);
  // Found before the column loop so the loop can mark the alias as not null and as auto-increment.
  const QString rowidAlias = RowidAlias(table, indexes);
  const QString sql = QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(") +
                      Literal(table) + QStringLiteral(") order by cid");
  ForEachRow(sql, [&](const TUniDataSet& row) {
    const QString name = FieldText(row, QStringLiteral("name"));
    info->FieldNames.append(name);
    info->FieldTypes.AddPair(name, FieldText(row, QStringLiteral("type")).trimmed().toLower());
    // The rowid alias never holds NULL, though the table does not say NOT NULL.
    const bool notNull = row.FieldByName(QStringLiteral("notnull")).AsBoolean() || name == rowidAlias;
    info->NotNulls.AddPair(name, TTableInfo::TruthText(notNull));
    // pk is the column's 1-based place in the key and 0 outside it.
    if (row.FieldByName(QStringLiteral("pk")).AsInteger() > 0)
      info->PrimaryKeys.AddPair(name, TTableInfo::TruthText(true));
    if (name == rowidAlias) info->AutoIncs.AddPair(name, TTableInfo::TruthText(true));
    info->DefaultValues.AddPair(name, FieldText(row, QStringLiteral("dflt_value")));
  });
  for (const TIndex& index : indexes)
    if (!index.PrimaryKey && !index.Columns.isEmpty()) StoreIndex(index, *info);
  return info;
}

void TSqliteDBDictionary::ReadIndexes(const QString&, const QString& table, TTableInfo& info) {
  const std::vector<TIndex> indexes = ReadIndexList(table);
  const QString rowidAlias = RowidAlias(table, indexes);
  if (!rowidAlias.isEmpty()) StoreIndex({QStringLiteral("PRIMARY KEY"), true, false, {rowidAlias}}, info);
  for (const TIndex& index : indexes)
    if (!index.Columns.isEmpty()) StoreIndex(index, info);
}
