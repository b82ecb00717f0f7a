/*
 * Reads a database catalogue through the generic access-layer listings and turns column metadata
 * into SQL type texts. A dictionary is created by kind name and then bound to a borrowed
 * connection; binding also creates the helper of that connection's provider, which supplies
 * quoting and qualified names for the generated statements. GetTableInfo fills a TTableInfo from
 * the column listing, then calls ReadIndexes and the ReadExtra hook in that order, so a kind can
 * add to or correct what the generic pass found. GetUniqueKeyColumns reuses ReadIndexes alone.
 */
#include "catalogue/UDBDictionary.h"

#include "access/UConnection.h"
#include "access/UUniMetaData.h"
#include "access/UUniQuery.h"
#include "catalogue/UDBHelper.h"
#include "platform/UKindClasses.h"
#include "platform/ULogger.h"

// Example: appending "a" and then "b" to index "ix" gives "ix=a,b"; the first column of an index
// is stored without a leading comma.
void TTableInfo::AppendIndexColumn(const QString& index, const QString& column) {
  const QString columns = IndexColumns.Value(index);
  IndexColumns.SetValue(index, columns.isEmpty() ? column : columns + u',' + column);
}

TDBDictionary::TDBDictionary() = default;

TDBDictionary::~TDBDictionary() = default;

std::unique_ptr<TDBDictionary> TDBDictionary::CreateOfConnection(TConnection* connection) {
  // A null connection gives an empty provider name, and therefore the kind "", which must then be
  // registered for creation to succeed.
  auto dictionary =
      CreateOfKind<TDBDictionary>(DBKindOfProvider(connection ? connection->ProviderName() : QString()), QStringLiteral("DBDictionary"));
  dictionary->SetConnection(connection);
  return dictionary;
}

void TDBDictionary::SetConnection(TConnection* connection) {
  FConnection = connection;
  // Each new connection replaces the helper, so quoting always follows the provider of the
  // connection now bound; a null connection asks the registry for the helper of an empty provider
  // name.
  FHelper = CreateOfKind<TDBHelper>(connection ? connection->ProviderName() : QString(), QStringLiteral("DBHelper"));
}

QString TDBDictionary::TypeText(const QString& dataType, const QString& precision, const QString& scale,
                                const QString& length, bool maxToMax, bool generic, bool decimalByContains) {
  const QString type = dataType.toLower();
  // The decimal test comes first, so under the contains rule a type containing "decimal" or
  // "numeric" never reaches the length branches.
  const bool isDecimal = decimalByContains ? type.contains(QStringLiteral("decimal")) || type.contains(QStringLiteral("numeric"))
                                           : type == QStringLiteral("decimal") || type == QStringLiteral("numeric");
  if (isDecimal) return type + u'(' + precision + u',' + scale + u')';
  const bool isVarying = type == QStringLiteral("varchar") || type == QStringLiteral("nvarchar") ||
                         type == QStringLiteral("varbinary") ||
                         (generic && (type == QStringLiteral("varchar2") || type == QStringLiteral("nvarchar2") ||
                                      type == QStringLiteral("vargraphic")));
  // Examples: ("NUMERIC","10","2",…) gives "numeric(10,2)"; ("nvarchar", length "-1") gives
  // "nvarchar(MAX)" with maxToMax and "nvarchar(-1)" without it; "int" stays "int".
  if (isVarying) return type + u'(' + (maxToMax && length == QStringLiteral("-1") ? QStringLiteral("MAX") : length) + u')';
  if (type == QStringLiteral("char") || type == QStringLiteral("nchar")) return type + u'(' + length + u')';
  return type;
}

QString TDBDictionary::FieldText(const TUniDataSet& row, const QString& field) {
  return row.FieldByName(field).AsString();
}

QString TDBDictionary::Literal(const QString& text) const { return u'\'' + FHelper->QuoteString(text) + u'\''; }

QString TDBDictionary::GetQualifiedName(const QString& schema, const QString& table) const {
  return FHelper->GetQualifiedName(schema, table);
}

QString TDBDictionary::GetSelectAllSql(const QString& schema, const QString& table) const {
  return QStringLiteral("select * from ") + GetQualifiedName(schema, table);
}

QString TDBDictionary::GetCountSql(const QString& schema, const QString& table) const {
  return QStringLiteral("select count(1) from ") + GetQualifiedName(schema, table);
}

QString TDBDictionary::GetDropTableSql(const QString& schema, const QString& table) const {
  return QStringLiteral("drop table ") + GetQualifiedName(schema, table);
}

QStringList TDBDictionary::GetFieldNames(const QString& schema, const QString& table) const {
  // "where 1=0" returns no rows but still describes the result columns, so the names come without
  // reading any table data.
  const QString sql = GetSelectAllSql(schema, table) + QStringLiteral(" where 1=0");
  TLog::GetLogger().Info(QStringLiteral("TDBDictionary.GetFieldNames: ") + sql);
  try {
    TUniQuery query(FConnection);
    query.SetSQL(sql);
    query.Open();
    return query.FieldNames();
  } catch (const Exception&) {
    return QStringList();
  }
}

bool TDBDictionary::SupportsSchemas() const {
  // Without a connection the provider text is empty and the method answers true.
  const QString provider = FConnection ? FConnection->ProviderName().toLower() : QString();
  return provider != QStringLiteral("access") && provider != QStringLiteral("sqlite") && provider != QStringLiteral("dbf");
}

QString TDBDictionary::GetDatabaseName() const { return FConnection ? FConnection->Database() : QString(); }

