/*
 * Binds the JSON source step's controls, found by object name, to the JSON source view. Attach
 * resolves the controls and wires their signals. The view then drives the tree, the text view, the
 * sublevel list and the preview grid through setters that block signals, so only user actions
 * reach it. Tree nodes cross the interface as opaque TSourceTreeNode handles that are the
 * QTreeWidgetItem pointers themselves. The grid takes view coordinates in which row 0 and column 0
 * are headers, and shifts them by one onto the table widget.
 */
#include "ui/UJsonSourceUIPackage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "platform/UException.h"
#include "ui/UBusyCursor.h"
#include "ui/UMessageBoxes.h"
#include "ui/UOpenJsonDlg.h"

namespace {

// A node is the item pointer itself, with no lookup table, so a node stays usable only while its
// item exists in the tree.
QTreeWidgetItem* Item(TSourceTreeNode node) { return reinterpret_cast<QTreeWidgetItem*>(node); }
TSourceTreeNode Node(QTreeWidgetItem* item) { return reinterpret_cast<TSourceTreeNode>(item); }

// A value longer than its cell shows whole in its tooltip.
constexpr int ToolTipLength = 24;

}  // namespace

TJsonSourceUIPackage::TJsonSourceUIPackage() = default;

TJsonSourceUIPackage::~TJsonSourceUIPackage() = default;

template <class T>
T* TJsonSourceUIPackage::Find(const char* name) const {
  T* control = FDialog->findChild<T*>(QLatin1String(name));
  if (!control) throw Exception(QStringLiteral("TJsonSourceUIPackage: no control \"%1\" in the step").arg(QLatin1String(name)));
  return control;
}

void TJsonSourceUIPackage::Attach(TObject* dialog) {
  FDialog = dynamic_cast<QWidget*>(dialog);
  // Without a QWidget, FDialog is null and the throw comes before Find dereferences it.
  if (!FDialog) throw Exception(QStringLiteral("TJsonSourceUIPackage: the step is no window"));
  FDataFile = Find<QLineEdit>("edtDataFile");
  FShowAs = Find<QComboBox>("cbbShowAs");
  FStructure = Find<QStackedWidget>("stkStructure");
  FNodes = Find<QTreeWidget>("tvNodes");
  FFileContent = Find<QPlainTextEdit>("edtFileContent");
  FSublevel = Find<QComboBox>("cbbSublevel");
  FValueNode = Find<QLabel>("lblValueNode");
  FRows = Find<QLabel>("lblRows");
  FSheet = Find<QTableWidget>("grdSheet");
  ConnectSignals();
}

void TJsonSourceUIPackage::ConnectSignals() {
  // Typed names and names chosen through the dialog's DataFileChosen share FileNameEdited and its
  // duplicate check.
  connect(FDataFile, &QLineEdit::editingFinished, this, &TJsonSourceUIPackage::FileNameEdited);
  if (auto* page = qobject_cast<TOpenJsonDlg*>(FDialog))
    connect(page, &TOpenJsonDlg::DataFileChosen, this, &TJsonSourceUIPackage::FileNameEdited);
  connect(FShowAs, &QComboBox::currentIndexChanged, this, [this] {
    if (FView) FView->OnShowAsChanged();
  });
  connect(FSublevel, &QComboBox::currentIndexChanged, this, [this] {
    if (FView) FView->OnSublevelChanged();
  });
  // The view learns of each expansion, so children of a node shown with an indicator by AddNode
  // can be filled in when the user opens it.
  connect(FNodes, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    if (FView) FView->OnNodeExpanding(Node(item));
  });
  connect(FNodes, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // A null current item, as when the tree empties, is not passed on.
    if (FView && item) FView->OnNodeSelected(Node(item));
  });
}

void TJsonSourceUIPackage::FileNameEdited() {
  const QString name = FDataFile->text().trimmed();
  // A box left unchanged, or changed only by blanks at its ends, loads nothing again.
  if (name == FLoadedFileName) return;
  FLoadedFileName = name;
  if (FView) FView->OnFileNameChanged();
}

