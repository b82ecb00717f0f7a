#pragma once
// SQL Server's dialect: names in square brackets, "select getdate()" as the liveness test,
// "select top n", and the upsert as "if not exists (...) insert ... else update ...".

#include "catalogue/UDBHelper.h"

class TMsSqlDBHelper : public TDBHelper {
 public:
  // "[" + name + "]"; a name that already holds "[" anywhere is returned unchanged.
  QString QuoteName(const QString& name) const override;
  // "if not exists (select 1 from T where K=V)" CR LF TAB "insert into T (cols) values (vals)"
  // CR LF "else" CR LF TAB "update T set col=val,... where K=V".
  QString BuildUpsertSql(const QString& schema, const QString& table, const QStringList& values,
                         const QStringList& fieldNames, const QString& keyField) const override;
  // "convert(" + type text + ",:" + param name + ")".
  QString GetDateParamSql(const QString& paramName, const QString& typeText) const override;
  bool UsesStringToDateFunction() const override { return false; }
  QString GetTestSql() const override { return QStringLiteral("select getdate()"); }
  // "select top " + count + everything after the first "select" (letter case matters: a
  // statement without "select" gives "select top " + count alone).
  QString LimitRows(const QString& sql, int count) const override;
  QString GetBlobTypesText() const override { return QStringLiteral("IMAGE, VARBINARY(MAX)"); }
  QString GetClobTypesText() const override { return QStringLiteral("[N]TEXT, [N]VARCHAR(MAX)"); }
  // nchar and nvarchar hold UTF-16 code units, whatever they are.
  bool StoresNulInText() const override { return true; }
  bool StoresUnpairedSurrogates() const override { return true; }
};
