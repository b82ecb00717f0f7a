/*
 * Drives the JSON source step's screen: a tree of the file's structure, the head of the file's
 * text, and a grid previewing the rows under the selected node. Loading a file fills the text,
 * builds the tree's root, expands it, picks a start node, and then fills the grid from that node's
 * path. Each tree level and each preview reopens one TJsonReader with a path and a sub-level and
 * closes it again, so no parse is held between user actions. Changes the view makes itself are
 * wrapped in TQuiet so that the event handlers ignore them. Errors in the handlers are shown as
 * messages instead of propagating.
 */
#include "json/UJsonSourceView.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "json/UJsonFormatDetector.h"
#include "json/UJsonReader.h"
#include "platform/UException.h"
#include "platform/UStringUtils.h"
#include "reading/UBlockTextReader.h"

namespace {

bool IsMarker(const QString& text) { return text == u"{}" || text == u"[]"; }

// The first line of the file that holds anything, trimmed, without a byte order mark. Only the
// head is read: the root's kind is decided by the first character of the document.
QString FirstSignificantLine(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // A file whose first 64 KiB holds only blank lines gives the empty text; its root is then
  // decided by the format detector alone.
  const QString head = QString::fromUtf8(file.read(64 * 1024));
  for (QStringView line : QStringView(head).split(u'\n')) {
    // A leading byte order mark is removed, since it would otherwise be the line's first character
    // and hide the "[".
    const QString trimmed = line.toString().remove(QChar(0xFEFF)).trimmed();
    if (!trimmed.isEmpty()) return trimmed;
  }
  return {};
}

}  // namespace

TJsonSourceControls::~TJsonSourceControls() = default;

// The view changes the controls itself: whatever they report meanwhile is no user action.
class TJsonSourceView::TQuiet {
 public:
  // This is a counter rather than a flag, so nested quiet scopes (ExpandNode inside AutoSelect
  // inside LoadFile) keep the view quiet until the outermost scope ends.
  explicit TQuiet(TJsonSourceView& view) : FView(view) { ++FView.FQuiet; }
  ~TQuiet() { --FView.FQuiet; }
  TQuiet(const TQuiet&) = delete;
  TQuiet& operator=(const TQuiet&) = delete;

 private:
  TJsonSourceView& FView;
};

class TJsonSourceView::TBusy {
 public:
  // BeginBusy and EndBusy are paired by scope, so EndBusy also runs when the reading throws.
  explicit TBusy(TJsonSourceControls& controls) : FControls(controls) { FControls.BeginBusy(); }
  ~TBusy() { FControls.EndBusy(); }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  TJsonSourceControls& FControls;
};

TJsonSourceView::TJsonSourceView(TJsonSourceControls& controls)
    : FControls(controls), FReader(std::make_unique<TJsonReader>()) {
  // A large document's tree and preview come from its head, not from its whole parse.
  FReader->PreviewHead = true;
  // The destructor disconnects again, so the controls stop reporting to the view before it is
  // destroyed.
  FControls.Connect(this);
}

TJsonSourceView::~TJsonSourceView() { FControls.Connect(nullptr); }

void TJsonSourceView::LoadFile() {
  const QString name = FileName();
  if (name.isEmpty()) {
    TQuiet quiet(*this);
    FSelectedPath.clear();
    FControls.ClearTree();
    FControls.SetFileContent(QString());
    ClearPreview();
    return;
  }
  // A missing file only shows a message: the tree and grid of the previous file stay as they are.
  if (!QFileInfo(name).isFile()) {
    FControls.ShowMessage(TJsonSourceTexts::FileNotExists(name));
    return;
  }
  TBusy busy(FControls);
  {
    TQuiet quiet(*this);
    FSelectedPath.clear();
    ClearPreview();
    FControls.SetFileContent(FileHeadPreview(name, TFileLineCountCache::GetLineCount(name)));
    BuildRoot();
    AutoSelect();
  }
  // The selections AutoSelect made were quiet, so no handler showed their rows. SelectStartNode
  // does so once, for the node finally selected, outside the quiet scope.
  SelectStartNode();
}

