/*
 * Tunes the generic statement builder to PostgreSQL. Character columns take the bare parameter,
 * and truth values and bytes get PostgreSQL literals. With the overriding flag set, the overriding
 * clause is spliced into the finished insert and upsert texts at a spot found by the layout
 * TSqlCreator writes.
 */
#include "writing/UPostgresSqlCreator.h"

#include <QRegularExpression>

namespace {

const QString Overriding = QStringLiteral("overriding system value ");

}  // namespace

bool TPostgresSqlCreator::IsCharacterType(const QString& typeText) {
  // Trimmed and case-insensitive: "VARCHAR(30)" and "character varying (20)" match, "varchar[]"
  // does not.
  static const QRegularExpression character(
      QStringLiteral("^(varchar|character varying|character|char|bpchar|text|citext|name)(\\s*\\(.*\\))?$"),
      QRegularExpression::CaseInsensitiveOption);
  return character.match(typeText.trimmed()).hasMatch();
}

QString TPostgresSqlCreator::ValueExpression(int index, const QString& paramName, const QString& typeText,
                                             bool lob) const {
  if (IsCharacterType(typeText)) return u':' + paramName;
  return TSqlCreator::ValueExpression(index, paramName, typeText, lob);
}

QString TPostgresSqlCreator::BooleanLiteral(bool value) const {
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString TPostgresSqlCreator::BytesLiteral(const QByteArray& bytes) const {
  // The hex form of bytea; standard_conforming_strings (on since PostgreSQL 9.1) keeps the
  // backslash as it is.
  return QStringLiteral("'\\x") + QString::fromLatin1(bytes.toHex()) + u'\'';
}

QString TPostgresSqlCreator::CreateInsertSql() const {
  QString sql = TSqlCreator::CreateInsertSql();
  if (!FOverriding) return sql;
  // "(cols) " CR LF "  values (" becomes "(cols) overriding system value" CR LF "  values (";
  // without that text the statement is left as it is.
  const qsizetype values = sql.indexOf(QStringLiteral("\r\n  values ("));
  return values < 0 ? sql : sql.insert(values, Overriding.trimmed());
}

QString TPostgresSqlCreator::CreateUpsertSql() const {
  QString sql = TSqlCreator::CreateUpsertSql();
  if (!FOverriding) return sql;
  const qsizetype values = sql.indexOf(QStringLiteral(") values ("));
  return values < 0 ? sql : sql.insert(values + 2, Overriding);
}
