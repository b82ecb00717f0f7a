/*
 * SQLite's pieces for the generic creator: the table named without a schema, an auto-increment
 * integer column written as the rowid alias with its own primary-key clause, index columns between
 * backticks, and the offered types with TEXT as the default.
 */
#include "catalogue/USqliteTableCreator.h"

#include "catalogue/UDBDictionary.h"
#include "catalogue/USqliteDBHelper.h"
#include "platform/UException.h"

std::unique_ptr<TDBHelper> TSqliteTableCreator::CreateDBHelper() const { return std::make_unique<TSqliteDBHelper>(); }

QString TSqliteTableCreator::GetQualifiedTableName() const {
  return FDBHelper->QuoteName(FTableInfo->TableName.trimmed());
}

QString TSqliteTableCreator::MapFieldType(const QString& type) const {
  // "int" and "bigint" contain INT and become INTEGER; a column that is not auto-increment keeps
  // its type as given.
  if (FFieldInfo.AutoInc && type.contains(QStringLiteral("INT"), Qt::CaseInsensitive)) return QStringLiteral("INTEGER");
  return type;
}

QString TSqliteTableCreator::GetAutoIncClause() const {
  // BuildCreateSql counts FKeyColumnCount before writing any column, and the clause returned here
  // contains PRIMARY KEY, so no separate constraint is added.
  if (!FFieldInfo.PrimaryKey || FKeyColumnCount != 1)
    throw Exception(QStringLiteral("SQLite auto-increments only a column that alone forms the primary key: ") +
                    FFieldInfo.Name);
  return QStringLiteral(" primary key autoincrement");
}

QString TSqliteTableCreator::IndexColumnList(const QStringList& columns) const {
  QStringList quoted;
  // `a`b` is written as `a``b`.
  for (QString column : columns) quoted.append(u'`' + column.replace(u'`', QStringLiteral("``")) + u'`');
  return quoted.join(u',');
}

void TSqliteTableCreator::FillFieldTypes() {
  FFieldTypeList = {"BLOB", "DATE", "DATETIME", "INTEGER", "NUMERIC", "REAL", "TEXT", "TIME"};
  FDefaultType = QStringLiteral("TEXT");
}