void TJsonSourceView::SetFileName(const QString& path) {
  {
    TQuiet quiet(*this);
    // Setting the name quietly keeps OnFileNameChanged from loading the file a second time;
    // LoadFile below does that.
    FControls.SetDataFileName(path);
  }
  LoadFile();
}

void TJsonSourceView::SetDataItem(const QString& path) {
  FSelectedPath = path;
  {
    TQuiet quiet(*this);
    // The path's node is selected quietly, so OnNodeSelected does not replace FSelectedPath with
    // the node's own path; ShowRows reads the path exactly as given.
    ExpandPath();
  }
  ShowRows();
}

void TJsonSourceView::SetSubLevel(int n) {
  const QString item = QString::number(n);
  // A level the list does not offer keeps the previous selection and only shows a message. The
  // rows are shown either way.
  if (!FControls.SublevelItems().contains(item)) {
    FControls.ShowMessage(TJsonSourceTexts::CannotSetSubLevel(item));
  } else {
    TQuiet quiet(*this);
    FControls.SelectSublevel(item);
  }
  ShowRows();
}

int TJsonSourceView::GetSubLevel() const {
  bool ok = false;
  const int level = FControls.SublevelText().toInt(&ok);
  // A text that is no integer gives level 1, the same as the options' default.
  return ok ? level : 1;
}

bool TJsonSourceView::Validate() {
  // With the file box disabled (not a single-file source), there is nothing to check.
  if (!FControls.DataFileEnabled()) return true;
  const QString name = FileName();
  if (name.isEmpty()) {
    FControls.ShowMessage(TJsonSourceTexts::SelectDataFile);
    FControls.FocusDataFile();
    return false;
  }
  if (!QFileInfo(name).isFile()) {
    FControls.ShowMessage(TJsonSourceTexts::FileNotExists(name));
    return false;
  }
  return true;
}

void TJsonSourceView::BuildRoot() {
  TQuiet quiet(*this);
  FControls.ClearTree();
  const QString name = FileName();
  // The first test needs a non-empty file whose first significant line starts with "[". Any such
  // file, or any file the detector takes for a record layout, gets the array root; everything else
  // gets the object root.
  const bool records = (QFileInfo(name).size() > 0 && FirstSignificantLine(name).startsWith(u'[')) ||
                       TJsonFormatDetector::Instance().IsOneLineFormat(name) ||
                       TJsonFormatDetector::Instance().IsMultipleLineFormat(name);
  TSourceTreeNode root =
      FControls.AddNode(nullptr, records ? TJsonSourceTexts::ArrayRoot : TJsonSourceTexts::ObjectRoot, true);
  FControls.SelectNode(root);
}

QString TJsonSourceView::NodePath(TSourceTreeNode node) const {
  TSourceTreeNode parent = FControls.ParentNode(node);
  const QString text = FControls.NodeText(node);
  if (!parent) return text;
  // Array elements (ObjectRoot nodes) and the cut-off rest (MoreNodes) add "^" and the node's
  // index among its siblings to the parent's path. Every other node adds "|" and its text.
  if (text == TJsonSourceTexts::ObjectRoot || text == TJsonSourceTexts::MoreNodes)
    return NodePath(parent) + u'^' + QString::number(FControls.NodeIndex(node));
  return NodePath(parent) + u'|' + text;
}

void TJsonSourceView::ExpandNode(TSourceTreeNode node) {
  // A node is read only once: one that already has children is left as it is, so expanding it
  // again costs no reopening.
  if (FControls.ChildCount(node) > 0) return;
  TQuiet quiet(*this);
  OpenReader(NodePath(node), FReader->Sublevel);
  const QStringList names = FReader->ChildNames();
  // names is a copy taken before Close, so it stays usable after the reader is released.
  FReader->Close();
  for (int i = 0; i < names.size(); ++i) {
    // After ListedChildren entries, a single MoreNodes node stands for the rest. Array elements
    // are exempt from this limit and are all listed.
    if (i >= ListedChildren && names.at(i) != TJsonSourceTexts::ObjectRoot) {
      FControls.AddNode(node, TJsonSourceTexts::MoreNodes, false);
      break;
    }
    FControls.AddNode(node, names.at(i), true);
  }
  // A leaf has no children to read, so the tree stops offering to expand it.
  if (names.isEmpty()) FControls.SetExpandable(node, false);
}

