#pragma once
// SQL Server's pieces of CREATE TABLE: bracketed names, " DEFAULT '...' ", " IDENTITY", the 29
// column types of the create-table dialog, names up to 128 characters (tables up to 255), and the
// types that cannot belong to a primary key.
//
// Index and primary-key constraint names stand unquoted, as SQL Server's own scripts write them,
// while they are regular identifiers (a letter or "_", then letters, digits, "_", "@", "#") and no
// reserved word; any other name is bracketed, so a name holding "]", ";" or a line break cannot
// change the statement. SQL Server allows "$" in regular identifiers too, but the script splitter
// reads "#$x$" as "#" and the start of a dollar-quoted text, so names with "$" are bracketed.

#include "catalogue/UTableCreator.h"

class TMsSqlTableCreator : public TTableCreator {
 public:
  TMsSqlTableCreator() { Initialize(); }

  int GetMaxFieldNameLength() const override { return 128; }
  bool SupportsAutoInc() const override { return true; }

  // Whether SQL Server reads the name unquoted as the name itself.
  static bool IsRegularIdentifier(const QString& name);

 protected:
  std::unique_ptr<TDBHelper> CreateDBHelper() const override;
  // " DEFAULT '" + the value with its quotes doubled + "' ".
  QString GetDefaultClause() const override;
  QString GetAutoIncClause() const override { return QStringLiteral(" IDENTITY"); }
  void FillFieldTypes() override;
  void FillNoKeyTypes() override;
  QString QuoteObjectName(const QString& name) const override;
};
