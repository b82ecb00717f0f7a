/*
 * Reads PostgreSQL's catalogue. Schema, table, view and database lists come through FirstColumn,
 * and column and index details come from pg_catalog joins, with names inserted through Literal.
 * GetTableInfo reads the columns first and then calls ReadIndexRows without the primary key in the
 * index lists. ReadIndexes calls ReadIndexRows with it. GetDBFieldTypes reuses GetTableInfo, so it
 * runs both statements.
 */
#include "catalogue/UPostgresDBDictionary.h"

#include <QRegularExpression>

#include "access/UUniDataSet.h"

QString TPostgresDBDictionary::ShortTypeText(const QString& formattedType) {
  // Group 1 is the base type, 2 the precision, 3 "out" and 4 an array suffix. For example,
  // "timestamp(3) with time zone" leaves group 3 empty and gives "timestamptz(3)", while "time
  // without time zone[]" gives "time[]".
  static const QRegularExpression zone(QStringLiteral("^(timestamp|time)(\\(\\d+\\))? with(out)? time zone(\\[\\])?$"));
  QString type = formattedType.trimmed();
  const QRegularExpressionMatch match = zone.match(type);
  if (match.hasMatch()) {
    const QString base = match.captured(1) + (match.captured(3).isEmpty() ? QStringLiteral("tz") : QString());
    return base + match.captured(2) + match.captured(4);
  }
  // 17 is the length of "character varying", so "character varying(20)" gives "varchar(20)". This
  // test must come before the plain "character" one, or the text would become "char varying(20)".
  if (type.startsWith(QStringLiteral("character varying"))) return QStringLiteral("varchar") + type.mid(17);
  // "character(10)" gives "char(10)".
  if (type.startsWith(QStringLiteral("character"))) return QStringLiteral("char") + type.mid(9);
  // "bit varying(5)" gives "varbit(5)"; a plain "bit(1)" is returned unchanged.
  if (type.startsWith(QStringLiteral("bit varying"))) return QStringLiteral("varbit") + type.mid(11);
  return type;
}

QStringList TPostgresDBDictionary::GetSchemas() {
  // In LIKE the backslash escapes "_", so only names starting with "pg_" are dropped, not every
  // name starting with "pg" and some other character.
  return FirstColumn(QStringLiteral("select schema_name from information_schema.schemata where schema_name <> "
                                    "'information_schema' and schema_name not like 'pg\\_%' order by schema_name"));
}

QString TPostgresDBDictionary::GetDefaultSchema() {
  // When no row comes back or the text is empty, for example because current_schema() finds no
  // existing schema on the search path, the default schema is taken as "public".
  const QString schema = FirstColumn(QStringLiteral("select current_schema()")).value(0);
  return schema.isEmpty() ? QStringLiteral("public") : schema;
}

QStringList TPostgresDBDictionary::GetTables(const QString& schema) {
  return FirstColumn(QStringLiteral("select table_name from information_schema.tables where table_schema = ") +
                     Literal(schema) + QStringLiteral(" and table_type = 'BASE TABLE' order by table_name"));
}

QStringList TPostgresDBDictionary::GetViews(const QString& schema) {
  return FirstColumn(QStringLiteral("select table_name from information_schema.tables where table_schema = ") +
                     Literal(schema) + QStringLiteral(" and table_type = 'VIEW' order by table_name"));
}

int TPostgresDBDictionary::GetServerVersion() {
  // server_version_num is a number such as 160002, which divided by 10000 gives 16. Text that is
  // not a number gives 0.
  return FirstColumn(QStringLiteral("show server_version_num")).value(0).toInt() / 10000;
}

QStringList TPostgresDBDictionary::GetDatabases() {
  return FirstColumn(QStringLiteral("select datname from pg_catalog.pg_database where not datistemplate order by datname"));
}

TNameValueList TPostgresDBDictionary::GetDBFieldTypes(const QString& schema, const QString& table) {
  const auto info = GetTableInfo(schema, table);
  // The whole table is read, including the index statement, only to return its types.
  return info->FieldTypes;
}