void TJsonSourceView::AutoSelect() {
  TQuiet quiet(*this);
  TSourceTreeNode root = FControls.RootNode();
  if (!root) return;
  ExpandNode(root);
  FControls.ShowExpanded(root);
  const QString rootText = FControls.NodeText(root);
  // For an array root whose first child is an element node, that element is opened to show a
  // record's members. The root, meaning all the records, stays selected.
  if (rootText == TJsonSourceTexts::ArrayRoot && FControls.ChildCount(root) > 0 &&
      FControls.NodeText(FControls.ChildNode(root, 0)) == TJsonSourceTexts::ObjectRoot) {
    TSourceTreeNode first = FControls.ChildNode(root, 0);
    ExpandNode(first);
    FControls.ShowExpanded(first);
    FControls.SelectNode(root);
  } else if (rootText == TJsonSourceTexts::ObjectRoot && FControls.ChildCount(root) == 1) {
    FControls.SelectNode(FControls.ChildNode(root, 0));
  }
  FControls.ScrollTreeToTop();
}

void TJsonSourceView::ShowRows() {
  if (FileName().isEmpty() || !FControls.RootNode()) {
    ClearPreview();
    return;
  }
  TBusy busy(FControls);
  ClearPreview();
  OpenReader(FSelectedPath, GetSubLevel());
  FControls.SetValueNode(FReader->LastElement());
  FControls.SetRowsText(QString::number(FReader->RowCount()) + TJsonSourceTexts::RowsSuffix);
  FillGrid();
  FReader->Close();
}

bool TJsonSourceView::ExpandPath() {
  TQuiet quiet(*this);
  TSourceTreeNode node = FControls.RootNode();
  if (!node) return false;
  // This steps through element indexes: "orders^1^0" goes into child 1, then into that child's
  // child 0. An index out of range shows the child count and stops the walk.
  const auto goToChild = [&](const QString& name, int index) {
    ExpandNode(node);
    FControls.ShowExpanded(node);
    const int count = FControls.ChildCount(node);
    if (index < 0 || index >= count) {
      FControls.ShowMessage(TJsonSourceTexts::ChildCountIs(name, count, index));
      return false;
    }
    node = FControls.ChildNode(node, index);
    return true;
  };
  for (const QString& element : SplitString(FSelectedPath, QStringLiteral("|"))) {
    // Markers and empty elements, such as those from a leading "|", leave the node where it is.
    if (IsMarker(element) || element.isEmpty()) continue;
    const QStringList parts = element.split(u'^');
    const QString& name = parts.first();
    // In "[]^2" the name is a marker, so only the index steps are taken, starting from the current
    // node.
    if (!IsMarker(name)) {
      ExpandNode(node);
      FControls.ShowExpanded(node);
      TSourceTreeNode child = nullptr;
      for (int i = 0; i < FControls.ChildCount(node) && !child; ++i)
        if (FControls.NodeText(FControls.ChildNode(node, i)) == name) child = FControls.ChildNode(node, i);
      if (!child) {
        FControls.ShowMessage(TJsonSourceTexts::NodeNotExists(name));
        return false;
      }
      node = child;
    }
    for (qsizetype i = 1; i < parts.size(); ++i)
      if (!goToChild(name, parts.at(i).toInt())) return false;
  }
  // The final node is expanded as well, so its children show below the selection.
  ExpandNode(node);
  FControls.ShowExpanded(node);
  FControls.SelectNode(node);
  return true;
}

