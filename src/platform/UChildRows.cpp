/*
 * Joins a record's table and a child's dotted path into one table name.
 */
#include "platform/UChildRows.h"

QString ChildTableName(const QString& recordTable, const QString& childName) {
  return recordTable + u'_' + QString(childName).replace(u'.', u'_');
}
