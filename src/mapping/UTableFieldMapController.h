#pragma once
// The column map onto a database table. One grid row per source column (in the source's column
// order) says whether the column is read, which table column it feeds, and that column's date
// format and NULLIF value. The controller proposes a match for every row, checks the user's
// choices and stores them in two places: the source options keep the chosen columns (selection
// and MapColumns) and the destination options keep the matching field list (DestFields). So the
// n-th included row's source column is read as column n and written into the n-th field.
//
// The source options must have been prepared (column names and sample rows of the current file).
// The destination options are read afresh from the catalogue by RefreshForTable, and by LoadMap
// when their structure is not yet that of their table. Catalogue errors propagate to the caller.

#include <QString>
#include <QStringList>

#include "mapping/UFieldMapController.h"

class TTableDestOptions;
class TTableFieldMapController;

class TTableFieldMapView : public TFieldMapView {
 public:
  // The controller that took this view (SetView), so that the grid can report the user's choice of
  // a Table Field (TableFieldChosen) and read the options it previews; borrowed.
  virtual void SetController(TTableFieldMapController* controller) { (void)controller; }
  // The Table Field choices of every row: the table's column names in table order.
  virtual void SetTableFieldChoices(const QStringList& names) = 0;
  // The Date/Number Format choices; the view hides that column while the list is empty.
  virtual void SetFormatChoices(const QStringList& formats) = 0;
};

// The map's grid without a window, for runs without one: the rows the auto-match fills, and the
// first message its checks give.
class TMemoryTableFieldMapView : public TTableFieldMapView {
 public:
  int RowCount() const override { return int(Rows.size()); }
  TFieldMapRow Row(int i) const override { return Rows.at(i); }
  void SetRow(int i, const TFieldMapRow& row) override { Rows[i] = row; }
  void SetRows(const QList<TFieldMapRow>& rows) override { Rows = rows; }
  void ShowMessage(const QString& text) override {
    if (Message.isEmpty()) Message = text;
  }
  void FocusGrid() override {}
  void SelectRow(int) override {}
  void SetTableFieldChoices(const QStringList&) override {}
  void SetFormatChoices(const QStringList&) override {}

  QList<TFieldMapRow> Rows;
  QString Message;
};

class TTableFieldMapController : public TFieldMapController {
 public:
  static inline const QString DefaultNullIf = QStringLiteral("NULL");

  // The view must be a TTableFieldMapView (asserted).
  void SetView(TFieldMapView* view) override;
  // The destination options must be TTableDestOptions (asserted).
  TTableDestOptions* TableDestOptions() const;

  // One row per source column: included, no Table Field, no format, NULLIF "NULL".
  void FillSourceRows();
  // The Table Field choices := the table's columns; the format choices := the date parser's.
  void FillTableFields();
  // Proposes a Table Field for every row: the table column of the same name (letter case
  // ignored), else of that name with ".", ":" and "\" turned into "_", else, when the table has
  // exactly as many columns as the grid has rows, the column at the row's position. A row with a
  // date column gets the format detected in its sample column; every row gets NULLIF "NULL".
  // Include is not changed. Does nothing without table columns, without rows, or when the source
  // has fewer columns than the grid has rows.
  void AutoMatch();
  // Empty unless the table field's data type is a date/time type; otherwise the format detected
  // in source column i of the sample rows ("Cannot Detect" when the column holds no date).
  QString ProposeFormat(const QString& tableField, int i) const;
  // The user chose a Table Field in row i: the row's format := ProposeFormat.
  void TableFieldChosen(int i);

  // FillSourceRows and AutoMatch.
  void RefreshForSource() override;
  // Reads the table afresh (the destination options' Prepare), then FillSourceRows,
  // FillTableFields and AutoMatch.
  void RefreshForTable() override;
  // Nothing unless the source options' MapColumns is set. Otherwise rebuilds the rows, turns the
  // stored column names into indexes of the current file, unchecks the rows outside a stored
  // selection, and gives each selected row the stored destination field at its place in the
  // selection (without a selection, the included rows take the fields in order). Does not
  // AutoMatch.
  void LoadMap() override;
  // MapColumns := true; the selection := the included rows' columns, in row order; the field list
  // := their Table Fields, with the format only for date/time fields and NULLIF when not empty.
  void SaveMap() override;
  // In this order; the first failure shows its message:
  //   no row included: "please select table fields." (the grid gets the focus);
  //   an included row without a Table Field: "please config field #<row>" (the row is selected);
  //   two included rows with the same Table Field (exact text), the first such row i with its
  //   first later duplicate j: "field #<j> should not same as field #<i> please change it."
  //   (row j is selected);
  //   load type "Update" or "Upsert" with an update key that no included row's Table Field equals
  //   exactly: "Please check Update Key: <key>".
  // Row numbers in messages count from 1.
  bool Validate() override;

 private:
  TTableFieldMapView* TableView() const { return FTableView; }
  // The table column named name (letter case ignored), in the table's spelling; empty for none.
  static QString FindField(const QStringList& fields, const QString& name);
  bool IsDateField(const QString& tableField) const;

  TTableFieldMapView* FTableView = nullptr;  // not owned; the same object as FView
};