QString TJsonSourceUIPackage::DataFileName() const { return FDataFile->text(); }

void TJsonSourceUIPackage::SetDataFileName(const QString& name) {
  const QSignalBlocker blocker(FDataFile);
  FDataFile->setText(name);
  FDataFile->setToolTip(name);
  // Stored trimmed, so the next FileNameEdited on the same name returns at once.
  FLoadedFileName = name.trimmed();
}

bool TJsonSourceUIPackage::DataFileEnabled() const { return FDataFile->isEnabled(); }

void TJsonSourceUIPackage::SetDataFileEnabled(bool enabled) {
  FDataFile->setEnabled(enabled);
  // The browse button follows the box; it is looked up by name each call and skipped when absent.
  if (auto* browse = FDialog->findChild<QWidget*>(QStringLiteral("btnBrowseDataFile"))) browse->setEnabled(enabled);
}

void TJsonSourceUIPackage::FocusDataFile() { FDataFile->setFocus(Qt::OtherFocusReason); }

QString TJsonSourceUIPackage::ShowAs() const { return FShowAs->currentText(); }

void TJsonSourceUIPackage::ShowTree(bool tree) {
  // The cast gives both operands of the conditional one pointer type.
  FStructure->setCurrentWidget(tree ? static_cast<QWidget*>(FNodes) : FFileContent);
}

void TJsonSourceUIPackage::SetFileContent(const QString& text) { FFileContent->setPlainText(text); }

void TJsonSourceUIPackage::ClearTree() {
  // Blocked so that clearing the tree sends no currentItemChanged to the view.
  const QSignalBlocker blocker(FNodes);
  FNodes->clear();
}

