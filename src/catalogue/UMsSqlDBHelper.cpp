/*
 * Builds SQL Server statement text: bracket quoting, a single-statement upsert, date-parameter
 * conversion and row limiting. No method keeps state.
 */
#include "catalogue/UMsSqlDBHelper.h"

QString TMsSqlDBHelper::QuoteName(const QString& name) const {
  QString quoted = name;
  // replace works in place, so the const name is copied first.
  return u'[' + quoted.replace(u']', QStringLiteral("]]")) + u']';
}

QString TMsSqlDBHelper::BuildUpsertSql(const QString& schema, const QString& table, const QStringList& values,
                                       const QStringList& fieldNames, const QString& keyField) const {
  const QString target = GetQualifiedName(schema, table);
  QStringList columns, assignments;
  for (qsizetype i = 0; i < fieldNames.size(); ++i) {
    columns.append(QuoteName(fieldNames[i]));
    // values.value(i) gives empty text where values is shorter than fieldNames. Values are pasted
    // in as given, so they must already be SQL literals or parameter markers.
    assignments.append(QuoteName(fieldNames[i]) + u'=' + values.value(i));
  }
  // When keyField is not in fieldNames, indexOf gives -1 and value(-1) gives empty text.
  const QString key = QuoteName(keyField) + u'=' + values.value(fieldNames.indexOf(keyField));
  return QStringLiteral("if not exists (select 1 from ") + target + QStringLiteral(" where ") + key + u')' +
         QStringLiteral("\r\n\tinsert into ") + target + QStringLiteral(" (") + columns.join(u',') +
         QStringLiteral(") values (") + values.join(u',') + u')' + QStringLiteral("\r\nelse\r\n\tupdate ") + target +
         QStringLiteral(" set ") + assignments.join(u',') + QStringLiteral(" where ") + key;
}

QString TMsSqlDBHelper::GetDateParamSql(const QString& paramName, const QString& typeText) const {
  return QStringLiteral("convert(") + typeText + QStringLiteral(",:") + paramName + u')';
}

bool TMsSqlDBHelper::KeepsTimeZoneOffset(const QString& typeText) const {
  // Leading spaces and letter case are ignored, so " DATETIMEOFFSET(7)" counts.
  return typeText.trimmed().startsWith(QStringLiteral("datetimeoffset"), Qt::CaseInsensitive);
}

QString TMsSqlDBHelper::LimitRows(const QString& sql, int count) const {
  const qsizetype select = sql.indexOf(QStringLiteral("select"));
  // The 6 skips the letters of "select". For example, "select a from t" with count 5 gives "select
  // top 5 a from t".
  const QString rest = select < 0 ? QString() : sql.mid(select + 6);
  return QStringLiteral("select top ") + QString::number(count) + rest;
}
