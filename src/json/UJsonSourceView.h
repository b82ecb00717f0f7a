#pragma once
// The logic of the JSON source step: the user chooses a file, sees it as a tree of its structure
// or as text, picks the node that holds the records (the data item) and the sub-level, and sees
// the first rows as they will be imported. TJsonSourceView holds the rules; the step's widgets
// implement TJsonSourceControls and pass the user's actions on to the view's On... calls (tests
// implement the controls in memory).
//
//   TJsonSourceView view(controls);       // controls borrowed; the view connects itself to them
//   view.SetFileName("/d/orders.json");    // loads the file, builds the tree, selects a start node
//   view.SetDataItem("{}|data|orders");    // restores a saved data item
//   view.SetSubLevel(2);
//   view.SelectedPath();                   // "{}|data|orders"
//
// Failures: the calls a controller makes (SetFileName, SetDataItem, SetSubLevel, ShowRows) throw
// what the JSON reader throws (a file that does not parse, say), for the wizard to report. The
// user's actions (On...) never throw: their failures are shown as one message and the step stays
// usable. Checks show their own messages (the texts of TJsonSourceTexts) and answer false.
//
// Everything here runs on the main thread.

#include <QString>
#include <QStringList>
#include <memory>

#include "model/UDataConvertController.h"

class TJsonReader;
class TJsonSourceView;

// A node of the structure tree, as the controls hand it out; only the controls look inside.
struct TSourceTreeNodeTag;
using TSourceTreeNode = TSourceTreeNodeTag*;

// The messages and captions of the step, exact.
struct TJsonSourceTexts {
  static inline const QString DataFileLabel = QStringLiteral("Open a JSON file");
  static inline const QString FileFilter = QStringLiteral(
      "JSON files (*.json)|*.json|JSON Lines files (*.jsonl)|*.jsonl|Data files (*.dat)|*.dat|All files (*.*)|*.*");
  static inline const QString ShowAsStruct = QStringLiteral("Struct");
  static inline const QString ShowAsFile = QStringLiteral("File");
  static inline const QStringList SublevelItems = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                   QStringLiteral("4"), QStringLiteral("5")};
  static inline const QString SublevelLabel = QStringLiteral("To Sublevel");
  static inline const QString ValueNodeLabel = QStringLiteral("Value Node:");
  static inline const QString RowsLabel = QStringLiteral("Records:");
  static inline const QString RowsSuffix = QStringLiteral(" Rows");
  static inline const QString MoreNodes = QStringLiteral("...");
  static inline const QString ArrayRoot = QStringLiteral("[]");
  static inline const QString ObjectRoot = QStringLiteral("{}");

  static QString FileNotExists(const QString& name) { return QStringLiteral("Json File: \"%1\" not exists.").arg(name); }
  static QString CannotSetSubLevel(const QString& n) { return QStringLiteral("Can not set SubLevel to \"%1\".").arg(n); }
  static QString NodeNotExists(const QString& name) { return QStringLiteral("Node: \"%1\" not exists.").arg(name); }
  static QString ChildCountIs(const QString& name, int count, int index) {
    return QStringLiteral("Node \"%1\" child count is %2, index is %3").arg(name).arg(count).arg(index);
  }
  static inline const QString SelectDataFile = QStringLiteral("Please select data file.");
};

// What the step's widgets offer the logic. Grid cells are (column, row), both from 0; row 0 is the
// header and column 0 the row numbers.
class TJsonSourceControls {
 public:
  virtual ~TJsonSourceControls();

  // The view to hand the user's actions to (the view sets itself; null when it goes).
  virtual void Connect(TJsonSourceView* view) = 0;

  // "edtDataFile".
  virtual QString DataFileName() const = 0;
  virtual void SetDataFileName(const QString& name) = 0;
  virtual bool DataFileEnabled() const = 0;
  virtual void SetDataFileEnabled(bool enabled) = 0;
  virtual void FocusDataFile() = 0;

  // "cbbShowAs": the tree ("Struct") or the text view ("File") in front.
  virtual QString ShowAs() const = 0;
  virtual void ShowTree(bool tree) = 0;
  // "edtFileContent".
  virtual void SetFileContent(const QString& text) = 0;

