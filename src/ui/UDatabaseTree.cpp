/*
 * Shows the database of the current factory as a tree read on demand: schemas, table and view
 * folders, tables, views and columns, each item holding the TBrowserNode it shows. An item reads
 * its children from FBrowser the first time it is expanded (NodeExpanded), while SetFactory and
 * Refresh rebuild the whole tree through Rebuild, which reads every node to be reopened into a
 * detached root before the visible tree is cleared, so a failed read leaves the old tree in place.
 * FRebuilding keeps the expansion and selection signals raised during a rebuild from reading nodes
 * or moving the browser's current schema. The actions work on the current table or view and report
 * failures in message boxes.
 */
#include "ui/UDatabaseTree.h"
#include "ui/UChildWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QStyle>
#include <functional>
#include <memory>

#include "destination/UDestTableCreator.h"
#include "platform/UException.h"
#include "ui/UBusyCursor.h"
#include "ui/UCreateTableForm.h"
#include "ui/UMessageBoxes.h"
#include "ui/UTableStructureForm.h"

// One node of the tree and whether its children have been read.
class TBrowserItem : public QTreeWidgetItem {
 public:
  // Marks these items apart from plain QTreeWidgetItems, so NodeOf casts only items of this type.
  static constexpr int ItemType = QTreeWidgetItem::UserType + 12;

  explicit TBrowserItem(TBrowserNode node) : QTreeWidgetItem(ItemType), Node(std::move(node)) {}

  TBrowserNode Node;
  // Set by LoadChildren once the children are read; Refresh and Rebuild reopen only read nodes,
  // and NodeExpanded reads only unread ones.
  bool Loaded = false;
};

namespace {

// Column indexes of the name and the type text.
enum TTreeColumn : quint8 { tcName, tcType };

// Columns fall through to the plain file icon.
QStyle::StandardPixmap IconOf(const TBrowserNode& node) {
  switch (node.Kind) {
    case bnSchema:
      return QStyle::SP_DriveHDIcon;
    case bnTables:
    case bnViews:
      return QStyle::SP_DirIcon;
    case bnTable:
      return QStyle::SP_FileDialogDetailedView;
    case bnView:
      return QStyle::SP_FileDialogContentsView;
    case bnColumn:
      break;
  }
  return QStyle::SP_FileIcon;
}

// What a person hovering over the node (or a screen reader) learns beyond its caption.
QString ToolTipOf(const TBrowserNode& node, const TDatabaseBrowser& browser) {
  // Folders name their schema when they have one, tables and views use the browser's text, and
  // columns fall through to name, type and flags, e.g. "id integer, not null, primary key".
  switch (node.Kind) {
    case bnSchema:
      return QStringLiteral("Schema ") + node.Name;
    case bnTables:
    case bnViews:
      return node.Schema.isEmpty() ? node.Name : node.Name + QStringLiteral(" of schema ") + node.Schema;
    case bnTable:
    case bnView:
      return browser.RelationText(node.Schema, node.Name, node.Kind == bnView);
    case bnColumn:
      break;
  }
  QString tip = node.Name + u' ' + node.TypeText;
  if (node.NotNull) tip += QStringLiteral(", not null");
  if (node.PrimaryKey) tip += QStringLiteral(", primary key");
  return tip;
}

// Upper-cases only the first character so a sentence can start with a relation text; empty text
// stays empty.
QString Capitalized(const QString& text) { return text.isEmpty() ? text : text.at(0).toUpper() + text.mid(1); }

}  // namespace

