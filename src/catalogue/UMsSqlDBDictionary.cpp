/*
 * Reads SQL Server's catalogue. Each *Sql method builds one statement with the schema and table
 * inserted through Literal. ForEachRow runs that statement, and a lambda copies each row into the
 * result. GetTableInfo fills one TTableInfo in three passes: columns, then index rows, then
 * identity columns. On server version 2000 it hands the whole read to the base class instead.
 * Nothing is cached, so every call queries the server again.
 */
#include "catalogue/UMsSqlDBDictionary.h"

#include "access/UUniDataSet.h"
#include "platform/ULogger.h"

QString TMsSqlDBDictionary::SchemasSql() const {
  // The schema filter compares the first three characters with "db_", which drops the fixed
  // database-role schemas such as db_owner.
  return QStringLiteral("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'");
}

QString TMsSqlDBDictionary::FieldTypesSql(const QString& schema, const QString& table) const {
  // This selects the same type columns as ColumnsSql but leaves out the default and the
  // nullability, since GetDBFieldTypes needs only name and type.
  return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH "
                        "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=") +
         Literal(schema) + QStringLiteral(" and TABLE_NAME =") + Literal(table);
}

QString TMsSqlDBDictionary::ColumnsSql(const QString& schema, const QString& table) const {
  return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE, "
                        "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=") +
         Literal(schema) + QStringLiteral(" and TABLE_NAME =") + Literal(table);
}

QString TMsSqlDBDictionary::IndexesSql(const QString& schema, const QString& table) const {
  // The statement yields one row per key column of each index, and is_included_column = 0 leaves
  // out INCLUDE columns. It has no order by, so rows come in whatever order the server returns
  // them.
  return QStringLiteral("select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  co.[name] as "
                        "ColumnName from sys.indexes i  join sys.objects o on i.object_id = o.object_id join "
                        "sys.schemas s on s.schema_id = o.schema_id join sys.index_columns ic on ic.object_id = "
                        "i.object_id  and ic.index_id = i.index_id join sys.columns co on co.object_id = i.object_id  "
                        "and co.column_id = ic.column_id where ic.is_included_column = 0 and s.name=") +
         Literal(schema) + QStringLiteral(" and o.name=") + Literal(table);
}

QString TMsSqlDBDictionary::IdentitySql(const QString& schema, const QString& table) const {
  // c.is_identity = 1 keeps only IDENTITY columns, at most one per table in SQL Server.
  return QStringLiteral("select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id = "
                        "c.object_id join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 and "
                        "s.name=") +
         Literal(schema) + QStringLiteral(" and o.name=") + Literal(table);
}

QStringList TMsSqlDBDictionary::GetSchemas() {
  QStringList schemas;
  ForEachRow(SchemasSql(),
             [&](const TUniDataSet& row) { schemas.append(FieldText(row, QStringLiteral("SCHEMA_NAME"))); });
  return schemas;
}

TNameValueList TMsSqlDBDictionary::GetDBFieldTypes(const QString& schema, const QString& table) {
  TNameValueList types;
  ForEachRow(FieldTypesSql(schema, table), [&](const TUniDataSet& row) {
    types.AddPair(FieldText(row, QStringLiteral("COLUMN_NAME")), ColumnTypeText(row, false));
  });
  return types;
}

std::unique_ptr<TTableInfo> TMsSqlDBDictionary::GetTableInfo(const QString& schema, const QString& table) {
  TLog::GetLogger().Info(QStringLiteral("TMsSqlDBDictionary.GetTableInfo: ") + schema + u'.' + table);
  // The sys catalogue views the three passes below query are not available on SQL Server 2000.
  if (GetServerVersion() == 2000) return TDBDictionary::GetTableInfo(schema, table);
  auto info = std::make_unique<TTableInfo>(schema, table);
  ReadColumns(schema, table, *info);
  ReadIndexRows(schema, table, *info);
  ReadIdentityColumns(schema, table, *info);
  return info;
}

void TMsSqlDBDictionary::ReadColumns(const QString& schema, const QString& table, TTableInfo& info) {
  ForEachRow(ColumnsSql(schema, table), [&](const TUniDataSet& row) {
    const QString name = FieldText(row, QStringLiteral("COLUMN_NAME"));
    info.FieldNames.append(name);
    info.FieldTypes.AddPair(name, ColumnTypeText(row, true));
    // Only the exact text "NO" marks a column not null; INFORMATION_SCHEMA gives "YES" or "NO".
    const bool notNull = FieldText(row, QStringLiteral("IS_NULLABLE")) == QStringLiteral("NO");
    info.NotNulls.AddPair(name, TTableInfo::TruthText(notNull));
    // The default is kept as the server writes it, for example "((0))" for a default of 0, with
    // its parentheses.
    info.DefaultValues.AddPair(name, FieldText(row, QStringLiteral("COLUMN_DEFAULT")));
  });
}

void TMsSqlDBDictionary::ReadIndexRows(const QString& schema, const QString& table, TTableInfo& info) {
  ForEachRow(IndexesSql(schema, table), [&](const TUniDataSet& row) {
    const QString column = FieldText(row, QStringLiteral("ColumnName"));
    // A primary-key row goes only into PrimaryKeys and returns early, so the primary key index
    // never shows up in the index lists.
    if (row.FieldByName(QStringLiteral("is_primary_key")).AsBoolean()) {
      info.PrimaryKeys.SetValue(column, TTableInfo::TruthText(true));
      return;
    }
    const QString index = FieldText(row, QStringLiteral("IndexName"));
    // An index on several columns arrives as several rows with the same IndexName. Each row
    // appends its column, and SetIndexType is set again from each row.
    info.AppendIndexColumn(index, column);
    info.SetIndexType(index, row.FieldByName(QStringLiteral("is_unique")).AsBoolean());
  });
}

void TMsSqlDBDictionary::ReadIdentityColumns(const QString& schema, const QString& table, TTableInfo& info) {
  ForEachRow(IdentitySql(schema, table), [&](const TUniDataSet& row) {
    // SetValue marks the column by name in AutoIncs.
    info.AutoIncs.SetValue(FieldText(row, QStringLiteral("column_name")), TTableInfo::TruthText(true));
  });
}

QString TMsSqlDBDictionary::ColumnTypeText(const TUniDataSet& row, bool decimalByContains) {
  // ReadColumns passes true and GetDBFieldTypes passes false for decimalByContains; the other two
  // flags are always true and false here.
  return TypeText(FieldText(row, QStringLiteral("DATA_TYPE")), FieldText(row, QStringLiteral("NUMERIC_PRECISION")),
                  FieldText(row, QStringLiteral("NUMERIC_SCALE")),
                  FieldText(row, QStringLiteral("CHARACTER_MAXIMUM_LENGTH")), true, false, decimalByContains);
}
