#pragma once
// Rows of child tables: the tables a source's records hold rows for (a JSON record's arrays of
// objects), and one record's rows, as readers give them and database writers write them with
// the record.

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// A table of its own that each record may hold rows for (the elements of a JSON record's array).
struct TChildTable {
  QString Name;          // as the source names it: the array's path in the record, "items"
  int Parent = -1;       // the child table whose rows hold this one's; -1: the record
  QStringList Columns;   // the key columns first
  int KeyColumns = 2;    // the record's key and the position (a grandchild: also its parent's position)
};
// The child rows of one record.
struct TChildRows {
  QString Key;                              // the record's key, which its rows carry
  std::vector<QList<QStringList>> Tables;  // per child table, in the order of ChildTables
};

// The table a child table's rows go to: the record's table, "_", and the child's path with "_"
// for ".": orders and items.discounts give orders_items_discounts.
QString ChildTableName(const QString& recordTable, const QString& childName);
