/*
 * Implements the Create Table dialog's rules over a TCreateTableView. The grids live in the view:
 * each action reads the rows back, changes a copy and writes the list back. The view's choices are
 * prepared once both the view and the table creator are set, by whichever setter comes second.
 * SetFieldTypes fills the grid and remembers each proposed type in FProposedTypes for "Auto
 * Detect". Ok and ViewSql both rebuild a TTableInfo from the grid and hand it to the creator,
 * which then runs or only builds the statements; failures are shown through the view.
 */
#include "destination/UCreateTableDlg.h"

#include "catalogue/UDBDictionary.h"
#include "catalogue/UTableCreator.h"
#include "destination/UTableProposal.h"
#include "platform/UException.h"

namespace {

using Texts = TCreateTableTexts;

// Flags travel as text: "-1" for true, "0" for false.
QString TruthText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

// Messages count rows from 1, so row index 0 is shown as "1".
QString RowText(int i) { return QString::number(i + 1); }

// Where a new row goes: after the selected row, at the top when none is selected.
int InsertPosition(int selected, qsizetype count) {
  // Clamped to count. With 3 rows and row 2 selected, the new row goes at 3, the end. With row 5
  // selected it also goes at 3, and with none selected (-1) at 0.
  return selected < 0 ? 0 : static_cast<int>(qMin<qsizetype>(selected + 1, count));
}

}  // namespace

TCreateTableView::~TCreateTableView() = default;

TCreateTableDlg::TCreateTableDlg() = default;

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::SetView(TCreateTableView* view) {
  FView = view;
  // Whichever of SetView and SetTableCreator comes second prepares the view; setting either again
  // prepares it again.
  if (FView && FTableCreator) PrepareForTableCreator();
}

void TCreateTableDlg::SetTableCreator(TTableCreator* creator) {
  FTableCreator = creator;
  if (FView && FTableCreator) PrepareForTableCreator();
}

void TCreateTableDlg::PrepareForTableCreator() {
  const TTableCreator* creator = FTableCreator;
  FView->SetDataTypeChoices(creator->FieldTypeList());
  FView->SetColumnVisible(cgcAutoInc, creator->SupportsAutoInc());
  FView->SetColumnVisible(cgcDefault, creator->SupportsDefaultValue());
  FView->SetColumnVisible(cgcNotNull, creator->SupportsNotNull());
  FView->SetPageVisible(ctpIndexes, creator->SupportsIndexes());
  FView->SetFieldTypeModeChoices(QStringList{Texts::AutoDetect} + creator->TypeModeChoices());
}

void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
  // A null dictionary is treated like one without schemas.
  const bool schemas = dictionary && dictionary->SupportsSchemas();
  FView->SetSchemaVisible(schemas);
  if (!schemas) {
    FView->SetSchemas(QStringList(), -1);
    return;
  }
  const QStringList names = dictionary->GetSchemas();
  const QString wanted =
      dictionary->CurrentSchema.isEmpty() ? dictionary->GetDefaultSchema() : dictionary->CurrentSchema;
  FView->SetSchemas(names, static_cast<int>(names.indexOf(wanted)));
}

void TCreateTableDlg::SetTableName(const QString& name) { FView->SetTableName(name); }

void TCreateTableDlg::SetFieldTypes(const TNameValueList& columns) {
  AssertReady();
  // Kept as given, before names are cleaned, while FProposedTypes is keyed by the cleaned grid
  // names.
  FFieldTypes = columns;
  FProposedTypes.Clear();
  QList<TCreateTableColumn> rows;
  QStringList names;
  for (qsizetype i = 0; i < columns.Count(); ++i) {
    QString name = FTableCreator->NormalizeFieldName(columns.Name(i));
    // Repeats until the name is free, since a suffixed name may itself match an earlier row. Names
    // are compared ignoring case.
    while (names.contains(name, Qt::CaseInsensitive))
      name = SuffixedFieldName(name, FTableCreator->GetMaxFieldNameLength());
    names.append(name);
    QString type = columns.ValueFromIndex(i);
    if (type.isEmpty()) type = FTableCreator->DefaultType();
    // Keyed by the final grid name and case-sensitive, so "Auto Detect" finds the type only while
    // the row keeps exactly this name.
    FProposedTypes.AddPair(name, type);
    TCreateTableColumn row;
    row.FieldName = name;
    row.DataType = type;
    rows.append(row);
  }
  FView->SetColumnRows(rows);
  FView->SetIndexRows(QList<TCreateTableIndex>());
  FView->SetFieldTypeMode(Texts::AutoDetect);
  FView->ShowForm();
  FView->ShowPage(ctpColumns);
}

void TCreateTableDlg::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  FView->SetReadOnly(readOnly);
}

bool TCreateTableDlg::ShowModal() {
  AssertReady();
  // Cleared before showing, so closing the window without Ok or Cancel makes ShowModal return
  // false.
  FResult = false;
  FView->ShowModal();
  return FResult;
}