TDatabaseTree::TDatabaseTree(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("tvDatabase"));
  setAccessibleName(tr("Database"));
  setColumnCount(2);
  setHeaderLabels({tr("Name"), tr("Type")});
  // A narrow dock shows both columns: names are elided (their tool tips hold them whole), the
  // type column is as wide as its texts.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(tcName, QHeaderView::Stretch);
  header()->setSectionResizeMode(tcType, QHeaderView::ResizeToContents);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);
  // Middle elision keeps both the start and the end of a long name visible.
  setTextElideMode(Qt::ElideMiddle);
  setAnimated(false);

  FViewStructure = MakeAction(QStringLiteral("actViewStructure"), tr("View &Structure"), &TDatabaseTree::ViewStructure);
  FViewFirstRows = MakeAction(QStringLiteral("actViewFirstRows"), tr("View &First Rows"), &TDatabaseTree::ViewFirstRows);
  FRowCount = MakeAction(QStringLiteral("actRowCount"), tr("Row &Count"), &TDatabaseTree::ShowRowCount);
  FOpenSqlWindow = MakeAction(QStringLiteral("actOpenSqlWindow"), tr("Open S&QL Window"), &TDatabaseTree::OpenSqlWindow);
  FCreateTable = MakeAction(QStringLiteral("actCreateTable"), tr("Create &Table..."), &TDatabaseTree::CreateTable);
  FDropTable = MakeAction(QStringLiteral("actDropTable"), tr("&Drop Table..."), &TDatabaseTree::DropTable);
  FRefresh = MakeAction(QStringLiteral("actRefresh"), tr("&Refresh"), &TDatabaseTree::Refresh);
  // These keys act only while the tree has focus (WidgetShortcut in MakeAction); keyPressEvent
  // handles the same keys as well.
  FDropTable->setShortcut(QKeySequence::Delete);
  FRefresh->setShortcut(QKeySequence::Refresh);

  connect(this, &QTreeWidget::itemExpanded, this, &TDatabaseTree::NodeExpanded);
  // Rebuild replaces items and so moves the current item; FRebuilding keeps those moves from
  // changing the browser's current schema, while the actions are still updated.
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    const TBrowserNode* node = NodeOf(item);
    if (node && !FRebuilding) FBrowser.SetCurrentSchema(node->Schema);
    UpdateActions();
  });
  UpdateActions();
}

TDatabaseTree::~TDatabaseTree() = default;

// Each action is added to the tree so its shortcut is live, with WidgetShortcut context so the
// keys work only while the tree has focus.
QAction* TDatabaseTree::MakeAction(const QString& name, const QString& text, void (TDatabaseTree::*command)()) {
  auto* action = new QAction(text, this);
  action->setObjectName(name);
  action->setShortcutContext(Qt::WidgetShortcut);
  connect(action, &QAction::triggered, this, command);
  addAction(action);
  return action;
}

const TBrowserNode* TDatabaseTree::NodeOf(const QTreeWidgetItem* item) {
  // Null for null or foreign items, so callers may pass a parent without checking it first.
  if (!item || item->type() != TBrowserItem::ItemType) return nullptr;
  return &static_cast<const TBrowserItem*>(item)->Node;
}

const TBrowserNode* TDatabaseTree::CurrentRelation() const {
  const QTreeWidgetItem* item = currentItem();
  const TBrowserNode* node = NodeOf(item);
  // A current column stands for its table or view, e.g. column id under table orders gives the
  // orders node.
  if (node && node->Kind == bnColumn) node = NodeOf(item->parent());
  return node && node->IsRelation() ? node : nullptr;
}

void TDatabaseTree::UpdateActions() {
  const bool loggedOn = FBrowser.IsLoggedOn();
  const TBrowserNode* relation = loggedOn ? CurrentRelation() : nullptr;
  // The pointer converts to bool: these actions are enabled only when a table or view is current.
  for (QAction* action : {FViewStructure, FViewFirstRows, FRowCount, FOpenSqlWindow}) action->setEnabled(relation);
  // Only tables can be dropped, never views.
  FDropTable->setEnabled(relation && relation->Kind == bnTable);
  FCreateTable->setEnabled(loggedOn);
  FRefresh->setEnabled(loggedOn);
}

void TDatabaseTree::SetChildArea(QMdiArea* area) { FChildArea = area; }