void TJsonSourceView::OnFileNameChanged() {
  // An empty name is ignored here rather than clearing the tree and the grid.
  if (Quiet() || FileName().isEmpty()) return;
  Guarded([this] { LoadFile(); });
}

void TJsonSourceView::OnSublevelChanged() {
  if (Quiet() || FileName().isEmpty()) return;
  Guarded([this] {
    ShowRows();
    // Changed comes after ShowRows: when the preview throws, Guarded shows the message and the
    // step is never told of the new sub-level.
    Changed();
  });
}

void TJsonSourceView::OnShowAsChanged() { FControls.ShowTree(FControls.ShowAs() == TJsonSourceTexts::ShowAsStruct); }

void TJsonSourceView::OnNodeExpanding(TSourceTreeNode node) {
  if (Quiet() || !node) return;
  Guarded([this, node] {
    ExpandNode(node);
    {
      // The node is selected quietly, then OnNodeSelected is called directly, so the rows are read
      // only once.
      TQuiet quiet(*this);
      FControls.SelectNode(node);
    }
    OnNodeSelected(node);
  });
}

void TJsonSourceView::OnNodeSelected(TSourceTreeNode node) {
  if (Quiet() || !node) return;
  Guarded([this, node] {
    // The path is built from the tree node, unlike a path given to SetDataItem.
    FSelectedPath = NodePath(node);
    ShowRows();
    Changed();
  });
}

void TJsonSourceView::OpenReader(const QString& dataItem, int sublevel) {
  // Closing first matters because a call that threw before its own Close (in ShowRows or
  // ExpandNode) may have left the reader open.
  FReader->Close();
  FReader->SetFileName(FileName());
  FReader->DataItem = dataItem;
  FReader->Sublevel = sublevel;
  FReader->Open();
}

void TJsonSourceView::FillGrid() {
  // One extra column holds the row numbers, and grid row 0 holds the column names. So the grid is
  // ColumnCount + 1 wide and min(RowCount, PreviewRows) + 1 high.
  const int columns = FReader->ColumnCount() + 1;
  const int rows = std::min(FReader->RowCount(), PreviewRows);
  const int fontSize = FControls.GridFontSize();
  FControls.SetGridSize(columns, rows + 1);
  if (FReader->HasFieldNames()) {
    for (int column = 1; column < columns; ++column) {
      const QString name = FReader->ColumnName(column - 1);
      FControls.SetCell(column, 0, name);
      // The starting width is the font size times the name's length in characters.
      FControls.SetColumnWidth(column, fontSize * static_cast<int>(name.size()));
    }
  }
  // The reader is placed on record 1 (RecordIndex counts from 1) before the first row is read.
  // Next is called only between rows, never after the last one.
  if (rows > 0) FReader->GotoIndex(1);
  for (int row = 1; row <= rows; ++row) {
    FControls.SetCell(0, row, QString::number(row));
    for (int column = 1; column < columns; ++column) {
      const QString value = FReader->ColumnValue(column - 1);
      FControls.SetCell(column, row, value);
      const int width = FControls.ColumnWidth(column);
      // A column grows to fit its longest value while its width is at most MaxAutoColumnWidth. A
      // width that has grown past that limit is set back to it at the next cell of that column.
      if (width <= MaxAutoColumnWidth) {
        const int wanted = fontSize * static_cast<int>(value.size());
        if (wanted > width) FControls.SetColumnWidth(column, wanted);
      } else {
        FControls.SetColumnWidth(column, MaxAutoColumnWidth);
      }
    }
    if (row < rows) FReader->Next();
  }
}

void TJsonSourceView::ClearPreview() {
  FControls.SetValueNode(QString());
  FControls.SetRowsText(QString());
  FControls.SetGridSize(1, 1);
}

void TJsonSourceView::SelectStartNode() {
  TSourceTreeNode node = FControls.SelectedNode();
  if (!node) return;
  FSelectedPath = NodePath(node);
  ShowRows();
  Changed();
}

template <class F>
void TJsonSourceView::Guarded(F&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    FControls.ShowMessage(ExceptionMessage(error));
  }
}