TNameValueList TDBDictionary::GetDBFieldTypes(const QString& schema, const QString& table) {
  TLog::GetLogger().Info(QStringLiteral("TDBDictionary.GetDBFieldTypes: ") + schema + u'.' + table);
  TUniMetaData columns(FConnection);
  columns.SetMetaDataKind(QStringLiteral("Columns"));
  columns.Restrictions().SetValue(QStringLiteral("TABLE_SCHEMA"), NormalizeName(schema));
  columns.Restrictions().SetValue(QStringLiteral("TABLE_NAME"), NormalizeName(table));
  columns.Open();
  TNameValueList types;
  for (; !columns.Eof(); columns.Next()) {
    // maxToMax is false here, so a length of -1 stays "(-1)", unlike in GetTableInfo.
    types.AddPair(FieldText(columns, QStringLiteral("COLUMN_NAME")),
                  TypeText(FieldText(columns, QStringLiteral("DATA_TYPE")),
                           FieldText(columns, QStringLiteral("DATA_PRECISION")),
                           FieldText(columns, QStringLiteral("DATA_SCALE")),
                           FieldText(columns, QStringLiteral("DATA_LENGTH")), false, true, false));
  }
  return types;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const QString& schema, const QString& table) {
  TLog::GetLogger().Info(QStringLiteral("TDBDictionary.GetTableInfo: ") + schema + u'.' + table);
  auto info = std::make_unique<TTableInfo>(schema, table);
  TUniMetaData columns(FConnection);
  columns.SetMetaDataKind(QStringLiteral("Columns"));
  columns.Restrictions().SetValue(QStringLiteral("TABLE_SCHEMA"), NormalizeName(schema));
  columns.Restrictions().SetValue(QStringLiteral("TABLE_NAME"), NormalizeName(table));
  columns.Open();
  for (; !columns.Eof(); columns.Next()) {
    const QString name = FieldText(columns, QStringLiteral("COLUMN_NAME"));
    info->FieldNames.append(name);
    info->FieldTypes.AddPair(
        name, TypeText(FieldText(columns, QStringLiteral("DATA_TYPE")),
                       FieldText(columns, QStringLiteral("DATA_PRECISION")),
                       FieldText(columns, QStringLiteral("DATA_SCALE")),
                       FieldText(columns, QStringLiteral("DATA_LENGTH")), true, true, false));
    info->NotNulls.AddPair(
        name, TTableInfo::TruthText(FieldText(columns, QStringLiteral("NULLABLE")) == QStringLiteral("0")));
    // Each column gets a "No" entry before ReadIndexes adds the index names to the same list.
    info->IndexTypes.AddPair(name, QStringLiteral("No"));
    info->DefaultValues.AddPair(name, FieldText(columns, QStringLiteral("DEFAULT_VALUE")));
  }
  // The base ReadIndexes and ReadExtra never fill PrimaryKeys or AutoIncs; only a kind's override
  // can.
  ReadIndexes(schema, table, *info);
  ReadExtra(schema, table, *info);
  return info;
}

void TDBDictionary::ReadIndexes(const QString& schema, const QString& table, TTableInfo& info) {
  TUniMetaData indexes(FConnection);
  indexes.SetMetaDataKind(QStringLiteral("Indexes"));
  indexes.Restrictions().SetValue(QStringLiteral("TABLE_SCHEMA"), NormalizeName(schema));
  indexes.Restrictions().SetValue(QStringLiteral("TABLE_NAME"), NormalizeName(table));
  indexes.Open();
  // The listing may return an index more than once; SetIndexType overwrites, so each index keeps
  // one entry.
  for (; !indexes.Eof(); indexes.Next())
    info.SetIndexType(FieldText(indexes, QStringLiteral("INDEX_NAME")),
                      indexes.FieldByName(QStringLiteral("UNIQUE")).AsBoolean());
  TUniMetaData columns(FConnection);
  columns.SetMetaDataKind(QStringLiteral("IndexColumns"));
  columns.Restrictions().SetValue(QStringLiteral("TABLE_SCHEMA"), schema);
  columns.Restrictions().SetValue(QStringLiteral("TABLE_NAME"), table);
  columns.Open();
  // Columns are appended in the order the listing returns them, and that order becomes the key
  // order in IndexColumns.
  for (; !columns.Eof(); columns.Next())
    info.AppendIndexColumn(FieldText(columns, QStringLiteral("INDEX_NAME")),
                           FieldText(columns, QStringLiteral("COLUMN_NAME")));
}

void TDBDictionary::ReadExtra(const QString&, const QString&, TTableInfo&) {}

QStringList TDBDictionary::GetUniqueKeyColumns(const QString& schema, const QString& table) {
  // A local TTableInfo holds only indexes, since GetTableInfo is not called, and the "No" column
  // entries are skipped anyway by the UNIQUE test.
  TTableInfo info(schema, table);
  ReadIndexes(schema, table, info);
  QStringList columns;
  for (qsizetype i = 0; i < info.IndexTypes.Count(); ++i) {
    if (info.IndexTypes.ValueFromIndex(i) != QStringLiteral("UNIQUE")) continue;
    const QString indexColumns = info.IndexColumns.Value(info.IndexTypes.Name(i));
    // Example: unique "pk" over "id" adds "id"; a unique index over "a,b" is left out because of
    // its comma, and an index with no listed columns is skipped.
    if (!indexColumns.isEmpty() && !indexColumns.contains(u',')) columns.append(indexColumns);
  }
  return columns;
}
