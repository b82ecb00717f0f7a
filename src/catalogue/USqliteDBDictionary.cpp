#include "catalogue/USqliteDBDictionary.h"

#include <algorithm>

#include "access/UUniQuery.h"
#include "catalogue/UDBHelper.h"

namespace {

QString Text(const TUniDataSet& data, const QString& field) { return data.FieldByName(field).AsString(); }

}  // namespace

QString TSqliteDBDictionary::Literal(const QString& text) const { return u'\'' + Helper()->QuoteString(text) + u'\''; }

QStringList TSqliteDBDictionary::GetTables(const QString&) {
  return FirstColumn(QStringLiteral("select name from sqlite_master where type='table' and name not like "
                                    "'sqlite\\_%' escape '\\' order by name"));
}

QStringList TSqliteDBDictionary::GetViews(const QString&) {
  return FirstColumn(QStringLiteral("select name from sqlite_master where type='view' order by name"));
}

int TSqliteDBDictionary::GetServerVersion() {
  return FirstColumn(QStringLiteral("select sqlite_version()")).value(0).section(u'.', 0, 0).toInt();
}

TNameValueList TSqliteDBDictionary::GetDBFieldTypes(const QString&, const QString& table) {
  TUniQuery query(Connection());
  query.SetSQL(QStringLiteral("select name, type from pragma_table_info(") + Literal(table) + QStringLiteral(") order by cid"));
  query.Open();
  TNameValueList types;
  for (; !query.Eof(); query.Next())
    types.AddPair(Text(query, QStringLiteral("name")), Text(query, QStringLiteral("type")).trimmed().toLower());
  return types;
}

std::vector<TSqliteDBDictionary::TIndex> TSqliteDBDictionary::ReadIndexList(const QString& table) {
  std::vector<TIndex> indexes;
  TUniQuery list(Connection());
  list.SetSQL(QStringLiteral("select name, \"unique\", origin from pragma_index_list(") + Literal(table) +
              QStringLiteral(") order by name"));
  list.Open();
  for (; !list.Eof(); list.Next()) {
    TIndex index;
    index.Name = Text(list, QStringLiteral("name"));
    index.Unique = list.FieldByName(QStringLiteral("unique")).AsBoolean();
    index.PrimaryKey = Text(list, QStringLiteral("origin")) == QStringLiteral("pk");
    indexes.push_back(index);
  }
  for (TIndex& index : indexes) {
    TUniQuery columns(Connection());
    columns.SetSQL(QStringLiteral("select name from pragma_index_info(") + Literal(index.Name) +
                   QStringLiteral(") order by seqno"));
    columns.Open();
    for (; !columns.Eof(); columns.Next())
      if (!columns.Fields(0).IsNull()) index.Columns.append(columns.Fields(0).AsString());
  }
  return indexes;
}

QString TSqliteDBDictionary::RowidAlias(const QString& table, const std::vector<TIndex>& indexes) {
  // A table without rowids keeps its primary key in an index of its own.
  if (std::any_of(indexes.begin(), indexes.end(), [](const TIndex& index) { return index.PrimaryKey; })) return QString();
  TUniQuery query(Connection());
  query.SetSQL(QStringLiteral("select name, type from pragma_table_info(") + Literal(table) + QStringLiteral(") where pk > 0"));
  query.Open();
  QStringList names, types;
  for (; !query.Eof(); query.Next()) {
    names.append(Text(query, QStringLiteral("name")));
    types.append(Text(query, QStringLiteral("type")).trimmed().toUpper());
  }
  return names.size() == 1 && types[0] == QStringLiteral("INTEGER") ? names[0] : QString();
}

std::unique_ptr<TTableInfo> TSqliteDBDictionary::GetTableInfo(const QString& schema, const QString& table) {
  auto info = std::make_unique<TTableInfo>(schema, table);
  const std::vector<TIndex> indexes = ReadIndexList(table);
  const QString rowidAlias = RowidAlias(table, indexes);
  TUniQuery query(Connection());
  query.SetSQL(QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(") + Literal(table) +
               QStringLiteral(") order by cid"));
  query.Open();
  for (; !query.Eof(); query.Next()) {
    const QString name = Text(query, QStringLiteral("name"));
    info->FieldNames.append(name);
    info->FieldTypes.AddPair(name, Text(query, QStringLiteral("type")).trimmed().toLower());
    // The rowid alias never holds NULL, though the table does not say NOT NULL.
    const bool notNull = query.FieldByName(QStringLiteral("notnull")).AsBoolean() || name == rowidAlias;
    info->NotNulls.AddPair(name, notNull ? QStringLiteral("-1") : QStringLiteral("0"));
    if (query.FieldByName(QStringLiteral("pk")).AsInteger() > 0) info->PrimaryKeys.AddPair(name, QStringLiteral("-1"));
    if (name == rowidAlias) info->AutoIncs.AddPair(name, QStringLiteral("-1"));
    info->DefaultValues.AddPair(name, Text(query, QStringLiteral("dflt_value")));
  }
  for (const TIndex& index : indexes) {
    if (index.PrimaryKey || index.Columns.isEmpty()) continue;
    info->IndexColumns.SetValue(index.Name, index.Columns.join(u','));
    info->IndexTypes.SetValue(index.Name, index.Unique ? QStringLiteral("UNIQUE") : QStringLiteral("NON_UNIQUE"));
  }
  return info;
}

void TSqliteDBDictionary::ReadIndexes(const QString&, const QString& table, TTableInfo& info) {
  const std::vector<TIndex> indexes = ReadIndexList(table);
  const QString rowidAlias = RowidAlias(table, indexes);
  if (!rowidAlias.isEmpty()) {
    info.IndexColumns.SetValue(QStringLiteral("PRIMARY KEY"), rowidAlias);
    info.IndexTypes.SetValue(QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE"));
  }
  for (const TIndex& index : indexes) {
    if (index.Columns.isEmpty()) continue;
    info.IndexColumns.SetValue(index.Name, index.Columns.join(u','));
    info.IndexTypes.SetValue(index.Name, index.Unique ? QStringLiteral("UNIQUE") : QStringLiteral("NON_UNIQUE"));
  }
}
