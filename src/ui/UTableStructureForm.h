#pragma once
// The structure of one table or view, as the database browser read it: its columns with type,
// nullability, primary key, auto-increment and default, and its indexes (the primary key first).
// A read-only child window; it shows what it was given and never queries.

#include <QWidget>

#include "destination/UDatabaseBrowser.h"

class QTableWidget;

class TTableStructureForm : public QWidget {
  Q_OBJECT

 public:
  explicit TTableStructureForm(const TTableStructure& structure, QWidget* parent = nullptr);

  const TTableStructure& Structure() const { return FStructure; }
  // "Structure of " + the quoted name.
  static QString Caption(const TTableStructure& structure);

 private:
  void FillColumns();
  void FillIndexes();

  TTableStructure FStructure;
  QTableWidget* FColumns;
  QTableWidget* FIndexes;
};
