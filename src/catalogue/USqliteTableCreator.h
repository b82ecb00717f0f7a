#pragma once
// SQLite's pieces of CREATE TABLE: names in double quotes, " default '...'", the column types a
// SQLite user picks (the five storage classes' usual names plus DATE, DATETIME and TIME, which
// hold the converted dates as ISO texts), and no type that could not be a key.
//
// Auto-increment exists only for the rowid: a column that alone forms the primary key and is
// declared INTEGER. Such a column is written "INTEGER ... primary key autoincrement" (any
// integer type, "int" or "bigint", becomes INTEGER, which SQLite needs for the rowid), and the
// statement then has no primary-key constraint of its own. AUTOINCREMENT because, as with SQL
// Server's IDENTITY and PostgreSQL's identity columns, a number is never handed out twice, not
// even after the rows holding the highest numbers were deleted (a Replace load empties the
// table first). An auto-increment column that is not the whole primary key cannot be written.
//
// SQLite has no schemas here: the table is named without one. Index names share one name space
// per database, so they get "_" + table name (IndexNameWithoutTable). Names are limited to 255
// characters (SQLite itself has no practical limit). Index and constraint names are quoted.

#include "catalogue/UTableCreator.h"

class TSqliteTableCreator : public TTableCreator {
 public:
  TSqliteTableCreator() { Initialize(); }

  bool SupportsAutoInc() const override { return true; }

 protected:
  std::unique_ptr<TDBHelper> CreateDBHelper() const override;
  // The quoted table name alone; the schema is ignored.
  QString GetQualifiedTableName() const override;
  // INTEGER for an auto-increment column of an integer type ("int", "bigint", by SQLite's own
  // rule: the type contains "INT"); other types as given.
  QString MapFieldType(const QString& type) const override;
  // " primary key autoincrement"; throws Exception when the column is not the table's only
  // primary-key column.
  QString GetAutoIncClause() const override;
  bool IndexNameWithoutTable() const override { return false; }
  void FillFieldTypes() override;
  // Each column between backticks, inner backticks doubled. SQLite reads a double-quoted name
  // that names no column as a text, so an index over a misspelt column would index a constant
  // (and a unique one would let the table hold one row); a backticked name that names no column
  // is an error, as it is on the other kinds.
  QString IndexColumnList(const QStringList& columns) const override;
  void FillNoKeyTypes() override {}
};
