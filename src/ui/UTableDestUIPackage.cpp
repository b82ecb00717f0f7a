/*
 * Binds the target step's controls, found by object name on the page given to Attach, and serves
 * them to the logic through TTableDestControls. Attach must come before any other member, because
 * every list accessor dereferences the pointers it fills; the four combo boxes are indexed by
 * TList from tlSchema to tlUpdateKey. User activations and button clicks are forwarded to the
 * On... callbacks, each of which may be empty. The package also counts nested busy calls around
 * one override cursor, deletes the Create Table form it makes, and shows ad hoc queries in a modal
 * dialog.
 */
#include "ui/UTableDestUIPackage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "destination/UDestTableCreator.h"
#include "platform/UException.h"
#include "ui/UCreateTableForm.h"
#include "ui/UMessageBoxes.h"
#include "ui/USqlWindow.h"

namespace {

// A missing required control throws with its name; a missing optional one gives null.
template <class T>
T* Find(QWidget* page, const QString& name, bool required) {
  T* control = page->findChild<T*>(name);
  if (!control && required) throw Exception(QStringLiteral("TTableDestUIPackage.Attach: no control ") + name);
  return control;
}

}  // namespace

TTableDestUIPackage::TTableDestUIPackage() = default;

TTableDestUIPackage::~TTableDestUIPackage() {
  // BeginBusy pushes only one override cursor however deep the nesting, so a package destroyed
  // while busy pops that one.
  if (FBusyDepth > 0) QApplication::restoreOverrideCursor();
  // The QPointer is null when the page already deleted the form, and deleting null does nothing.
  delete FCreateTableForm.data();
}

QWidget* TTableDestUIPackage::Page() const { return FPage.data(); }

TCreateTableForm* TTableDestUIPackage::CreateTableForm() const { return FCreateTableForm.data(); }

void TTableDestUIPackage::Attach(TObject* dialog) {
  // The dialog arrives as a TObject; anything that is not also a QWidget is refused.
  auto* page = dynamic_cast<QWidget*>(dialog);
  if (!page) throw Exception(QStringLiteral("TTableDestUIPackage.Attach: the dialog is no window"));
  FPage = page;
  FLists[tlSchema] = Find<QComboBox>(page, TTableDestTexts::SchemaList, true);
  FLists[tlTable] = Find<QComboBox>(page, TTableDestTexts::TableList, true);
  FLists[tlLoadType] = Find<QComboBox>(page, TTableDestTexts::LoadTypeList, true);
  FLists[tlUpdateKey] = Find<QComboBox>(page, TTableDestTexts::UpdateKeyList, true);
  FSchemaLabel = Find<QLabel>(page, TTableDestTexts::SchemaLabel, true);
  FUpdateKeyLabel = Find<QLabel>(page, TTableDestTexts::UpdateKeyLabel, true);
  auto* newTable = Find<QAbstractButton>(page, TTableDestTexts::NewTable, true);
  auto* refresh = Find<QAbstractButton>(page, TTableDestTexts::RefreshTables, true);
  FTableGrid = Find<QTableWidget>(page, TTableDestTexts::TableGrid, false);
  FShowData = Find<QAbstractButton>(page, TTableDestTexts::ShowTableData, false);
  FShowCount = Find<QAbstractButton>(page, TTableDestTexts::ShowTableCount, false);

  // activated: only the user's choices (mouse or keyboard), never the logic's own selections.
  const std::function<void()>* events[] = {&OnSchemaChanged, &OnTableChanged, &OnLoadTypeChanged, &OnUpdateKeyChanged};
  // events is indexed by the TList value, so its order must follow tlSchema to tlUpdateKey, as
  // FLists does.
  for (int list = tlSchema; list <= tlUpdateKey; ++list) {
    QComboBox* box = FLists[list];
    const std::function<void()>* event = events[list];
    // The page is the context, so the connection ends with the page. The callback is read through
    // a pointer at activation time, so a callback set after Attach is still called.
    QObject::connect(box, &QComboBox::activated, page, [this, box, event] {
      ShowTip(box);
      if (*event) (*event)();
    });
  }
  // fire gets the member callback itself on each click, so these callbacks may also be set after
  // Attach.
  auto fire = [](const std::function<void()>& event) {
    if (event) event();
  };
  QObject::connect(newTable, &QAbstractButton::clicked, page, [this, fire] { fire(OnNewTable); });
  QObject::connect(refresh, &QAbstractButton::clicked, page, [this, fire] { fire(OnRefreshTables); });
  // The optional buttons are connected only when found; HasShowButtons reports whether both exist.
  if (FShowData) QObject::connect(FShowData, &QAbstractButton::clicked, page, [this, fire] { fire(OnShowTableData); });
  if (FShowCount)
    QObject::connect(FShowCount, &QAbstractButton::clicked, page, [this, fire] { fire(OnShowTableCount); });
}

