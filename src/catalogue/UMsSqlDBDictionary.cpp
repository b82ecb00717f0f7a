#include "catalogue/UMsSqlDBDictionary.h"

#include "access/UUniQuery.h"
#include "catalogue/UDBHelper.h"
#include "platform/ULogger.h"

namespace {

QString Text(const TUniDataSet& data, const QString& field) { return data.FieldByName(field).AsString(); }

}  // namespace

QString TMsSqlDBDictionary::SchemasSql() const {
  return QStringLiteral("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'");
}

QString TMsSqlDBDictionary::FieldTypesSql(const QString& schema, const QString& table) const {
  return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH "
                        "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='") +
         Helper()->QuoteString(schema) + QStringLiteral("' and TABLE_NAME ='") + Helper()->QuoteString(table) + u'\'';
}

QString TMsSqlDBDictionary::ColumnsSql(const QString& schema, const QString& table) const {
  return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE, "
                        "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='") +
         Helper()->QuoteString(schema) + QStringLiteral("' and TABLE_NAME ='") + Helper()->QuoteString(table) + u'\'';
}

QString TMsSqlDBDictionary::IndexesSql(const QString& schema, const QString& table) const {
  return QStringLiteral("select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  co.[name] as "
                        "ColumnName from sys.indexes i  join sys.objects o on i.object_id = o.object_id join "
                        "sys.schemas s on s.schema_id = o.schema_id join sys.index_columns ic on ic.object_id = "
                        "i.object_id  and ic.index_id = i.index_id join sys.columns co on co.object_id = i.object_id  "
                        "and co.column_id = ic.column_id where ic.is_included_column = 0 and s.name='") +
         Helper()->QuoteString(schema) + QStringLiteral("' and o.name='") + Helper()->QuoteString(table) + u'\'';
}

QString TMsSqlDBDictionary::IdentitySql(const QString& schema, const QString& table) const {
  return QStringLiteral("select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id = "
                        "c.object_id join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 and "
                        "s.name='") +
         Helper()->QuoteString(schema) + QStringLiteral("' and o.name='") + Helper()->QuoteString(table) + u'\'';
}

QStringList TMsSqlDBDictionary::GetSchemas() {
  TUniQuery query(Connection());
  query.SetSQL(SchemasSql());
  query.Open();
  QStringList schemas;
  for (; !query.Eof(); query.Next()) schemas.append(Text(query, QStringLiteral("SCHEMA_NAME")));
  return schemas;
}

TNameValueList TMsSqlDBDictionary::GetDBFieldTypes(const QString& schema, const QString& table) {
  TUniQuery query(Connection());
  query.SetSQL(FieldTypesSql(schema, table));
  query.Open();
  TNameValueList types;
  for (; !query.Eof(); query.Next()) {
    types.AddPair(Text(query, QStringLiteral("COLUMN_NAME")),
                  TypeText(Text(query, QStringLiteral("DATA_TYPE")), Text(query, QStringLiteral("NUMERIC_PRECISION")),
                           Text(query, QStringLiteral("NUMERIC_SCALE")),
                           Text(query, QStringLiteral("CHARACTER_MAXIMUM_LENGTH")), true, false, false));
  }
  return types;
}

std::unique_ptr<TTableInfo> TMsSqlDBDictionary::GetTableInfo(const QString& schema, const QString& table) {
  TLog::GetLogger().Info(QStringLiteral("TMsSqlDBDictionary.GetTableInfo: ") + schema + u'.' + table);
  if (GetServerVersion() == 2000) return TDBDictionary::GetTableInfo(schema, table);
  auto info = std::make_unique<TTableInfo>(schema, table);
  ReadColumns(schema, table, *info);
  ReadIndexRows(schema, table, *info);
  ReadIdentityColumns(schema, table, *info);
  return info;
}

void TMsSqlDBDictionary::ReadColumns(const QString& schema, const QString& table, TTableInfo& info) {
  TUniQuery query(Connection());
  query.SetSQL(ColumnsSql(schema, table));
  query.Open();
  for (; !query.Eof(); query.Next()) {
    const QString name = Text(query, QStringLiteral("COLUMN_NAME"));
    info.FieldNames.append(name);
    info.FieldTypes.AddPair(
        name, TypeText(Text(query, QStringLiteral("DATA_TYPE")), Text(query, QStringLiteral("NUMERIC_PRECISION")),
                       Text(query, QStringLiteral("NUMERIC_SCALE")), Text(query, QStringLiteral("CHARACTER_MAXIMUM_LENGTH")),
                       true, false, true));
    info.NotNulls.AddPair(name, Text(query, QStringLiteral("IS_NULLABLE")) == QStringLiteral("NO") ? QStringLiteral("-1")
                                                                                                 : QStringLiteral("0"));
    info.DefaultValues.AddPair(name, Text(query, QStringLiteral("COLUMN_DEFAULT")));
  }
}

void TMsSqlDBDictionary::ReadIndexRows(const QString& schema, const QString& table, TTableInfo& info) {
  TUniQuery query(Connection());
  query.SetSQL(IndexesSql(schema, table));
  query.Open();
  for (; !query.Eof(); query.Next()) {
    const QString column = Text(query, QStringLiteral("ColumnName"));
    if (query.FieldByName(QStringLiteral("is_primary_key")).AsBoolean()) {
      info.PrimaryKeys.SetValue(column, QStringLiteral("-1"));
      continue;
    }
    const QString index = Text(query, QStringLiteral("IndexName"));
    const QString columns = info.IndexColumns.Value(index);
    info.IndexColumns.SetValue(index, columns.isEmpty() ? column : columns + u',' + column);
    info.IndexTypes.SetValue(index, query.FieldByName(QStringLiteral("is_unique")).AsBoolean() ? QStringLiteral("UNIQUE")
                                                                                             : QStringLiteral("NON_UNIQUE"));
  }
}

void TMsSqlDBDictionary::ReadIdentityColumns(const QString& schema, const QString& table, TTableInfo& info) {
  TUniQuery query(Connection());
  query.SetSQL(IdentitySql(schema, table));
  query.Open();
  for (; !query.Eof(); query.Next()) info.AutoIncs.SetValue(Text(query, QStringLiteral("column_name")), QStringLiteral("-1"));
}