std::unique_ptr<TTableInfo> TPostgresDBDictionary::GetTableInfo(const QString& schema, const QString& table) {
  auto info = std::make_unique<TTableInfo>(schema, table);
  // a.attnum > 0 drops system columns, and attisdropped drops deleted columns. The order by attnum
  // lists the columns in declaration order, and attidentity is non-empty only for identity
  // columns.
  const QString sql = QStringLiteral(
      "select a.attname as column_name, pg_catalog.format_type(a.atttypid, a.atttypmod) as data_type, "
      "a.attnotnull as not_null, pg_catalog.pg_get_expr(d.adbin, d.adrelid) as column_default, "
      "a.attidentity <> '' as is_identity "
      "from pg_catalog.pg_attribute a "
      "join pg_catalog.pg_class c on c.oid = a.attrelid "
      "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
      "left join pg_catalog.pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
      "where n.nspname = ") +
      Literal(schema) + QStringLiteral(" and c.relname = ") + Literal(table) +
      QStringLiteral(" and a.attnum > 0 and not a.attisdropped order by a.attnum");
  ForEachRow(sql, [&](const TUniDataSet& row) {
    const QString name = FieldText(row, QStringLiteral("column_name"));
    const QString defaultValue = FieldText(row, QStringLiteral("column_default"));
    info->FieldNames.append(name);
    info->FieldTypes.AddPair(name, ShortTypeText(FieldText(row, QStringLiteral("data_type"))));
    info->NotNulls.AddPair(name, TTableInfo::TruthText(row.FieldByName(QStringLiteral("not_null")).AsBoolean()));
    // A column counts as auto-increment when it is an identity column or its default starts with
    // "nextval(", as serial columns do.
    if (row.FieldByName(QStringLiteral("is_identity")).AsBoolean() ||
        defaultValue.startsWith(QStringLiteral("nextval(")))
      info->AutoIncs.AddPair(name, TTableInfo::TruthText(true));
    info->DefaultValues.AddPair(name, defaultValue);
  });
  // With false, primary key columns go only into PrimaryKeys.
  ReadIndexRows(schema, table, *info, false);
  return info;
}

void TPostgresDBDictionary::ReadIndexes(const QString& schema, const QString& table, TTableInfo& info) {
  ReadIndexRows(schema, table, info, true);
}

void TPostgresDBDictionary::ReadIndexRows(const QString& schema, const QString& table, TTableInfo& info,
                                          bool withPrimaryKey) {
  // unnest with ordinality gives each key column with its 1-based position, and position <=
  // indnkeyatts drops INCLUDE columns. An expression part of an index has attnum 0, which joins no
  // pg_attribute row. Ordering by index name, then position, keeps each index's columns in key
  // order.
  const QString sql = QStringLiteral(
      "select i.relname as index_name, x.indisunique as is_unique, x.indisprimary as is_primary, "
      "a.attname as column_name "
      "from pg_catalog.pg_index x "
      "join pg_catalog.pg_class t on t.oid = x.indrelid "
      "join pg_catalog.pg_namespace n on n.oid = t.relnamespace "
      "join pg_catalog.pg_class i on i.oid = x.indexrelid "
      "cross join lateral unnest(x.indkey::int2[]) with ordinality as k(attnum, position) "
      "join pg_catalog.pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum "
      "where n.nspname = ") +
      Literal(schema) + QStringLiteral(" and t.relname = ") + Literal(table) +
      QStringLiteral(" and k.position <= x.indnkeyatts order by i.relname, k.position");
  ForEachRow(sql, [&](const TUniDataSet& row) {
    const QString column = FieldText(row, QStringLiteral("column_name"));
    const bool primary = row.FieldByName(QStringLiteral("is_primary")).AsBoolean();
    // Primary key columns are marked either way; with withPrimaryKey the primary key index is also
    // added to the index lists, as a unique index.
    if (primary) info.PrimaryKeys.SetValue(column, TTableInfo::TruthText(true));
    if (primary && !withPrimaryKey) return;
    const QString index = FieldText(row, QStringLiteral("index_name"));
    info.AppendIndexColumn(index, column);
    info.SetIndexType(index, row.FieldByName(QStringLiteral("is_unique")).AsBoolean());
  });
}
