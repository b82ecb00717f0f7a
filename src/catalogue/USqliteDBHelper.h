#pragma once
// SQLite's dialect: names in double quotes, "limit n", the upsert as "insert ... on conflict
// (key) do update"; dates are written as parameters (SQLite stores them as text).

#include "catalogue/UDBHelper.h"

class TSqliteDBHelper : public TDBHelper {
 public:
  // '"' + name + '"' with inner double quotes doubled, whatever the name holds.
  QString QuoteName(const QString& name) const override { return DoubleQuoteName(name); }
  QString BuildUpsertSql(const QString& schema, const QString& table, const QStringList& values,
                         const QStringList& fieldNames, const QString& keyField) const override {
    return BuildOnConflictUpsertSql(schema, table, values, fieldNames, keyField);
  }
  bool UsesStringToDateFunction() const override { return false; }
  QString GetTestSql() const override { return QStringLiteral("select 1"); }
  // The statement + " limit " + count.
  QString LimitRows(const QString& sql, int count) const override {
    return sql + QStringLiteral(" limit ") + QString::number(count);
  }
  QString GetClobTypesText() const override { return QStringLiteral("TEXT"); }
  // A text bound with its length keeps its NUL characters; texts are UTF-8, so no unpaired
  // surrogate.
  bool StoresNulInText() const override { return true; }
};