void TDatabaseTree::SetFactory(TDBObjectFactory* factory) {
  FBrowser.SetFactory(factory);
  // The tree is cleared on every factory change, even when the new factory is not logged on.
  clear();
  if (FBrowser.IsLoggedOn()) {
    // A first look opens the default schema and its tables.
    TBrowserNode tables{bnTables, QString(), TDatabaseBrowserTexts::TablesFolder};
    try {
      TBusyCursor busy;
      // A failed read of the default schema leaves the tree empty, reports the failure and
      // returns.
      tables.Schema = FBrowser.DefaultSchema();
    } catch (const std::exception& error) {
      ReportFailure(FBrowser.ReadingText(nullptr), ExceptionMessage(error));
      UpdateActions();
      return;
    }
    QSet<QString> expanded;
    // Every node on the path to the tables folder is marked open, so Rebuild reads the schema and
    // the folder and then selects the folder.
    for (const TBrowserNode& node : FBrowser.PathTo(tables)) expanded.insert(node.Key());
    Rebuild(expanded, {tables});
  }
  UpdateActions();
}

void TDatabaseTree::Refresh() {
  if (!FBrowser.IsLoggedOn()) {
    clear();
    UpdateActions();
    return;
  }
  QSet<QString> expanded;
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if ((*it)->isExpanded() && static_cast<TBrowserItem*>(*it)->Loaded) expanded.insert(NodeOf(*it)->Key());
  QList<TBrowserNode> wanted;
  // The current item and then its ancestors, nearest first, so Rebuild selects the closest one
  // still present, e.g. the folder of a table that is gone.
  for (const QTreeWidgetItem* item = currentItem(); item; item = item->parent()) wanted.append(*NodeOf(item));
  Rebuild(expanded, wanted);
}