  // "tvNodes". Changes made through these calls report no actions back to the view.
  virtual void ClearTree() = 0;
  // A new last child of parent (the root when parent is null) that shows an expand button or not.
  virtual TSourceTreeNode AddNode(TSourceTreeNode parent, const QString& text, bool expandable) = 0;
  virtual TSourceTreeNode RootNode() const = 0;
  virtual TSourceTreeNode ParentNode(TSourceTreeNode node) const = 0;
  virtual QString NodeText(TSourceTreeNode node) const = 0;
  virtual int ChildCount(TSourceTreeNode node) const = 0;
  virtual TSourceTreeNode ChildNode(TSourceTreeNode node, int index) const = 0;
  // The node's position among its siblings, from 0.
  virtual int NodeIndex(TSourceTreeNode node) const = 0;
  virtual void SetExpandable(TSourceTreeNode node, bool expandable) = 0;
  // Opens the node on screen (its children shown).
  virtual void ShowExpanded(TSourceTreeNode node) = 0;
  virtual TSourceTreeNode SelectedNode() const = 0;
  virtual void SelectNode(TSourceTreeNode node) = 0;
  virtual void ScrollTreeToTop() = 0;

  // "cbbSublevel".
  virtual QStringList SublevelItems() const = 0;
  virtual QString SublevelText() const = 0;
  virtual void SelectSublevel(const QString& item) = 0;

  // "lblValueNode", "lblRows".
  virtual void SetValueNode(const QString& text) = 0;
  virtual void SetRowsText(const QString& text) = 0;

  // "grdSheet".
  virtual void SetGridSize(int columnCount, int rowCount) = 0;
  virtual void SetCell(int column, int row, const QString& text) = 0;
  virtual int ColumnWidth(int column) const = 0;
  virtual void SetColumnWidth(int column, int width) = 0;
  // The grid font's size, the unit of a character's width in the column widths.
  virtual int GridFontSize() const = 0;

  // A message box; returns when the user closed it.
  virtual void ShowMessage(const QString& text) = 0;
  // The busy cursor; nests.
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;
};

class TJsonSourceView : public TDataConvertView {
 public:
  // The preview shows at most this many rows; a column widens with its values up to this width.
  static constexpr int PreviewRows = 10;
  static constexpr int MaxAutoColumnWidth = 200;
  // Members of a node listed one by one before the rest are summed up as "...".
  static constexpr int ListedChildren = 10;

  explicit TJsonSourceView(TJsonSourceControls& controls);
  ~TJsonSourceView() override;

  TJsonSourceControls& Controls() const { return FControls; }
  const QString& SelectedPath() const { return FSelectedPath; }
  QString FileName() const { return FControls.DataFileName().trimmed(); }

  // When the file exists: its head into the text view, the tree rebuilt and a start node
  // selected (a change is reported). Otherwise the message "Json File: "<name>" not exists.";
  // an empty name only empties the step.
  void LoadFile();
  void SetFileName(const QString& path);
  // SelectedPath := path; the tree opened along it; the preview of its rows.
  void SetDataItem(const QString& path);
  // "Can not set SubLevel to "<n>"." for a level the list lacks; then the preview.
  void SetSubLevel(int n);
  int GetSubLevel() const;
  // While the file box is enabled: "Please select data file." (and the box focused) for no name,
  // "Json File: "<name>" not exists." for a missing file.
  bool Validate() override;

  void BuildRoot();
  QString NodePath(TSourceTreeNode node) const;
  void ExpandNode(TSourceTreeNode node);
  void AutoSelect();
  // Opens the reader at SelectedPath and the sub-level: "lblValueNode", "lblRows" and the grid.
  void ShowRows();
  // Opens the tree along SelectedPath; false after showing why a node is not there.
  bool ExpandPath();

  // The user's actions, handed on by the controls.
  void OnFileNameChanged();
  void OnSublevelChanged();
  void OnShowAsChanged();
  void OnNodeExpanding(TSourceTreeNode node);
  void OnNodeSelected(TSourceTreeNode node);

 private:
  class TQuiet;
  class TBusy;

  void OpenReader(const QString& dataItem, int sublevel);
  void FillGrid();
  void ClearPreview();
  void SelectStartNode();
  // Runs a user's action; a failure is shown as a message, never thrown.
  template <class F>
  void Guarded(F&& action);
  bool Quiet() const { return FQuiet > 0; }

  TJsonSourceControls& FControls;
  std::unique_ptr<TJsonReader> FReader;
  QString FSelectedPath;
  int FQuiet = 0;  // the view is changing the controls itself: their reports are no user action
};
