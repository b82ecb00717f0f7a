/*
 * Builds the "Create Table" window and passes each user action (type mode choice, insert or delete
 * of a column or index, "View SQL", "View Form", "OK", "Cancel", unchecking Not Null) to the
 * TCreateTableDlg logic, which drives the window back through the view methods below. Column and
 * index rows are read from the grid items and the per-row combo boxes and written by replacing
 * them. The SQL text and the tabbed grids share one stacked widget, so every method that selects a
 * page, cell or the table name first switches back to the form. Closing runs through the logic:
 * reject asks it to cancel, and the logic ends the window with CloseModal.
 */
#include "ui/UCreateTableForm.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/UMessageBoxes.h"

namespace {

// Starts with no rows and one column per caption, allowing only one selected cell at a time. Rows
// are the font height plus 12 pixels tall, so a 16 pixel font gives 28 pixel rows.
QTableWidget* MakeGrid(const QString& name, const QStringList& captions, QWidget* parent) {
  auto* grid = new QTableWidget(0, int(captions.size()), parent);
  grid->setObjectName(name);
  grid->setHorizontalHeaderLabels(captions);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 12);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setAlternatingRowColors(true);
  return grid;
}

// The accessible name drops the mnemonic ampersand ("&Insert Column" becomes "Insert Column").
// Auto-default is off so that Enter still reaches "OK", the default button, while one of these
// buttons has focus.
QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAccessibleName(QString(caption).remove(u'&'));
  button->setAutoDefault(false);
  return button;
}

// The flags leave out ItemIsEditable, so only the check box can change, never the cell's text.
QTableWidgetItem* CheckItem(bool checked) {
  auto* item = new QTableWidgetItem();
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

// Cells that were never set have no item and read as an empty string.
QString ItemText(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

}  // namespace

// The size is in character units, 110 average characters wide and 30 lines tall, so the window
// scales with the font.
TCreateTableForm::TCreateTableForm(TCreateTableDlg& logic, QWidget* parent) : QDialog(parent), FLogic(logic) {
  setObjectName(QStringLiteral("CreateTableDlg"));
  setWindowTitle(TCreateTableTexts::Caption);
  setAccessibleName(TCreateTableTexts::Caption);
  setSizeGripEnabled(true);
  BuildControls();
  resize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 30);
}

TCreateTableForm::~TCreateTableForm() = default;

