#pragma once
// PostgreSQL's dialect: names in double quotes, "limit n", the upsert as "insert ... on conflict
// (key) do update", date parameters cast to the column's type.

#include "catalogue/UDBHelper.h"

class TPostgresDBHelper : public TDBHelper {
 public:
  // '"' + name + '"' with inner double quotes doubled, whatever the name holds.
  QString QuoteName(const QString& name) const override { return DoubleQuoteName(name); }
  QString BuildUpsertSql(const QString& schema, const QString& table, const QStringList& values,
                         const QStringList& fieldNames, const QString& keyField) const override {
    return BuildOnConflictUpsertSql(schema, table, values, fieldNames, keyField);
  }
  // "cast(:" + param name + " as " + type text + ")"; ":" + param name when there is no type.
  QString GetDateParamSql(const QString& paramName, const QString& typeText) const override {
    if (typeText.trimmed().isEmpty()) return u':' + paramName;
    return QStringLiteral("cast(:") + paramName + QStringLiteral(" as ") + typeText + u')';
  }
  // timestamptz and timetz (as the dictionary shortens them, with or without a precision) and
  // their long names "... with time zone".
  bool KeepsTimeZoneOffset(const QString& typeText) const override {
    const QString type = typeText.trimmed().toLower();
    return type.startsWith(QStringLiteral("timestamptz")) || type.startsWith(QStringLiteral("timetz")) ||
           type.endsWith(QStringLiteral("with time zone"));
  }
  bool UsesStringToDateFunction() const override { return false; }
  QString GetTestSql() const override { return QStringLiteral("select 1"); }
  // The statement + " limit " + count.
  QString LimitRows(const QString& sql, int count) const override {
    return sql + QStringLiteral(" limit ") + QString::number(count);
  }
  QString GetBlobTypesText() const override { return QStringLiteral("BYTEA"); }
  QString GetClobTypesText() const override { return QStringLiteral("TEXT"); }
  // Texts are UTF-8 and hold no NUL character (the server refuses the byte 0x00 in UTF-8).
  bool StoresNulInText() const override { return false; }
  bool StoresUnpairedSurrogates() const override { return false; }
};