TSourceTreeNode TJsonSourceUIPackage::AddNode(TSourceTreeNode parent, const QString& text, bool expandable) {
  const QSignalBlocker blocker(FNodes);
  // A null parent makes a top-level item. The tree or parent item owns the new item.
  auto* item = parent ? new QTreeWidgetItem(Item(parent)) : new QTreeWidgetItem(FNodes);
  item->setText(0, text);
  item->setToolTip(0, text);
  // ShowIndicator draws the expand arrow before any child exists; otherwise the arrow shows only
  // once children are added.
  item->setChildIndicatorPolicy(expandable ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  return Node(item);
}

// On an empty tree topLevelItem(0) is null, so the root node is null too.
TSourceTreeNode TJsonSourceUIPackage::RootNode() const { return Node(FNodes->topLevelItem(0)); }

// A top-level item has no parent item, so the root's parent node is null.
TSourceTreeNode TJsonSourceUIPackage::ParentNode(TSourceTreeNode node) const { return Node(Item(node)->parent()); }

QString TJsonSourceUIPackage::NodeText(TSourceTreeNode node) const { return Item(node)->text(0); }

int TJsonSourceUIPackage::ChildCount(TSourceTreeNode node) const { return Item(node)->childCount(); }

TSourceTreeNode TJsonSourceUIPackage::ChildNode(TSourceTreeNode node, int index) const {
  return Node(Item(node)->child(index));
}

int TJsonSourceUIPackage::NodeIndex(TSourceTreeNode node) const {
  QTreeWidgetItem* item = Item(node);
  // Top-level items are counted among the tree's top-level list, others among their parent's
  // children.
  return item->parent() ? item->parent()->indexOfChild(item) : FNodes->indexOfTopLevelItem(item);
}

void TJsonSourceUIPackage::SetExpandable(TSourceTreeNode node, bool expandable) {
  const QSignalBlocker blocker(FNodes);
  Item(node)->setChildIndicatorPolicy(expandable ? QTreeWidgetItem::ShowIndicator
                                                 : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TJsonSourceUIPackage::ShowExpanded(TSourceTreeNode node) {
  // Blocked, so a programmatic expansion sends no OnNodeExpanding back to the view.
  const QSignalBlocker blocker(FNodes);
  Item(node)->setExpanded(true);
}

TSourceTreeNode TJsonSourceUIPackage::SelectedNode() const { return Node(FNodes->currentItem()); }

void TJsonSourceUIPackage::SelectNode(TSourceTreeNode node) {
  // Selecting for the view sends no OnNodeSelected; the item is also scrolled into sight.
  const QSignalBlocker blocker(FNodes);
  FNodes->setCurrentItem(Item(node));
  FNodes->scrollToItem(Item(node));
}

void TJsonSourceUIPackage::ScrollTreeToTop() { FNodes->scrollToTop(); }

QStringList TJsonSourceUIPackage::SublevelItems() const {
  QStringList items;
  for (int i = 0; i < FSublevel->count(); ++i) items.append(FSublevel->itemText(i));
  return items;
}

QString TJsonSourceUIPackage::SublevelText() const { return FSublevel->currentText(); }

void TJsonSourceUIPackage::SelectSublevel(const QString& item) {
  const QSignalBlocker blocker(FSublevel);
  // A text not in the list gives index -1, which selects no item.
  FSublevel->setCurrentIndex(FSublevel->findText(item));
}

void TJsonSourceUIPackage::SetValueNode(const QString& text) {
  // A long path is cut at its start, where it matters least; the tooltip has it whole.
  FValueNode->setText(FValueNode->fontMetrics().elidedText(text, Qt::ElideLeft, std::max(FValueNode->width(), 80)));
  FValueNode->setToolTip(text);
}

void TJsonSourceUIPackage::SetRowsText(const QString& text) { FRows->setText(text); }

// The counts include the header row and column: 5 columns and 11 rows give a table of 4 by 10, and
// counts of 0 or 1 give 0.
void TJsonSourceUIPackage::SetGridSize(int columnCount, int rowCount) {
  FSheet->clear();
  FSheet->setColumnCount(std::max(columnCount - 1, 0));
  FSheet->setRowCount(std::max(rowCount - 1, 0));
  // clear also drops header items; empty ones replace the column numbers the table would otherwise
  // show until SetCell fills row 0.
  for (int column = 0; column < FSheet->columnCount(); ++column)
    FSheet->setHorizontalHeaderItem(column, new QTableWidgetItem(QString()));
}

void TJsonSourceUIPackage::SetCell(int column, int row, const QString& text) {
  // The corner cell (0,0) has no place in the table and is dropped.
  if (row == 0 && column == 0) return;
  auto* item = new QTableWidgetItem(text);
  if (text.size() > ToolTipLength) item->setToolTip(text);
  // Row 0 fills horizontal headers, column 0 vertical headers, and the rest are shifted by one:
  // (column 3, row 2) lands in table column 2, row 1.
  if (row == 0)
    FSheet->setHorizontalHeaderItem(column - 1, item);
  else if (column == 0)
    FSheet->setVerticalHeaderItem(row - 1, item);
  else
    FSheet->setItem(row - 1, column - 1, item);
}

int TJsonSourceUIPackage::ColumnWidth(int column) const {
  // View column 0 is the vertical header, so its width is the header's.
  return column == 0 ? FSheet->verticalHeader()->width() : FSheet->columnWidth(column - 1);
}

void TJsonSourceUIPackage::SetColumnWidth(int column, int width) {
  // Column 0 is ignored, since the header sizes itself.
  if (column > 0) FSheet->setColumnWidth(column - 1, width);
}

int TJsonSourceUIPackage::GridFontSize() const {
  const QFont font = FSheet->font();
  // pointSize is -1 for a font set in pixels, so the result is in points or, failing that, pixels.
  return font.pointSize() > 0 ? font.pointSize() : font.pixelSize();
}

void TJsonSourceUIPackage::ShowMessage(const QString& text) { TMessageBoxes::Show(FDialog, text); }

void TJsonSourceUIPackage::BeginBusy() { TBusyCursor::Begin(); }

void TJsonSourceUIPackage::EndBusy() { TBusyCursor::End(); }
