/*
 * Builds the table column map. Rows come from the source's column names, and proposals come from
 * the destination's field list and date format matcher. SaveMap writes the included rows back as a
 * column selection plus a field list in the same order, which LoadMap reads again. The refresh
 * calls rebuild the rows and match afresh, while LoadMap restores stored choices without matching.
 */
#include "mapping/UTableFieldMapController.h"

#include "destination/UTableDestOptions.h"
#include "model/UDestTableOptions.h"
#include "model/USourceOptions.h"
#include "typing/UDateFormatMatcher.h"
#include "typing/UTableStruct.h"

TFieldMapView::~TFieldMapView() = default;

TFieldMapController::~TFieldMapController() = default;

void TTableFieldMapController::SetView(TFieldMapView* view) {
  // A null view clears both pointers, and a view of another kind fails the assertion. The back
  // link set below lets the grid report a chosen field through TableFieldChosen.
  FTableView = dynamic_cast<TTableFieldMapView*>(view);
  Q_ASSERT(!view || FTableView);
  TFieldMapController::SetView(view);
  if (FTableView) FTableView->SetController(this);
}

TTableDestOptions* TTableFieldMapController::TableDestOptions() const {
  auto* options = dynamic_cast<TTableDestOptions*>(FDestOptions);
  Q_ASSERT(!FDestOptions || options);
  return options;
}

void TTableFieldMapController::FillSourceRows() {
  QList<TFieldMapRow> rows;
  // One row per name in OriginColumns, in that order, so row i stands for source column i.
  for (const QString& name : std::as_const(FSourceOptions->OriginColumns))
    rows.append({true, name, QString(), QString(), DefaultNullIf});
  FView->SetRows(rows);
}

void TTableFieldMapController::FillTableFields() {
  TableView()->SetTableFieldChoices(TableDestOptions()->GetAllFieldNames());
  TableView()->SetFormatChoices(TableDestOptions()->DateFormatMatcher()->FormatChoices());
}

// The first case-insensitive match in table order wins and comes back in the table's spelling, so
// "order_id" finds "ORDER_ID".
QString TTableFieldMapController::FindField(const QStringList& fields, const QString& name) {
  for (const QString& field : fields)
    if (field.compare(name, Qt::CaseInsensitive) == 0) return field;
  return QString();
}

void TTableFieldMapController::AutoMatch() {
  AssertReady();
  const QStringList fields = TableDestOptions()->GetAllFieldNames();
  const int rowCount = FView->RowCount();
  // The source check keeps each row index within the source's columns, which ProposeFormat reads
  // by that index.
  if (fields.isEmpty() || rowCount == 0 || FSourceOptions->OriginColumnCount() < rowCount) return;
  for (int i = 0; i < rowCount; ++i) {
    TFieldMapRow row = FView->Row(i);
    row.Format.clear();
    row.NullIf = DefaultNullIf;
    const QString name = row.FileColumn.trimmed();
    QString flattened = name;
    // Example: "Customer.Name" flattens to "Customer_Name", which is tried only when the exact
    // name finds nothing.
    flattened.replace(u'.', u'_').replace(u':', u'_').replace(u'\\', u'_');
    row.TableField = FindField(fields, name);
    if (row.TableField.isEmpty()) row.TableField = FindField(fields, flattened);
    // Position is the last resort, used only when the counts agree: with four table columns and
    // four rows, an unmatched row 2 takes the table's third column.
    if (row.TableField.isEmpty() && fields.size() == rowCount) row.TableField = fields.at(i);
    if (!row.TableField.isEmpty()) row.Format = ProposeFormat(row.TableField, i);
    FView->SetRow(i, row);
  }
}

bool TTableFieldMapController::IsDateField(const QString& tableField) const {
  const TDateFormatMatcher* matcher = TableDestOptions()->DateFormatMatcher();
  // With the matcher disabled no field counts as a date, so SaveMap stores no format.
  return matcher->IsEnabled() && matcher->IsDateField(tableField);
}

QString TTableFieldMapController::ProposeFormat(const QString& tableField, int i) const {
  return TableDestOptions()->DateFormatMatcher()->SuggestFormat(tableField, i, FSourceOptions->SampleRows);
}

void TTableFieldMapController::TableFieldChosen(int i) {
  TFieldMapRow row = FView->Row(i);
  row.Format = ProposeFormat(row.TableField, i);
  FView->SetRow(i, row);
}

