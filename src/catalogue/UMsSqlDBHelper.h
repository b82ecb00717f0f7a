#pragma once
// SQL Server's dialect: names in square brackets, "select getdate()" as the liveness test,
// "select top n", and the upsert as "if not exists (...) insert ... else update ...".

#include "catalogue/UDBHelper.h"

class TMsSqlDBHelper : public TDBHelper {
 public:
  // "[" + name + "]" with every "]" inside doubled, as SQL Server's QUOTENAME writes it
  // ("a]b" gives [a]]b], "[Order Details]" gives [[Order Details]]], "" gives []). Even a name
  // that looks quoted already is quoted again: names come from session files and catalogues, and
  // one let through as it is, or one whose "]" closed the brackets early, could change the
  // statement it stands in.
  QString QuoteName(const QString& name) const override;
  bool BracketsQuoteNames() const override { return true; }
  // "save transaction" / nothing / "rollback transaction" + name.
  QString SavepointSql(const QString& name) const override { return QStringLiteral("save transaction ") + name; }
  QString ReleaseSavepointSql(const QString&) const override { return QString(); }
  QString RollbackToSavepointSql(const QString& name) const override {
    return QStringLiteral("rollback transaction ") + name;
  }
  // "if not exists (select 1 from T where K=V)" CR LF TAB "insert into T (cols) values (vals)"
  // CR LF "else" CR LF TAB "update T set col=val,... where K=V".
  QString BuildUpsertSql(const QString& schema, const QString& table, const QStringList& values,
                         const QStringList& fieldNames, const QString& keyField) const override;
  // "convert(" + type text + ",:" + param name + ")".
  QString GetDateParamSql(const QString& paramName, const QString& typeText) const override;
  // datetimeoffset, with or without a precision.
  bool KeepsTimeZoneOffset(const QString& typeText) const override;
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