void TDatabaseTree::LoadChildren(TBrowserItem* item) {
  const QList<TBrowserNode> children = FBrowser.Children(item->Node);
  // Children are read before the old ones are deleted, so a failed read leaves the old children,
  // and a reread replaces them instead of adding copies.
  qDeleteAll(item->takeChildren());
  for (const TBrowserNode& node : children) {
    auto* child = new TBrowserItem(node);
    child->setText(tcName, node.Name);
    child->setText(tcType, node.TypeText);
    const QString tip = ToolTipOf(node, FBrowser);
    child->setToolTip(tcName, tip);
    child->setToolTip(tcType, tip);
    child->setIcon(tcName, style()->standardIcon(IconOf(node)));
    if (node.PrimaryKey) {
      QFont font = child->font(tcName);
      font.setBold(true);
      child->setFont(tcName, font);
    }
    // Nodes that can expand show an arrow before they are read.
    child->setChildIndicatorPolicy(node.CanExpand() ? QTreeWidgetItem::ShowIndicator
                                                    : QTreeWidgetItem::DontShowIndicator);
    item->addChild(child);
  }
  item->Loaded = true;
  // Once read, the arrow shows only when there are children.
  item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TDatabaseTree::NodeExpanded(QTreeWidgetItem* item) {
  auto* browserItem = static_cast<TBrowserItem*>(item);
  // Only unread nodes under a live logon are read, and never during Rebuild, which reads children
  // itself.
  if (FRebuilding || browserItem->Loaded || !FBrowser.IsLoggedOn()) return;
  TBusyCursor busy;
  try {
    LoadChildren(browserItem);
  } catch (const std::exception& error) {
    busy.Restore();
    // Collapsing leaves the node unread, so the next expansion tries again.
    item->setExpanded(false);
    ReportFailure(FBrowser.ReadingText(&browserItem->Node), ExceptionMessage(error));
  }
}

bool TDatabaseTree::Rebuild(const QSet<QString>& expanded, const QList<TBrowserNode>& wanted) {
  TBusyCursor busy;
  // The top nodes live in a hidden root until everything below them has been read.
  auto root = std::make_unique<TBrowserItem>(TBrowserNode());
  // readingTop and reading name what was being read when an exception escapes, for the failure
  // message.
  bool readingTop = true;
  TBrowserNode reading;
  QString skipped;  // the first table or view whose columns could not be read, and why
  try {
    root->Node.Kind = bnColumn;  // a root that is no node of the tree
    for (const TBrowserNode& node : FBrowser.TopNodes()) {
      auto* item = new TBrowserItem(node);
      root->addChild(item);
    }
    readingTop = false;
    // Reads the open nodes depth first, so a node's children exist before theirs are read.
    std::function<void(TBrowserItem*)> load = [&](TBrowserItem* item) {
      // Nodes not recorded as open stay unread until the user expands them.
      if (!item->Node.CanExpand() || !expanded.contains(item->Node.Key())) return;
      reading = item->Node;
      try {
        LoadChildren(item);
      } catch (const std::exception& error) {
        // One table or view that cannot be read (a SQLite view over a dropped table) stays
        // closed, so it does not keep the rest of the tree from being refreshed; a lost
        // connection stops the refresh.
        if (!item->Node.IsRelation() || !FBrowser.ConnectionAlive()) throw;
        if (skipped.isEmpty()) skipped = FBrowser.FailureMessage(FBrowser.ReadingText(&item->Node), ExceptionMessage(error));
        return;
      }
      for (int i = 0; i < item->childCount(); ++i) load(static_cast<TBrowserItem*>(item->child(i)));
    };
    for (int i = 0; i < root->childCount(); ++i) load(static_cast<TBrowserItem*>(root->child(i)));
  } catch (const std::exception& error) {
    busy.Restore();
    // Nothing was cleared yet, so the old tree stays shown; the unique_ptr frees the detached
    // items.
    ReportFailure(FBrowser.ReadingText(readingTop ? nullptr : &reading), ExceptionMessage(error));
    return false;
  }

  // Guards itemExpanded and currentItemChanged while the items are replaced and reopened.
  FRebuilding = true;
  clear();
  // The items are taken out before the root is destroyed at return.
  const QList<QTreeWidgetItem*> tops = root->takeChildren();
  for (QTreeWidgetItem* top : tops) {
    auto* item = static_cast<TBrowserItem*>(top);
    // Top items get their text and icon here; LoadChildren set them for the items below.
    item->setText(tcName, item->Node.Name);
    item->setToolTip(tcName, ToolTipOf(item->Node, FBrowser));
    item->setIcon(tcName, style()->standardIcon(IconOf(item->Node)));
    // Unread top nodes still show an arrow so the user can open them.
    if (!item->Loaded) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  }
  addTopLevelItems(tops);
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if (static_cast<TBrowserItem*>(*it)->Loaded && expanded.contains(NodeOf(*it)->Key())) (*it)->setExpanded(true);
  // The first wanted node still present becomes current, e.g. the old current item, else its
  // parent.
  for (const TBrowserNode& node : wanted) {
    if (QTreeWidgetItem* item = FindNode(node)) {
      setCurrentItem(item);
      scrollToItem(item);
      break;
    }
  }
  FRebuilding = false;
  UpdateActions();
  // A skipped table or view is reported only after the rebuilt tree is in place.
  if (!skipped.isEmpty()) {
    busy.Restore();
    TMessageBoxes::ShowError(this, skipped);
  }
  return true;
}

QTreeWidgetItem* TDatabaseTree::FindNode(const TBrowserNode& node) const {
  const QString key = node.Key();
  // A linear search over every item by key; the const_cast exists because the iterator takes a
  // non-const tree.
  for (QTreeWidgetItemIterator it(const_cast<TDatabaseTree*>(this)); *it; ++it)
    if (NodeOf(*it)->Key() == key) return *it;
  return nullptr;
}

// Walks the path from the top, expanding each ancestor so NodeExpanded reads it; returns null when
// a step is not found or its read failed.
QTreeWidgetItem* TDatabaseTree::RevealNode(const TBrowserNode& node) {
  QTreeWidgetItem* item = nullptr;
  const QList<TBrowserNode> path = FBrowser.PathTo(node);
  for (qsizetype step = 0; step < path.size(); ++step) {
    const QString key = path.at(step).Key();
    QTreeWidgetItem* found = nullptr;
    const int count = item ? item->childCount() : topLevelItemCount();
    for (int i = 0; i < count && !found; ++i) {
      QTreeWidgetItem* child = item ? item->child(i) : topLevelItem(i);
      if (NodeOf(child)->Key() == key) found = child;
    }
    if (!found) return nullptr;
    item = found;
    if (step + 1 < path.size()) {
      item->setExpanded(true);  // reads the children when they were not read yet
      // A failed read leaves the item unread and collapsed, which ends the walk.
      if (!static_cast<TBrowserItem*>(item)->Loaded) return nullptr;
    }
  }
  setCurrentItem(item);
  scrollToItem(item);
  return item;
}

void TDatabaseTree::ReportFailure(const QString& doing, const QString& error) {
  TMessageBoxes::ShowError(this, FBrowser.FailureMessage(doing, error));
}

void TDatabaseTree::contextMenuEvent(QContextMenuEvent* event) {
  // No menu is shown until a factory is set.
  if (!FBrowser.Factory()) return;
  // The menu acts on the node under the mouse; from the keyboard on the current one.
  if (event->reason() == QContextMenuEvent::Mouse)
    if (QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()))) setCurrentItem(item);
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("mnuDatabaseTree"));
  menu.addActions({FViewStructure, FViewFirstRows, FRowCount, FOpenSqlWindow});
  menu.addSeparator();
  menu.addActions({FCreateTable, FDropTable});
  menu.addSeparator();
  menu.addAction(FRefresh);
  // The actions' enabled states already match the current item, since setCurrentItem runs
  // UpdateActions through currentItemChanged.
  menu.exec(event->globalPos());
}

