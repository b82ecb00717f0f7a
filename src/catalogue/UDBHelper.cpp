/*
 * Implements the shared dialect pieces of the helpers. The base class quotes texts, qualifies
 * names, checks whether a text column can hold a value, and supplies defaults that a kind may
 * override. TStandardDBHelper adds double-quoted names, "limit n" and the upsert built on "on
 * conflict". Name quoting here is virtual, so GetQualifiedName and JoinQuotedNames always follow
 * the quoting of the concrete kind.
 */
#include "catalogue/UDBHelper.h"

#include <typeinfo>

#include "platform/UException.h"
#include "platform/URttiUtil.h"
#include "platform/UStringUtils.h"

QString TDBHelper::QuoteString(const QString& text) const {
  QString quoted = text;
  // Example: O'Brien becomes O''Brien; the surrounding quotes are added by the caller.
  return quoted.replace(u'\'', QStringLiteral("''"));
}

QString TDBHelper::GetDateParamSql(const QString& paramName, const QString&) const { return u':' + paramName; }

QString TDBHelper::GetDateParamSql2(const QString& paramName, const QString& typeText) const {
  // A kind that overrides only GetDateParamSql gets the same text for large-object columns too.
  return GetDateParamSql(paramName, typeText);
}

QString TDBHelper::GetStringToDateFunction(TFieldType) const {
  // The throw happens at call time, not at construction, and typeid names the concrete class of
  // the helper.
  if (UsesStringToDateFunction())
    throw Exception(QStringLiteral("Class: ") + TRttiUtil::ClassName(typeid(*this)) +
                    QStringLiteral(" Should implement GetStringToDateFunction"));
  return QString();
}

QString TDBHelper::TextValueProblem(const QString& value) const {
  // Each check gives -1 when the kind stores that character, so it never produces a problem.
  const qsizetype nul = StoresNulInText() ? -1 : value.indexOf(QChar(0));
  const qsizetype unpaired = StoresUnpairedSurrogates() ? -1 : IndexOfUnpairedSurrogate(value);
  // When both problems occur, the earlier position is reported. Example: "ab" followed by a NUL
  // has the NUL at index 2, reported as character 3.
  if (nul >= 0 && (unpaired < 0 || nul < unpaired))
    return QStringLiteral("The text holds a NUL character (U+0000) at character %1; text columns of this database "
                          "cannot hold it")
        .arg(nul + 1);
  if (unpaired >= 0)
    return QStringLiteral("The text holds an unpaired UTF-16 surrogate (U+%1) at character %2, which stands for no "
                          "character; text columns of this database cannot hold it")
        .arg(QString::number(value.at(unpaired).unicode(), 16).toUpper())
        .arg(unpaired + 1);
  return QString();
}

QString TDBHelper::LimitRows(const QString& sql, int) const { return sql; }

QString TDBHelper::GetQualifiedName(const QString& schema, const QString& table) const {
  const QString name = QuoteName(table.trimmed());
  const QString trimmedSchema = schema.trimmed();
  // A schema of only blanks trims to empty, so the result is just the quoted table name.
  return trimmedSchema.isEmpty() ? name : QuoteName(trimmedSchema) + u'.' + name;
}

QString TDBHelper::GetExactQualifiedName(const QString& schema, const QString& table) const {
  return schema.isEmpty() ? QuoteName(table) : QuoteName(schema) + u'.' + QuoteName(table);
}

QString TDBHelper::JoinQuotedNames(const QStringList& names) const {
  QStringList quoted;
  for (const QString& name : names) quoted.append(QuoteName(name));
  return quoted.join(u',');
}

// ---- TStandardDBHelper

QString TStandardDBHelper::QuoteName(const QString& name) const {
  QString quoted = name;
  // Example: a"b becomes "a""b", so no name can end the quoted name early.
  return u'"' + quoted.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString TStandardDBHelper::BuildUpsertSql(const QString& schema, const QString& table, const QStringList& values,
                                          const QStringList& fieldNames, const QString& keyField) const {
  QStringList assignments;
  for (const QString& field : fieldNames)
    if (field != keyField) assignments.append(QuoteName(field) + QStringLiteral("=excluded.") + QuoteName(field));
  const QString action = assignments.isEmpty() ? QStringLiteral("do nothing")
                                               : QStringLiteral("do update set ") + assignments.join(u',');
  return QStringLiteral("insert into ") + GetQualifiedName(schema, table) + QStringLiteral(" (") +
         JoinQuotedNames(fieldNames) + QStringLiteral(") values (") + values.join(u',') +
         QStringLiteral(") on conflict (") + QuoteName(keyField) + QStringLiteral(") ") + action;
}

QString TStandardDBHelper::LimitRows(const QString& sql, int count) const {
  // The limit is appended after the whole statement, so the statement must not already end in a
  // limit or a semicolon.
  return sql + QStringLiteral(" limit ") + QString::number(count);
}