void TTableFieldMapController::RefreshForSource() {
  AssertReady();
  FillSourceRows();
  AutoMatch();
}

void TTableFieldMapController::RefreshForTable() {
  AssertReady();
  // Prepare must run first so that FillTableFields lists the new table's columns.
  TableDestOptions()->Prepare();
  FillSourceRows();
  FillTableFields();
  AutoMatch();
}

void TTableFieldMapController::LoadMap() {
  AssertReady();
  if (!FSourceOptions->MapColumns) return;
  TTableDestOptions* dest = TableDestOptions();
  // The catalogue is read only when the prepared structure belongs to another table than the
  // trimmed name.
  if (dest->TableStruct()->TableName != dest->GetTable().trimmed()) dest->Prepare();
  FillSourceRows();
  FillTableFields();
  TSourceOptions& source = *FSourceOptions;
  if (!source.SelectedColumnNames.isEmpty()) {
    // Stored names are turned into indexes of the current file's column order.
    source.SelectedIndexes.clear();
    for (const QString& name : std::as_const(source.SelectedColumnNames)) source.SelectedIndexes.append(source.IndexOfColumn(name));
  }
  const bool hasSelection = !source.SelectedIndexes.isEmpty();
  int k = 0;
  for (int j = 0; j < FView->RowCount(); ++j) {
    TFieldMapRow row = FView->Row(j);
    if (hasSelection && !source.IsColumnSelected(j)) {
      row.Include = false;
      row.TableField.clear();
    } else {
      row.Include = true;
      // A row takes the field stored at its own place in the selection: when the file's columns
      // come in another order than when the map was saved, counting included rows would hand
      // each column the field of another.
      const int field = hasSelection ? source.SelectedPosition(j) : k;
      // Example: selection [3, 1] with fields [A, B] gives row 1, at place 1, field B and row 3
      // field A. A row beyond the stored fields keeps the values from FillSourceRows.
      if (field < dest->FieldCount()) {
        row.TableField = dest->GetFieldName(field);
        row.Format = dest->GetFormat(field);
        row.NullIf = dest->GetNullIf(field);
      }
      ++k;
    }
    FView->SetRow(j, row);
  }
}

void TTableFieldMapController::SaveMap() {
  AssertReady();
  FSourceOptions->MapColumns = true;
  // Both lists are cleared and refilled together so the n-th selected column pairs with the n-th
  // field.
  FSourceOptions->ClearSelection();
  TTableDestOptions* dest = TableDestOptions();
  dest->ClearFields();
  for (int i = 0; i < FView->RowCount(); ++i) {
    const TFieldMapRow row = FView->Row(i);
    if (!row.Include) continue;
    FSourceOptions->AddSelectedColumn(i, row.FileColumn);
    dest->AddDestItem({row.TableField, IsDateField(row.TableField) ? row.Format : QString(), row.NullIf, false});
  }
}

bool TTableFieldMapController::Validate() {
  AssertReady();
  QList<int> included;
  for (int i = 0; i < FView->RowCount(); ++i)
    if (FView->Row(i).Include) included.append(i);
  if (included.isEmpty()) {
    FView->ShowMessage(QStringLiteral("please select table fields."));
    FView->FocusGrid();
    return false;
  }
  for (int i : std::as_const(included))
    if (FView->Row(i).TableField.trimmed().isEmpty()) {
      FView->ShowMessage(QStringLiteral("please config field #") + QString::number(i + 1));
      FView->SelectRow(i);
      return false;
    }
  for (qsizetype a = 0; a < included.size(); ++a)
    for (qsizetype b = a + 1; b < included.size(); ++b) {
      const int i = included.at(a);
      const int j = included.at(b);
      if (FView->Row(i).TableField != FView->Row(j).TableField) continue;
      FView->ShowMessage(QStringLiteral("field #%1 should not same as field #%2 please change it.").arg(j + 1).arg(i + 1));
      FView->SelectRow(j);
      return false;
    }
  const TDestTableOptions& table = TableDestOptions()->TableOptions();
  // With no load type using a key, or no key set, the map passes.
  if (!table.UsesUpdateKey() || table.UpdateKey.isEmpty()) return true;
  for (int i : std::as_const(included))
    if (FView->Row(i).TableField == table.UpdateKey) return true;
  FView->ShowMessage(QStringLiteral("Please check Update Key: ") + table.UpdateKey);
  return false;
}