void TTableDestUIPackage::ShowTip(QComboBox* list) {
  // A long name is elided in the closed list; its tool tip gives it whole.
  list->setToolTip(list->currentText());
}

void TTableDestUIPackage::SetItems(TList list, const QStringList& items) {
  QComboBox* box = List(list);
  box->clear();
  box->addItems(items);
  // No item is selected after filling. Selecting from code emits no activated signal, so the logic
  // is not called back.
  box->setCurrentIndex(-1);
  ShowTip(box);
}

QStringList TTableDestUIPackage::Items(TList list) const {
  QStringList items;
  const QComboBox* box = List(list);
  for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
  return items;
}

int TTableDestUIPackage::ItemIndex(TList list) const { return List(list)->currentIndex(); }

void TTableDestUIPackage::SetItemIndex(TList list, int index) {
  List(list)->setCurrentIndex(index);
  ShowTip(List(list));
}

QString TTableDestUIPackage::Text(TList list) const {
  // Index -1 gives an empty string even when an editable box holds typed text.
  return List(list)->currentIndex() < 0 ? QString() : List(list)->currentText();
}

void TTableDestUIPackage::Focus(TList list) { List(list)->setFocus(Qt::OtherFocusReason); }

void TTableDestUIPackage::SetSchemaVisible(bool visible) {
  FSchemaLabel->setVisible(visible);
  List(tlSchema)->setVisible(visible);
}

void TTableDestUIPackage::SetUpdateKeyVisible(bool visible) {
  FUpdateKeyLabel->setVisible(visible);
  List(tlUpdateKey)->setVisible(visible);
}

// isHidden follows SetUpdateKeyVisible even while the page itself is not shown, which isVisible
// would not.
bool TTableDestUIPackage::UpdateKeyVisible() const { return !List(tlUpdateKey)->isHidden(); }

void TTableDestUIPackage::SetTableGrid(const QStringList& tables) {
  // Going to zero rows first drops every old item before the new row count is set.
  FTableGrid->setRowCount(0);
  FTableGrid->setRowCount(int(tables.size()));
  for (int i = 0; i < tables.size(); ++i) FTableGrid->setItem(i, 0, new QTableWidgetItem(tables.at(i)));
}

void TTableDestUIPackage::ShowMessage(const QString& text) { TMessageBoxes::Show(FPage, text); }

void TTableDestUIPackage::BeginBusy() {
  // Only the outermost BeginBusy sets the wait cursor, and only the matching EndBusy restores it;
  // e.g. Begin, Begin, End leaves the depth at 1 and the cursor still waiting.
  if (FBusyDepth++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TTableDestUIPackage::EndBusy() {
  if (--FBusyDepth == 0) QApplication::restoreOverrideCursor();
}

TCreateTableView* TTableDestUIPackage::CreateTableView(TCreateTableDlg& logic) {
  // Each call replaces the earlier form. The new one is a child of the page, so whichever of page
  // or package goes first deletes it.
  delete FCreateTableForm.data();
  FCreateTableForm = new TCreateTableForm(logic, FPage);
  return FCreateTableForm.data();
}

void TTableDestUIPackage::OpenQuery(TDBObjectFactory* factory, const QString& sql) {
  // The wizard is modal, so the main window's SQL windows are out of reach: the query window
  // opens in a window over it, runs at once, and closes with Esc.
  QDialog dialog(FPage);
  dialog.setObjectName(QStringLiteral("dlgViewData"));
  dialog.setWindowTitle(QStringLiteral("View Data"));
  // The window is a child of the dialog on the stack, so it is destroyed with the dialog when
  // OpenQuery returns.
  auto* window = new TSqlWindow(factory, &dialog);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(window);
  window->SetText(sql);
  dialog.resize(900, 560);
  // The zero-delay timer queues Run until exec's event loop is running, so the query starts once
  // the dialog is up.
  QTimer::singleShot(0, window, [window] { window->Run(); });
  dialog.exec();
}