QString TCreateTableDlg::TableName() const { return FView->TableName().trimmed(); }

QString TCreateTableDlg::SchemaName() const { return FView->SchemaText(); }

void TCreateTableDlg::FieldTypeModeChanged() {
  AssertReady();
  const QString mode = FView->FieldTypeMode();
  QList<TCreateTableColumn> rows = FView->ColumnRows();
  for (TCreateTableColumn& row : rows)
    row.DataType = mode == Texts::AutoDetect ? FProposedTypes.Value(row.FieldName) : mode;
  FView->SetColumnRows(rows);
}

void TCreateTableDlg::NotNullChanged(int row) {
  AssertReady();
  const QList<TCreateTableColumn> rows = FView->ColumnRows();
  // Acts only when the row's Not Null is now unchecked; an index out of range or a checked box
  // leaves the grid alone.
  if (row < 0 || row >= rows.size() || rows.at(row).NotNull) return;
  TCreateTableColumn column = rows.at(row);
  column.PrimaryKey = false;
  column.AutoInc = false;
  // Only this row is written back, so edits in other rows stay.
  FView->SetColumnRow(row, column);
}

void TCreateTableDlg::InsertColumn() {
  AssertReady();
  QList<TCreateTableColumn> rows = FView->ColumnRows();
  const int at = InsertPosition(FView->SelectedColumnRow(), rows.size());
  // Inserting at the list's size appends, so the clamped end position is valid.
  rows.insert(at, TCreateTableColumn());
  FView->SetColumnRows(rows);
  FView->SelectColumnCell(at, cgcFieldName);
}

void TCreateTableDlg::DeleteColumn() {
  AssertReady();
  QList<TCreateTableColumn> rows = FView->ColumnRows();
  const int selected = FView->SelectedColumnRow();
  // -1, or an index past the end, asks the user to select a row first.
  if (selected < 0 || selected >= rows.size()) {
    FView->ShowMessage(Texts::SelectColumnToDelete);
    return;
  }
  rows.removeAt(selected);
  FView->SetColumnRows(rows);
}

void TCreateTableDlg::InsertIndex() {
  AssertReady();
  QList<TCreateTableIndex> rows = FView->IndexRows();
  const int at = InsertPosition(FView->SelectedIndexRow(), rows.size());
  rows.insert(at, TCreateTableIndex{QString(), QString(), Texts::NonUnique});
  FView->SetIndexRows(rows);
  FView->SelectIndexCell(at, igcIndexName);
}

void TCreateTableDlg::DeleteIndex() {
  AssertReady();
  QList<TCreateTableIndex> rows = FView->IndexRows();
  const int selected = FView->SelectedIndexRow();
  if (selected < 0 || selected >= rows.size()) {
    FView->ShowMessage(Texts::SelectIndexToDelete);
    return;
  }
  rows.removeAt(selected);
  FView->SetIndexRows(rows);
}

bool TCreateTableDlg::FailAtColumn(int row, TColumnGridColumn column, const QString& message) {
  FView->ShowPage(ctpColumns);
  FView->SelectColumnCell(row, column);
  FView->ShowMessage(message);
  return false;
}

bool TCreateTableDlg::FailAtIndex(int row, TIndexGridColumn column, const QString& message) {
  FView->ShowPage(ctpIndexes);
  FView->SelectIndexCell(row, column);
  FView->ShowMessage(message);
  return false;
}

bool TCreateTableDlg::Validate() {
  AssertReady();
  const QString table = FView->TableName().trimmed();
  // An empty name is reported before the creator sees it. Otherwise the creator's message decides,
  // and it is empty for a valid name.
  const QString problem = table.isEmpty() ? Texts::InputTableName : FTableCreator->ValidateTableName(table);
  if (!problem.isEmpty()) {
    FView->FocusTableName();
    FView->ShowMessage(problem);
    return false;
  }
  // Checked before the row loops, since an empty grid would pass them.
  if (FView->ColumnRows().isEmpty()) {
    FView->ShowPage(ctpColumns);
    FView->ShowMessage(Texts::NoField);
    return false;
  }
  // Index rows are checked only when every column row passes.
  return ValidateColumns() && ValidateIndexes();
}

bool TCreateTableDlg::ValidateColumns() {
  const QList<TCreateTableColumn> rows = FView->ColumnRows();
  for (int i = 0; i < rows.size(); ++i) {
    const TCreateTableColumn& row = rows.at(i);
    const QString name = row.FieldName.trimmed();
    const QString type = row.DataType.trimmed();
    if (name.isEmpty())
      return FailAtColumn(i, cgcFieldName, QStringLiteral("Please input Field Name, Row: ") + RowText(i));
    const QString problem = FTableCreator->ValidateFieldName(name);
    if (!problem.isEmpty()) return FailAtColumn(i, cgcFieldName, problem + QStringLiteral(" Row: ") + RowText(i));
    if (type.isEmpty())
      return FailAtColumn(i, cgcDataType, QStringLiteral("Please select Data Type, Row: ") + RowText(i));
    if (row.PrimaryKey && FTableCreator->IsNoKeyType(type)) {
      // The unchecked copy replaces only this row; later rows are not checked until the next Ok.
      TCreateTableColumn unchecked = row;
      unchecked.PrimaryKey = false;
      FView->SetColumnRow(i, unchecked);
      return FailAtColumn(i, cgcPrimaryKey, QStringLiteral("can not set primary key to data type ") + type);
    }
    // Earlier rows are compared trimmed and case-sensitively. Rows 0 and 2 both named "id" report
    // rows 1 and 3.
    for (int m = 0; m < i; ++m)
      if (rows.at(m).FieldName.trimmed() == name)
        return FailAtColumn(
            i, cgcFieldName,
            QStringLiteral("Duplicate column name \"%1\" at row %2 and row %3").arg(name, RowText(m), RowText(i)));
  }
  return true;
}

