#pragma once
// The database browser: a tree of the destination database for the left of the main window. The
// schemas (for kinds with schemas), each with a "Tables" and a "Views" folder, and the columns of
// every table and view, read from the catalogue when a node is first opened. The tree fills when
// a logged-on factory is set and clears when it is taken away; "Refresh" (F5) reads everything
// that is open again and keeps the open and current nodes where they still exist.
//
// Commands on a table or view (a column's act on its table), from the context menu: "View
// Structure" (a child window), "View First Rows" and "Open SQL Window" (requests to the SQL
// window), "Row Count", "Create Table..." (the "Create Table" dialog for a new table), "Drop
// Table..." (after a confirmation that names the table). A failing catalogue query or statement,
// a lost connection included, shows one message and leaves the tree as it was. The logic lives in
// TDatabaseBrowser (destination/).

#include <QTreeWidget>

#include "destination/UDatabaseBrowser.h"

class QAction;
class QMdiArea;
class TDBObjectFactory;
class TBrowserItem;

class TDatabaseTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TDatabaseTree(QWidget* parent = nullptr);
  ~TDatabaseTree() override;

  // Borrowed. A factory whose connection is open fills the tree (its default schema and the
  // "Tables" folder open); null, or a closed connection, clears it.
  void SetFactory(TDBObjectFactory* factory);
  // Reads the open nodes again; the open and current nodes stay where they still exist (the
  // current one falls back to its nearest remaining ancestor).
  void Refresh();
  // Where the structure windows open; without one they open as windows of their own.
  void SetChildArea(QMdiArea* area);

  // The commands, as the context menu runs them, on the current node.
  void ViewStructure();
  void ViewFirstRows();
  void ShowRowCount();
  void OpenSqlWindow();
  void CreateTable();
  void DropTable();

  // The node's item, made current, its ancestors read and opened on the way; null when the node
  // is not there or a read failed (which shows its message).
  QTreeWidgetItem* RevealNode(const TBrowserNode& node);
  // The item's node; null for none.
  static const TBrowserNode* NodeOf(const QTreeWidgetItem* item);
  // The item of the node, when the tree holds it.
  QTreeWidgetItem* FindNode(const TBrowserNode& node) const;
  const TDatabaseBrowser& Browser() const { return FBrowser; }

 Q_SIGNALS:
  // A SQL window with the statement, run at once when runNow is set.
  void SqlWindowRequested(const QString& sql, bool runNow);
  // A table was created through "Create Table...".
  void TableCreated(const QString& schema, const QString& table);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QAction* MakeAction(const QString& name, const QString& text, void (TDatabaseTree::*command)());
  // The table or view the current node stands for: itself, or a column's table.
  const TBrowserNode* CurrentRelation() const;
  void UpdateActions();
  void NodeExpanded(QTreeWidgetItem* item);
  // Reads the item's children into it. Throws what the catalogue throws.
  void LoadChildren(TBrowserItem* item);
  // Reads the top nodes and, below them, every node whose key is in expanded, then puts them in
  // place of the tree's, opens those nodes and makes current the first of wanted that is there.
  // On a failure the tree stays as it was, the message shows and the result is false.
  bool Rebuild(const QSet<QString>& expanded, const QList<TBrowserNode>& wanted);
  // One message for the failure: what was being done and the error, or that the connection was
  // lost.
  void ReportFailure(const QString& doing, const QString& error);
  void OpenStructureWindow(const TTableStructure& structure);

  TDatabaseBrowser FBrowser;
  QMdiArea* FChildArea = nullptr;  // not owned
  bool FRebuilding = false;        // nodes are being opened by Rebuild: nothing to read

  QAction* FViewStructure;
  QAction* FViewFirstRows;
  QAction* FRowCount;
  QAction* FOpenSqlWindow;
  QAction* FCreateTable;
  QAction* FDropTable;
  QAction* FRefresh;
};
