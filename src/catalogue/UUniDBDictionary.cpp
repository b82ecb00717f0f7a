/*
 * Reads catalogue information over the base class's Connection(). Table and view names come from a
 * metadata listing filtered by database, schema and type. The server version and the database list
 * come from plain statements walked row by row. ListTables, ForEachRow and FirstColumn are the
 * shared paths. Each opens its own listing or query and reads it to Eof, so every call goes back
 * to the server.
 */
#include "catalogue/UUniDBDictionary.h"

#include "access/UConnection.h"
#include "access/UUniMetaData.h"
#include "access/UUniQuery.h"
#include "platform/UStringUtils.h"

QString TUniDBDictionary::GetConnectionDescription() const {
  return Connection()->Description();
}

// The schema passes through NormalizeName before it filters, while type is used exactly as given;
// GetTables and GetViews differ only in that type.
QStringList TUniDBDictionary::ListTables(const QString& schema, const QString& type) {
  TUniMetaData tables(Connection());
  tables.SetMetaDataKind(QStringLiteral("Tables"));
  tables.Restrictions().SetValue(QStringLiteral("TABLE_CATALOG"), Connection()->Database());
  tables.Restrictions().SetValue(QStringLiteral("TABLE_SCHEMA"), NormalizeName(schema));
  tables.Restrictions().SetValue(QStringLiteral("TABLE_TYPE"), type);
  tables.Open();
  QStringList names;
  for (; !tables.Eof(); tables.Next()) names.append(tables.FieldByName(QStringLiteral("TABLE_NAME")).AsString());
  return names;
}

QStringList TUniDBDictionary::GetTables(const QString& schema) { return ListTables(schema, QStringLiteral("TABLE")); }

QStringList TUniDBDictionary::GetViews(const QString& schema) { return ListTables(schema, QStringLiteral("VIEW")); }

void TUniDBDictionary::ForEachRow(const QString& sql, const std::function<void(const TUniDataSet& row)>& visit) {
  TUniQuery query(Connection());
  query.SetSQL(sql);
  query.Open();
  // visit receives the query itself at its current row, so fields must be read during the call.
  for (; !query.Eof(); query.Next()) visit(query);
}

QStringList TUniDBDictionary::FirstColumn(const QString& sql) {
  QStringList values;
  ForEachRow(sql, [&](const TUniDataSet& row) { values.append(row.Fields(0).AsString()); });
  return values;
}

// For a text whose marker is followed by " 2005 - 9.00.1399", the cut at "-" leaves " 2005 ",
// trimming gives "2005", and toInt returns 2005; any text toInt rejects yields 0.
int TUniDBDictionary::ParseServerVersion(const QString& versionText) {
  const QString text = TextBefore(TextAfter(versionText, QStringLiteral("Microsoft SQL Server")), QStringLiteral("-")).trimmed();
  bool isNumber = false;
  const int version = text.toInt(&isNumber);
  return isNumber ? version : 0;
}

int TUniDBDictionary::GetServerVersion() {
  // value(0) gives an empty string instead of failing when the statement returns no rows.
  return ParseServerVersion(FirstColumn(ServerVersionSql()).value(0));
}

QStringList TUniDBDictionary::GetDatabases() {
  QStringList names;
  ForEachRow(DatabasesSql(),
             [&](const TUniDataSet& row) { names.append(FieldText(row, QStringLiteral("DATABASENAME"))); });
  return names;
}