bool TCreateTableDlg::ValidateIndexes() {
  const QList<TCreateTableIndex> rows = FView->IndexRows();
  for (int i = 0; i < rows.size(); ++i) {
    const QString name = rows.at(i).IndexName.trimmed();
    if (name.isEmpty())
      return FailAtIndex(i, igcIndexName, QStringLiteral("Please input Index Name, Row: ") + RowText(i));
    const QString problem = FTableCreator->ValidateIndexName(name);
    if (!problem.isEmpty()) return FailAtIndex(i, igcIndexName, problem + QStringLiteral(" Row: ") + RowText(i));
    // The column list text is only checked for being non-empty here.
    if (rows.at(i).Columns.trimmed().isEmpty())
      return FailAtIndex(i, igcColumns, QStringLiteral("Please input Columns, Row: ") + RowText(i));
    for (int m = 0; m < i; ++m)
      if (rows.at(m).IndexName.trimmed() == name)
        return FailAtIndex(
            i, igcIndexName,
            QStringLiteral("Duplicate index name \"%1\" at row %2 and row %3").arg(name, RowText(m), RowText(i)));
  }
  return true;
}

std::unique_ptr<TTableInfo> TCreateTableDlg::BuildTableInfo() const {
  // The schema is the list's text: empty when none is selected or the list is hidden.
  auto info = std::make_unique<TTableInfo>(FView->SchemaText(), FView->TableName().trimmed());
  for (const TCreateTableColumn& row : FView->ColumnRows()) {
    const QString name = row.FieldName.trimmed();
    info->FieldNames.append(name);
    info->FieldTypes.AddPair(name, row.DataType.trimmed());
    info->NotNulls.AddPair(name, TruthText(row.NotNull));
    info->PrimaryKeys.AddPair(name, TruthText(row.PrimaryKey));
    info->AutoIncs.AddPair(name, TruthText(row.AutoInc));
    info->DefaultValues.AddPair(name, row.DefaultValue.trimmed());
  }
  for (const TCreateTableIndex& row : FView->IndexRows()) {
    const QString name = row.IndexName.trimmed();
    info->IndexColumns.AddPair(name, row.Columns.trimmed());
    // Any text other than "UNIQUE", empty included, is written as "NON_UNIQUE".
    info->IndexTypes.AddPair(name, row.IndexType == Texts::Unique ? Texts::Unique : Texts::NonUnique);
  }
  return info;
}

void TCreateTableDlg::PrepareTableInfo() {
  // The creator is pointed at the new description right after it replaces the old one, so the
  // borrowed pointer stays valid until the next call.
  FTableInfo = BuildTableInfo();
  FTableCreator->SetTableInfo(FTableInfo.get());
}

void TCreateTableDlg::Ok() {
  AssertReady();
  if (FReadOnly) {
    // Read-only skips the checks and the creator entirely.
    Close(false);
    return;
  }
  if (!Validate()) return;
  PrepareTableInfo();
  try {
    // A false result from Execute keeps the dialog open, and this method shows nothing.
    if (!FTableCreator->Execute()) return;
  } catch (const std::exception& error) {
    FView->ShowError(ExceptionMessage(error));
    return;
  }
  // GetSql is read after Execute, so the window shows the creator's statements once they have run.
  FView->ShowSqlMessage(Texts::SqlMessageCaption, Texts::TableCreated, FTableCreator->GetSql());
  Close(true);
}

void TCreateTableDlg::Cancel() { Close(false); }

void TCreateTableDlg::ViewSql() {
  AssertReady();
  // Nothing is validated first, so an incomplete grid can still be previewed; a build failure
  // shows its error in place of the SQL view.
  PrepareTableInfo();
  try {
    FTableCreator->BuildSql();
  } catch (const std::exception& error) {
    FView->ShowError(ExceptionMessage(error));
    return;
  }
  FView->ShowSql(FTableCreator->GetSql());
}

void TCreateTableDlg::ViewForm() { FView->ShowForm(); }

void TCreateTableDlg::Close(bool result) {
  // FResult is set before CloseModal, so ShowModal reads it once the modal loop ends.
  FResult = result;
  FView->CloseModal();
}