void TCreateTableForm::BuildControls() {
  auto* top = new QFormLayout();
  FSchemaLabel = new QLabel(QStringLiteral("&") + TCreateTableTexts::SchemaLabel, this);
  FSchema = new QComboBox(this);
  FSchema->setObjectName(TCreateTableTexts::SchemaListName);
  FSchema->setAccessibleName(TCreateTableTexts::SchemaLabel);
  FSchemaLabel->setBuddy(FSchema);
  top->addRow(FSchemaLabel, FSchema);
  auto* nameLabel = new QLabel(QStringLiteral("Table &Name"), this);
  FTableName = new QLineEdit(this);
  FTableName->setObjectName(TCreateTableTexts::TableNameEditName);
  FTableName->setAccessibleName(QStringLiteral("Table Name"));
  nameLabel->setBuddy(FTableName);
  top->addRow(nameLabel, FTableName);
  auto* modeLabel = new QLabel(QStringLiteral("Field &Type "), this);
  FTypeMode = new QComboBox(this);
  FTypeMode->setObjectName(TCreateTableTexts::FieldTypeModeListName);
  FTypeMode->setAccessibleName(TCreateTableTexts::FieldTypeModeLabel.trimmed());
  modeLabel->setBuddy(FTypeMode);
  top->addRow(modeLabel, FTypeMode);
  // activated fires only on a user's choice, not on setCurrentIndex, so SetFieldTypeMode from the
  // logic does not echo back into FieldTypeModeChanged.
  connect(FTypeMode, &QComboBox::activated, this, [this] { FLogic.FieldTypeModeChanged(); });

  FColumnsPage = new QWidget(this);
  FColumns = MakeGrid(QStringLiteral("grdColumns"), TCreateTableTexts::ColumnCaptions, FColumnsPage);
  FColumns->setAccessibleName(TCreateTableTexts::ColumnsPage);
  // Field name and data type share the spare width; the three check columns below take only what
  // their contents need.
  FColumns->horizontalHeader()->setSectionResizeMode(cgcFieldName, QHeaderView::Stretch);
  FColumns->horizontalHeader()->setSectionResizeMode(cgcDataType, QHeaderView::Stretch);
  FColumns->horizontalHeader()->setStretchLastSection(false);
  for (int column : {int(cgcNotNull), int(cgcPrimaryKey), int(cgcAutoInc)})
    FColumns->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  // cellChanged also fires for setItem calls, which is why the fill methods set FFilling.
  connect(FColumns, &QTableWidget::cellChanged, this, &TCreateTableForm::ColumnCellChanged);
  auto* insertColumn = MakeButton(QStringLiteral("btnInsertColumn"), QStringLiteral("&Insert Column"), FColumnsPage);
  auto* deleteColumn = MakeButton(QStringLiteral("btnDeleteColumn"), QStringLiteral("&Delete Column"), FColumnsPage);
  connect(insertColumn, &QPushButton::clicked, this, [this] { FLogic.InsertColumn(); });
  connect(deleteColumn, &QPushButton::clicked, this, [this] { FLogic.DeleteColumn(); });
  auto* columnButtons = new QHBoxLayout();
  columnButtons->addWidget(insertColumn);
  columnButtons->addWidget(deleteColumn);
  columnButtons->addStretch();
  auto* columnsLayout = new QVBoxLayout(FColumnsPage);
  columnsLayout->addWidget(FColumns);
  columnsLayout->addLayout(columnButtons);

  FIndexesPage = new QWidget(this);
  FIndexes = MakeGrid(QStringLiteral("grdIndexes"), TCreateTableTexts::IndexCaptions, FIndexesPage);
  FIndexes->setAccessibleName(TCreateTableTexts::IndexesPage);
  FIndexes->horizontalHeader()->setSectionResizeMode(igcIndexName, QHeaderView::Stretch);
  FIndexes->horizontalHeader()->setSectionResizeMode(igcColumns, QHeaderView::Stretch);
  FIndexes->horizontalHeader()->setStretchLastSection(false);
  auto* insertIndex = MakeButton(QStringLiteral("btnInsertIndex"), QStringLiteral("&Insert Index"), FIndexesPage);
  auto* deleteIndex = MakeButton(QStringLiteral("btnDeleteIndex"), QStringLiteral("&Delete Index"), FIndexesPage);
  connect(insertIndex, &QPushButton::clicked, this, [this] { FLogic.InsertIndex(); });
  connect(deleteIndex, &QPushButton::clicked, this, [this] { FLogic.DeleteIndex(); });
  auto* indexButtons = new QHBoxLayout();
  indexButtons->addWidget(insertIndex);
  indexButtons->addWidget(deleteIndex);
  indexButtons->addStretch();
  auto* indexesLayout = new QVBoxLayout(FIndexesPage);
  indexesLayout->addWidget(FIndexes);
  indexesLayout->addLayout(indexButtons);

  FPages = new QTabWidget(this);
  FPages->setObjectName(QStringLiteral("pgcTable"));
  FPages->setAccessibleName(QStringLiteral("Table pages"));
  FPages->addTab(FColumnsPage, TCreateTableTexts::ColumnsPage);
  FPages->addTab(FIndexesPage, TCreateTableTexts::IndexesPage);

  FSql = new QPlainTextEdit(this);
  FSql->setObjectName(QStringLiteral("memSql"));
  FSql->setAccessibleName(QStringLiteral("SQL"));
  FSql->setReadOnly(true);
  FSql->setLineWrapMode(QPlainTextEdit::NoWrap);
  FSql->setFont(QFont(QStringLiteral("monospace")));
  FStack = new QStackedWidget(this);
  FStack->addWidget(FPages);
  FStack->addWidget(FSql);

  // A split button: clicking its main part shows the SQL, while its menu offers both the SQL and
  // the form view.
  FViewSql = new QToolButton(this);
  FViewSql->setObjectName(QStringLiteral("btnViewSql"));
  FViewSql->setText(TCreateTableTexts::ViewSql);
  FViewSql->setAccessibleName(TCreateTableTexts::ViewSql);
  FViewSql->setPopupMode(QToolButton::MenuButtonPopup);
  auto* menu = new QMenu(FViewSql);
  QAction* viewSql = menu->addAction(TCreateTableTexts::ViewSql);
  QAction* viewForm = menu->addAction(TCreateTableTexts::ViewForm);
  viewSql->setObjectName(QStringLiteral("actViewSql"));
  viewForm->setObjectName(QStringLiteral("actViewForm"));
  FViewSql->setMenu(menu);
  connect(FViewSql, &QToolButton::clicked, this, [this] { FLogic.ViewSql(); });
  connect(viewSql, &QAction::triggered, this, [this] { FLogic.ViewSql(); });
  connect(viewForm, &QAction::triggered, this, [this] { FLogic.ViewForm(); });

  auto* buttons = new QDialogButtonBox(this);
  // Neither button is tied to accept or reject; both go to the logic, and the window closes only
  // when the logic calls CloseModal.
  FOk = buttons->addButton(TCreateTableTexts::Ok, QDialogButtonBox::AcceptRole);
  FOk->setObjectName(QStringLiteral("btnOK"));
  QPushButton* cancel = buttons->addButton(TCreateTableTexts::Cancel, QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  FOk->setDefault(true);
  connect(FOk, &QPushButton::clicked, this, [this] { FLogic.Ok(); });
  connect(cancel, &QPushButton::clicked, this, [this] { FLogic.Cancel(); });
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(FViewSql);
  bottom->addStretch();
  bottom->addWidget(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FStack, 1);
  layout->addLayout(bottom);

  // The grids are not in this list; SetReadOnly controls their editing through edit triggers
  // instead.
  FEditors = {FSchema, FTableName, FTypeMode, insertColumn, deleteColumn, insertIndex, deleteIndex};
  setTabOrder(FSchema, FTableName);
  setTabOrder(FTableName, FTypeMode);
  setTabOrder(FTypeMode, FPages);
}

void TCreateTableForm::SetDataTypeChoices(const QStringList& types) { FDataTypes = types; }

// clear drops the current choice, so the logic must set the mode again afterwards.
void TCreateTableForm::SetFieldTypeModeChoices(const QStringList& choices) {
  FTypeMode->clear();
  FTypeMode->addItems(choices);
}

void TCreateTableForm::SetColumnVisible(TColumnGridColumn column, bool visible) {
  FColumns->setColumnHidden(column, !visible);
}

void TCreateTableForm::SetPageVisible(TCreateTablePage page, bool visible) {
  // ctpColumns maps to tab 0; every other page maps to tab 1, the Indexes tab.
  FPages->setTabVisible(page == ctpColumns ? 0 : 1, visible);
}

void TCreateTableForm::SetSchemaVisible(bool visible) {
  FSchemaLabel->setVisible(visible);
  FSchema->setVisible(visible);
}

// A selected value of -1 leaves no schema chosen, and SchemaText then returns an empty string.
void TCreateTableForm::SetSchemas(const QStringList& schemas, int selected) {
  FSchema->clear();
  FSchema->addItems(schemas);
  FSchema->setCurrentIndex(selected);
}

QString TCreateTableForm::SchemaText() const { return FSchema->currentIndex() < 0 ? QString() : FSchema->currentText(); }

QString TCreateTableForm::TableName() const { return FTableName->text(); }

void TCreateTableForm::SetTableName(const QString& name) { FTableName->setText(name); }

void TCreateTableForm::FocusTableName() {
  ShowForm();
  FTableName->setFocus();
  FTableName->selectAll();
}

QString TCreateTableForm::FieldTypeMode() const { return FTypeMode->currentText(); }

// A mode that is not in the list gives findText -1, which clears the selection.
void TCreateTableForm::SetFieldTypeMode(const QString& mode) { FTypeMode->setCurrentIndex(FTypeMode->findText(mode)); }

// Null when the row has no cell widget in the data type column, or when that widget is not a combo
// box.
QComboBox* TCreateTableForm::TypeBox(int row) const {
  return qobject_cast<QComboBox*>(FColumns->cellWidget(row, cgcDataType));
}

QComboBox* TCreateTableForm::IndexTypeBox(int row) const {
  return qobject_cast<QComboBox*>(FIndexes->cellWidget(row, igcIndexType));
}

bool TCreateTableForm::Checked(int row, TColumnGridColumn column) const {
  const QTableWidgetItem* item = FColumns->item(row, column);
  return item && item->checkState() == Qt::Checked;
}

// Returns one entry per grid row, in grid order. The data type is the combo box's text, which may
// be a typed value because the box is editable; missing cells read as empty or unchecked.
QList<TCreateTableColumn> TCreateTableForm::ColumnRows() const {
  QList<TCreateTableColumn> rows;
  for (int i = 0; i < FColumns->rowCount(); ++i) {
    TCreateTableColumn row;
    row.FieldName = ItemText(FColumns, i, cgcFieldName);
    row.DataType = TypeBox(i) ? TypeBox(i)->currentText() : QString();
    row.DefaultValue = ItemText(FColumns, i, cgcDefault);
    row.NotNull = Checked(i, cgcNotNull);
    row.PrimaryKey = Checked(i, cgcPrimaryKey);
    row.AutoInc = Checked(i, cgcAutoInc);
    rows.append(row);
  }
  return rows;
}

// An existing type box is kept and reused; the other cells get new items each time. A new box is
// enabled only while the grid allows editing, so a row added while read-only stays locked. Its
// accessible name numbers rows from 1, so i = 2 gives "<caption>, row 3".
void TCreateTableForm::PutColumnRow(int i, const TCreateTableColumn& row) {
  FColumns->setItem(i, cgcFieldName, new QTableWidgetItem(row.FieldName));
  QComboBox* type = TypeBox(i);
  if (!type) {
    type = new QComboBox(FColumns);
    type->setEditable(true);
    type->addItems(FDataTypes);
    type->setAccessibleName(TCreateTableTexts::ColumnCaptions.at(cgcDataType) + QStringLiteral(", row ") +
                            QString::number(i + 1));
    type->lineEdit()->setAccessibleName(type->accessibleName());
    type->setEnabled(FColumns->editTriggers() != QAbstractItemView::NoEditTriggers);
    FColumns->setCellWidget(i, cgcDataType, type);
  }
  type->setCurrentText(row.DataType);
  FColumns->setItem(i, cgcDefault, new QTableWidgetItem(row.DefaultValue));
  FColumns->setItem(i, cgcNotNull, CheckItem(row.NotNull));
  FColumns->setItem(i, cgcPrimaryKey, CheckItem(row.PrimaryKey));
  FColumns->setItem(i, cgcAutoInc, CheckItem(row.AutoInc));
}

void TCreateTableForm::SetColumnRows(const QList<TCreateTableColumn>& rows) {
  // Clearing to zero rows first discards the old items and cell widgets, so every row gets a new
  // type box holding the current FDataTypes.
  FFilling = true;
  FColumns->setRowCount(0);
  FColumns->setRowCount(int(rows.size()));
  for (int i = 0; i < rows.size(); ++i) PutColumnRow(i, rows.at(i));
  FFilling = false;
}

void TCreateTableForm::SetColumnRow(int i, const TCreateTableColumn& row) {
  FFilling = true;
  PutColumnRow(i, row);
  FFilling = false;
}

void TCreateTableForm::ColumnCellChanged(int row, int column) {
  // Only a user unchecking Not Null reaches the logic. Checking it, editing other cells and
  // changes made during a fill are all ignored.
  if (FFilling || column != cgcNotNull || Checked(row, cgcNotNull)) return;
  FLogic.NotNullChanged(row);
}

int TCreateTableForm::SelectedColumnRow() const { return FColumns->currentRow(); }

void TCreateTableForm::SelectColumnCell(int row, TColumnGridColumn column) {
  ShowForm();
  FPages->setCurrentWidget(FColumnsPage);
  FColumns->setCurrentCell(row, column);
  // The data type column holds a combo box, which takes the focus itself; other columns focus the
  // grid.
  if (QWidget* editor = FColumns->cellWidget(row, column)) editor->setFocus();
  else FColumns->setFocus();
}

QList<TCreateTableIndex> TCreateTableForm::IndexRows() const {
  QList<TCreateTableIndex> rows;
  // Each entry is built from the index name, the columns text and the type box's choice, in that
  // order.
  for (int i = 0; i < FIndexes->rowCount(); ++i)
    rows.append({ItemText(FIndexes, i, igcIndexName), ItemText(FIndexes, i, igcColumns),
                 IndexTypeBox(i) ? IndexTypeBox(i)->currentText() : QString()});
  return rows;
}

void TCreateTableForm::PutIndexRow(int i, const TCreateTableIndex& row) {
  FIndexes->setItem(i, igcIndexName, new QTableWidgetItem(row.IndexName));
  FIndexes->setItem(i, igcColumns, new QTableWidgetItem(row.Columns));
  // A new non-editable type box always replaces any old one. setCurrentText on a non-editable box
  // selects only a matching entry, so an unknown type leaves the first entry of IndexTypes shown.
  auto* type = new QComboBox(FIndexes);
  type->addItems(TCreateTableTexts::IndexTypes);
  type->setAccessibleName(TCreateTableTexts::IndexCaptions.at(igcIndexType) + QStringLiteral(", row ") +
                          QString::number(i + 1));
  type->setCurrentText(row.IndexType);
  FIndexes->setCellWidget(i, igcIndexType, type);
}

// The index grid has no cellChanged handler, so this fill needs no FFilling guard.
void TCreateTableForm::SetIndexRows(const QList<TCreateTableIndex>& rows) {
  FIndexes->setRowCount(0);
  FIndexes->setRowCount(int(rows.size()));
  for (int i = 0; i < rows.size(); ++i) PutIndexRow(i, rows.at(i));
}

int TCreateTableForm::SelectedIndexRow() const { return FIndexes->currentRow(); }

void TCreateTableForm::SelectIndexCell(int row, TIndexGridColumn column) {
  ShowForm();
  FPages->setCurrentWidget(FIndexesPage);
  FIndexes->setCurrentCell(row, column);
  FIndexes->setFocus();
}

void TCreateTableForm::ShowPage(TCreateTablePage page) {
  ShowForm();
  FPages->setCurrentWidget(page == ctpColumns ? FColumnsPage : FIndexesPage);
}

void TCreateTableForm::SetReadOnly(bool readOnly) {
  for (QWidget* editor : std::as_const(FEditors)) editor->setEnabled(!readOnly);
  const auto triggers = readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers;
  FColumns->setEditTriggers(triggers);
  FIndexes->setEditTriggers(triggers);
  // Type boxes are cell widgets, which edit triggers do not govern, so each row's box is enabled
  // or disabled here.
  for (int i = 0; i < FColumns->rowCount(); ++i)
    if (TypeBox(i)) TypeBox(i)->setEnabled(!readOnly);
}

void TCreateTableForm::ShowSql(const QString& sql) {
  FSql->setPlainText(sql);
  // The form is hidden until ShowForm or any method that selects a page, cell or the table name
  // switches back.
  FStack->setCurrentWidget(FSql);
}

void TCreateTableForm::ShowForm() { FStack->setCurrentWidget(FPages); }

void TCreateTableForm::ShowMessage(const QString& text) { TMessageBoxes::Show(this, text); }

void TCreateTableForm::ShowError(const QString& text) { TMessageBoxes::ShowError(this, text); }

void TCreateTableForm::ShowSqlMessage(const QString& caption, const QString& message, const QString& sql) {
  TMessageBoxes::ShowDetailed(this, caption, message, sql);
}

// Opens on the Columns tab with the table name focused and blocks until CloseModal ends the loop.
void TCreateTableForm::ShowModal() {
  ShowForm();
  FPages->setCurrentWidget(FColumnsPage);
  FTableName->setFocus();
  exec();
}

void TCreateTableForm::CloseModal() {
  FClosing = true;
  // The result code follows the logic: Result() true gives Accepted, false gives Rejected.
  // FClosing is true only while done runs.
  done(FLogic.Result() ? QDialog::Accepted : QDialog::Rejected);
  FClosing = false;
}

void TCreateTableForm::reject() {
  // Esc and the window's close box cancel through the logic, which closes the window.
  if (FClosing) QDialog::reject();
  else FLogic.Cancel();
}