void TDatabaseTree::keyPressEvent(QKeyEvent* event) {
  // The actions' shortcuts, for when the key reaches the tree itself.
  if (event->matches(QKeySequence::Refresh)) {
    // A key whose action is disabled is swallowed instead of reaching QTreeWidget.
    if (FRefresh->isEnabled()) Refresh();
    return;
  }
  if (event->matches(QKeySequence::Delete)) {
    if (FDropTable->isEnabled()) DropTable();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void TDatabaseTree::ViewStructure() {
  const TBrowserNode* relation = CurrentRelation();
  if (!relation) return;
  const bool isView = relation->Kind == bnView;
  TTableStructure structure;
  {
    // The busy cursor lives only for the read, so the structure window opens with the normal
    // cursor.
    TBusyCursor busy;
    try {
      structure = FBrowser.Structure(relation->Schema, relation->Name, isView);
    } catch (const std::exception& error) {
      busy.Restore();
      ReportFailure(QStringLiteral("Could not read the structure of ") +
                        FBrowser.RelationText(relation->Schema, relation->Name, isView),
                    ExceptionMessage(error));
      return;
    }
  }
  OpenStructureWindow(structure);
}

void TDatabaseTree::OpenStructureWindow(const TTableStructure& structure) {
  auto* form = new TTableStructureForm(structure);
  // The form deletes itself when closed, whichever way it is shown.
  form->setAttribute(Qt::WA_DeleteOnClose);
  if (FChildArea) {
    QMdiSubWindow* window = FChildArea->addSubWindow(form);
    window->setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    window->show();
    FitIntoArea(window);
    FChildArea->setActiveSubWindow(window);
  } else {
    // Without an MDI area the form becomes a top-level window owned by the tree's window.
    form->setParent(window(), Qt::Window);
    form->show();
  }
}

void TDatabaseTree::ViewFirstRows() {
  if (const TBrowserNode* relation = CurrentRelation())
    Q_EMIT SqlWindowRequested(FBrowser.FirstRowsSql(relation->Schema, relation->Name), true);
}

void TDatabaseTree::OpenSqlWindow() {
  if (const TBrowserNode* relation = CurrentRelation())
    Q_EMIT SqlWindowRequested(FBrowser.SelectSql(relation->Schema, relation->Name), false);
}

void TDatabaseTree::ShowRowCount() {
  const TBrowserNode* relation = CurrentRelation();
  if (!relation) return;
  const QString what = FBrowser.RelationText(relation->Schema, relation->Name, relation->Kind == bnView);
  qint64 count = 0;
  {
    TBusyCursor busy;
    try {
      count = FBrowser.RowCount(relation->Schema, relation->Name);
    } catch (const std::exception& error) {
      busy.Restore();
      ReportFailure(QStringLiteral("Could not count the rows of ") + what, ExceptionMessage(error));
      return;
    }
  }
  // QLocale groups the digits and a count of one takes the singular, e.g. 1234 shows as "1,234
  // rows." in an English locale.
  TMessageBoxes::Show(this, Capitalized(what) + QStringLiteral(" has ") + QLocale().toString(count) +
                                (count == 1 ? QStringLiteral(" row.") : QStringLiteral(" rows.")));
}

void TDatabaseTree::CreateTable() {
  if (!FBrowser.IsLoggedOn()) return;
  // The new table goes to the current node's schema, or to the default schema when no node with a
  // schema is current.
  const TBrowserNode* node = NodeOf(currentItem());
  std::unique_ptr<TDestTableCreator> creator;
  {
    TBusyCursor busy;
    try {
      const QString schema =
          node && !node->Schema.isEmpty() ? node->Schema : FBrowser.DefaultSchema();
      creator = FBrowser.NewTableCreator(schema);
    } catch (const std::exception& error) {
      busy.Restore();
      ReportFailure(QStringLiteral("Could not prepare a new table"), ExceptionMessage(error));
      return;
    }
  }
  // The form is a child of the tree and is destroyed when this method returns.
  const std::unique_ptr<TCreateTableForm> form = std::make_unique<TCreateTableForm>(creator->Dialog(), this);
  creator->SetView(form.get());
  bool created = false;
  try {
    created = creator->Command().ShowForFieldTypes();
  } catch (const std::exception& error) {
    ReportFailure(QStringLiteral("Could not prepare a new table"), ExceptionMessage(error));
    return;
  }
  // A false result ends here without a refresh.
  if (!created) return;
  // The names come from the creator, because Refresh rebuilds every item and node would no longer
  // point to a live item.
  const QString schema = creator->Dialog().SchemaName();
  const QString table = creator->GetTableName();
  Refresh();
  // Opens the path to the new table, reading folders that were not open, and selects it.
  RevealNode(FBrowser.RelationNode(schema, table, false));
  Q_EMIT TableCreated(schema, table);
}

void TDatabaseTree::DropTable() {
  const TBrowserNode* relation = CurrentRelation();
  if (!relation || relation->Kind != bnTable) return;
  // Copied so nothing after this depends on the item, which Refresh deletes.
  const QString schema = relation->Schema;
  const QString name = relation->Name;
  const QString what = FBrowser.RelationText(schema, name, false);
  if (!TMessageBoxes::AskYesNo(this,
                               QStringLiteral("Drop ") + what +
                                   QStringLiteral("?\n\nThe table and all its rows are removed from the database; "
                                                  "this cannot be undone."),
                               false))
    return;
  {
    TBusyCursor busy;
    try {
      FBrowser.DropTable(schema, name);
    } catch (const std::exception& error) {
      busy.Restore();
      ReportFailure(QStringLiteral("Could not drop ") + what, ExceptionMessage(error));
      return;
    }
  }
  // The dropped table's item is gone after the rebuild, so the selection falls to its nearest
  // remaining ancestor.
  Refresh();
}
