/*
 * Maps field data type keys to the column type text of one database kind. The constructor fills
 * three fixed tables, one each for "mssql", "sqlite" and "postgres", and takes DefaultFieldType
 * from the current app settings once. SelectDBType then sets FCurrent, which is the only state the
 * lookups share. GetDBFieldType and MapFieldTypes give empty text until SelectDBType has found a
 * table.
 */
#include "catalogue/UDorvaneFieldTypeMap.h"

#include "platform/UAppSettings.h"
#include "platform/UFieldTypes.h"
#include "platform/UKindClasses.h"

namespace {

// Builds a name/value list from UTF-16 literal pairs, adding them in the given order.
TNameValueList TypeTable(std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
  TNameValueList table;
  for (const auto& [key, type] : pairs) table.AddPair(QString::fromUtf16(key), QString::fromUtf16(type));
  return table;
}

}  // namespace

// The setting is read only here; a later change to the settings does not reach an existing map
// unless DefaultFieldType is assigned again.
TDorvaneFieldTypeMap::TDorvaneFieldTypeMap() : DefaultFieldType(TAppSettings::Current().DefaultFieldType) {
  FTables.push_back({QStringLiteral("mssql"),
                     TypeTable({{u"integer", u"int"}, {u"largeint", u"bigint"}, {u"bytes", u"binary"},
                                {u"boolean", u"bit"}, {u"string", u"varchar(255)"}, {u"datetime", u"datetime"},
                                {u"date", u"datetime"}, {u"time", u"datetime"}, {u"float", u"float"},
                                {u"blob", u"varbinary(MAX)"}, {u"widestring", u"nvarchar(255)"},
                                {u"memo", u"varchar(MAX)"}, {u"unknown", u"varchar(255)"}, {u"timestamp", u"datetime"},
                                {u"guid", u"uniqueidentifier"}})});
  FTables.push_back({QStringLiteral("sqlite"),
                     TypeTable({{u"integer", u"INTEGER"}, {u"largeint", u"INTEGER"}, {u"bytes", u"BLOB"},
                                {u"boolean", u"INTEGER"}, {u"string", u"TEXT"}, {u"datetime", u"DATETIME"},
                                {u"date", u"DATE"}, {u"time", u"TIME"}, {u"float", u"REAL"}, {u"blob", u"BLOB"},
                                {u"widestring", u"TEXT"}, {u"memo", u"TEXT"}, {u"unknown", u"TEXT"},
                                {u"timestamp", u"DATETIME"}, {u"guid", u"TEXT"}})});
  FTables.push_back({QStringLiteral("postgres"),
                     TypeTable({{u"integer", u"integer"}, {u"largeint", u"bigint"}, {u"bytes", u"bytea"},
                                {u"boolean", u"boolean"}, {u"string", u"varchar(255)"}, {u"datetime", u"timestamp"},
                                {u"date", u"date"}, {u"time", u"time"}, {u"float", u"double precision"},
                                {u"blob", u"bytea"}, {u"widestring", u"varchar(255)"}, {u"memo", u"text"},
                                {u"unknown", u"varchar(255)"}, {u"timestamp", u"timestamp"}, {u"guid", u"uuid"}})});
}

void TDorvaneFieldTypeMap::SelectDBType(const QString& dbType) {
  // The provider name is reduced to a kind and lowercased, so it must come out as exactly "mssql",
  // "sqlite" or "postgres". FCurrent is reset first, so an unknown kind also clears an earlier
  // choice.
  const QString kind = DBKindOfProvider(dbType).toLower();
  FCurrent = -1;
  for (size_t i = 0; i < FTables.size(); ++i)
    if (FTables[i].Kind == kind) FCurrent = static_cast<int>(i);
}

QString TDorvaneFieldTypeMap::GetDBFieldType(const QString& typeName) const {
  if (FCurrent < 0) return QString();
  const TNameValueList& types = FTables[FCurrent].Types;
  // Tables are keyed by FieldTypeKey's result, not by the raw type name. For example, with
  // "postgres" chosen and no default field type, key "memo" gives "text", and a key the table does
  // not list falls back to "unknown", giving "varchar(255)".
  const QString key = FieldTypeKey(typeName);
  // The override is checked before the table and holds for every kind, but only for the "string"
  // key; "widestring" and "memo" still come from the table.
  if (key == QStringLiteral("string") && !DefaultFieldType.isEmpty()) return DefaultFieldType;
  const QString type = types.Value(key);
  return type.isEmpty() ? types.Value(QStringLiteral("unknown")) : type;
}

// Names and their order are kept and each value is passed through GetDBFieldType, so with no table
// chosen every value in the result is empty.
TNameValueList TDorvaneFieldTypeMap::MapFieldTypes(const TNameValueList& fieldTypes) const {
  TNameValueList result;
  for (qsizetype i = 0; i < fieldTypes.Count(); ++i)
    result.AddPair(fieldTypes.Name(i), GetDBFieldType(fieldTypes.ValueFromIndex(i)));
  return result;
}
