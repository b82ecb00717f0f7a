// The JSON source step's logic over controls kept in memory: the tree it builds and opens, the
// node it selects, the preview it fills, its messages, and the controller between the step and the
// JSON source options.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonSourceController.h"
#include "json/UJsonSourceOptions.h"
#include "json/UJsonSourceView.h"
#include "platform/UException.h"
#include "reading/UBlockTextReader.h"

namespace {

// A tree node kept in memory for the fake controls: each node owns its children through
// unique_ptr, Parent is a non-owning back pointer that is null only for the root, and the whole
// tree is owned by the controls' Root.
struct TFakeNode {
  QString Text;
  bool Expandable = false;
  bool Expanded = false;
  TFakeNode* Parent = nullptr;
  std::vector<std::unique_ptr<TFakeNode>> Children;
};

// The opaque TSourceTreeNode handles given to the view are just the fake nodes' addresses, so Fake
// and Ref convert back and forth by reinterpret_cast.
TFakeNode* Fake(TSourceTreeNode node) { return reinterpret_cast<TFakeNode*>(node); }
TSourceTreeNode Ref(TFakeNode* node) { return reinterpret_cast<TSourceTreeNode>(node); }

// The step's controls in memory; a test acts as the user through the view's On... calls.
class TFakeSourceControls : public TJsonSourceControls, public TUIPackage {
 public:
  void Attach(TObject*) override {}
  // The view is kept so a test can reach it through the controls; Attach does nothing because no
  // real window exists.
  void Connect(TJsonSourceView* view) override { View = view; }

  QString DataFileName() const override { return FileName; }
  void SetDataFileName(const QString& name) override { FileName = name; }
  bool DataFileEnabled() const override { return FileEnabled; }
  void SetDataFileEnabled(bool enabled) override { FileEnabled = enabled; }
  // Counts focus requests, so a test can check that a failed Validate moved the focus to the file
  // box exactly once.
  void FocusDataFile() override { ++FileFocused; }

  QString ShowAs() const override { return ShowAsText; }
  void ShowTree(bool tree) override { TreeShown = tree; }
  void SetFileContent(const QString& text) override { FileContent = text; }

  // Resetting Root frees the whole tree, and Selected is cleared with it so it never points into
  // freed nodes.
  void ClearTree() override {
    Root.reset();
    Selected = nullptr;
  }
  // A null parent makes the new node the root and frees any previous tree; otherwise the node is
  // appended as the parent's last child, so child order is the order of the calls.
  TSourceTreeNode AddNode(TSourceTreeNode parent, const QString& text, bool expandable) override {
    auto node = std::make_unique<TFakeNode>();
    node->Text = text;
    node->Expandable = expandable;
    node->Parent = Fake(parent);
    // The raw pointer is taken before the move, because the unique_ptr is null once moved into the
    // tree.
    TFakeNode* added = node.get();
    if (parent)
      Fake(parent)->Children.push_back(std::move(node));
    else
      Root = std::move(node);
    return Ref(added);
  }
  TSourceTreeNode RootNode() const override { return Ref(Root.get()); }
  TSourceTreeNode ParentNode(TSourceTreeNode node) const override { return Ref(Fake(node)->Parent); }
  QString NodeText(TSourceTreeNode node) const override { return Fake(node)->Text; }
  int ChildCount(TSourceTreeNode node) const override { return static_cast<int>(Fake(node)->Children.size()); }
  TSourceTreeNode ChildNode(TSourceTreeNode node, int index) const override {
    // Children.at throws std::out_of_range, so an index past the children fails loudly instead of
    // reading freed memory.
    return Ref(Fake(node)->Children.at(index).get());
  }
  // Finds the node among its parent's children by a linear search; the root, which has no parent,
  // and a node not found both give 0.
  int NodeIndex(TSourceTreeNode node) const override {
    const TFakeNode* parent = Fake(node)->Parent;
    for (size_t i = 0; parent && i < parent->Children.size(); ++i)
      if (parent->Children[i].get() == Fake(node)) return static_cast<int>(i);
    return 0;
  }
  void SetExpandable(TSourceTreeNode node, bool expandable) override { Fake(node)->Expandable = expandable; }
  // Only ever marks a node as opened and never closes it, so tests can check afterwards which
  // nodes along a path were opened.
  void ShowExpanded(TSourceTreeNode node) override { Fake(node)->Expanded = true; }
  TSourceTreeNode SelectedNode() const override { return Ref(Selected); }
  void SelectNode(TSourceTreeNode node) override { Selected = Fake(node); }
  void ScrollTreeToTop() override {}

  QStringList SublevelItems() const override { return TJsonSourceTexts::SublevelItems; }
  QString SublevelText() const override { return Sublevel; }
  // Stores any text without checking it against SublevelItems; refusing values outside the list is
  // left to the view.
  void SelectSublevel(const QString& item) override { Sublevel = item; }

  void SetValueNode(const QString& text) override { ValueNode = text; }
  void SetRowsText(const QString& text) override { Rows = text; }

  // A new grid drops all earlier cells and starts every column at 64 pixels, so nothing from the
  // previous preview remains.
  void SetGridSize(int columnCount, int rowCount) override {
    Columns = columnCount;
    RowCount = rowCount;
    Cells.clear();
    Widths.assign(columnCount, 64);
  }
  // Cells are keyed by (column, row); row 0 holds the column names, which Header reads from column
  // 1 on.
  void SetCell(int column, int row, const QString& text) override { Cells[{column, row}] = text; }
  int ColumnWidth(int column) const override { return Widths.at(column); }
  void SetColumnWidth(int column, int width) override { Widths.at(column) = width; }
  // A fixed font size of 9; the width test relies on it, working out to 9 pixels per character (2
  // characters 18, 10 characters 90, 30 characters 270).
  int GridFontSize() const override { return 9; }

  void ShowMessage(const QString& text) override { Messages.append(text); }
  // Busy counts open BeginBusy calls and MaxBusy records the deepest nesting, so tests can check
  // that loading was marked busy (MaxBusy at least 1) and that every BeginBusy was matched (Busy
  // back to 0).
  void BeginBusy() override { MaxBusy = std::max(MaxBusy, ++Busy); }
  void EndBusy() override { --Busy; }

  // The children's texts of a node, joined by ",".
  QString ChildTexts(TFakeNode* node) const {
    QStringList texts;
    for (const auto& child : node->Children) texts.append(child->Text);
    return texts.join(u',');
  }
  // The first child with exactly this text, or nullptr when there is none.
  TFakeNode* Child(TFakeNode* node, const QString& text) const {
    for (const auto& child : node->Children)
      if (child->Text == text) return child.get();
    return nullptr;
  }
  // A cell never set reads as an empty string.
  QString Cell(int column, int row) const {
    const auto found = Cells.find({column, row});
    return found == Cells.end() ? QString() : found->second;
  }
  // The names in row 0 from column 1 up to the last column; column 0 is not included.
  QStringList Header() const {
    QStringList names;
    for (int column = 1; column < Columns; ++column) names.append(Cell(column, 0));
    return names;
  }

  TJsonSourceView* View = nullptr;
  QString FileName;
  bool FileEnabled = true;
  int FileFocused = 0;
  QString ShowAsText = TJsonSourceTexts::ShowAsStruct;
  bool TreeShown = true;
  QString FileContent;
  std::unique_ptr<TFakeNode> Root;
  TFakeNode* Selected = nullptr;
  // Starts at "1", the level GetSubLevel still reports after a refused value.
  QString Sublevel = QStringLiteral("1");
  QString ValueNode;
  QString Rows;
  int Columns = 0;
  int RowCount = 0;
  std::map<std::pair<int, int>, QString> Cells;
  std::vector<int> Widths;
  QStringList Messages;
  int Busy = 0;
  int MaxBusy = 0;
};

// Every test gets its own folder and a view over the fake controls; OnChange only counts how often
// the view reports a change.
class JsonSourceViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = MakeTestFolder("json-source-view");
    View = std::make_unique<TJsonSourceView>(Controls);
    View->OnChange = [this] { ++Changes; };
  }
  // The view is dropped first, then the node and line-count caches, which are cleared through
  // static calls and so outlive a single test.
  void TearDown() override {
    View.reset();
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
  }
  QString Write(const QString& name, const QByteArray& content) { return WriteFileIn(Folder, name, content); }

  QString Folder;
  // Declared before View, so View, which refers to these controls, is destroyed before them.
  TFakeSourceControls Controls;
  std::unique_ptr<TJsonSourceView> View;
  int Changes = 0;
};

// Three JSON Lines records whose orders arrays hold 2, 1 and 0 elements; the path tests rely on
// record 0 having exactly two orders.
const QByteArray OrderLines =
    "{\"id\":1,\"customer\":{\"name\":\"Ann\",\"city\":\"Oslo\"},\"orders\":[{\"sku\":\"A\",\"qty\":2},{\"sku\":\"B\",\"qty\":1}]}\n"
    "{\"id\":2,\"customer\":{\"name\":\"Bo\",\"city\":\"Rome\"},\"orders\":[{\"sku\":\"C\",\"qty\":5}]}\n"
    "{\"id\":3,\"customer\":{\"name\":\"Cy\",\"city\":\"Lima\"},\"orders\":[]}\n";

TEST_F(JsonSourceViewTest, AJsonLinesFileSelectsItsRecords) {
  View->SetFileName(Write("orders.jsonl", OrderLines));
  ASSERT_TRUE(Controls.Root);
  // For JSON Lines the root is an array "[]" with a single "{}" child standing for the records,
  // though the file has three.
  EXPECT_EQ(Controls.Root->Text, "[]");
  EXPECT_EQ(Controls.ChildTexts(Controls.Root.get()), "{}");
  // The record node is opened too, so its members show at once.
  EXPECT_EQ(Controls.ChildTexts(Controls.Root->Children[0].get()), "id,customer,orders");
  EXPECT_EQ(Controls.Selected, Controls.Root.get());
  EXPECT_EQ(View->SelectedPath(), "[]");
  EXPECT_EQ(Controls.Rows, "3 Rows");
  EXPECT_EQ(Controls.Header(), (QStringList{"id", "customer", "orders"}));
  EXPECT_EQ(Controls.Cell(0, 1), "1");
  // Column 1 is id, so row 3, the third record, reads "3".
  EXPECT_EQ(Controls.Cell(1, 3), "3");
  // At sublevel 1 a nested object is not split into columns; its JSON text is shown as it stands.
  EXPECT_EQ(Controls.Cell(2, 2), R"({"name":"Bo","city":"Rome"})");
  EXPECT_TRUE(Controls.FileContent.startsWith("{\"id\":1"));
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Controls.Busy, 0);
  EXPECT_GE(Controls.MaxBusy, 1);
  EXPECT_TRUE(Controls.Messages.isEmpty());

  // One level more opens the customer object (and the order elements) into columns.
  Controls.Sublevel = "2";
  View->OnSublevelChanged();
  // At sublevel 2 the customer object splits into "customer.name" and "customer.city"; only the
  // first three names are checked, since the order elements also become columns.
  EXPECT_EQ(Controls.Header().mid(0, 3), (QStringList{"id", "customer.name", "customer.city"}));
  EXPECT_EQ(Changes, 2);
}

TEST_F(JsonSourceViewTest, AnObjectWithOneMemberSelectsThatMember) {
  // The root object has just one member, so the view selects it and its path joins the member name
  // with "|": "{}|data".
  View->SetFileName(Write("data.json", R"({"data":[{"a":1},{"a":2}]})"));
  EXPECT_EQ(Controls.Root->Text, "{}");
  EXPECT_EQ(Controls.ChildTexts(Controls.Root.get()), "data");
  EXPECT_EQ(Controls.Selected, Controls.Root->Children[0].get());
  EXPECT_EQ(View->SelectedPath(), "{}|data");
  EXPECT_EQ(Controls.ValueNode, "data");
  EXPECT_EQ(Controls.Rows, "2 Rows");
  EXPECT_EQ(Controls.Header(), QStringList{"a"});
  EXPECT_EQ(Controls.Cell(1, 2), "2");
}

TEST_F(JsonSourceViewTest, MembersBeyondTheTenthAreSummedUp) {
  QByteArray object = "{";
  // Builds {"m1":1,...,"m15":15}: 15 members, five more than the tree lists.
  for (int i = 1; i <= 15; ++i) object += (i > 1 ? "," : "") + QByteArray("\"m") + QByteArray::number(i) + "\":" + QByteArray::number(i);
  View->SetFileName(Write("wide.json", object + "}"));
  TFakeNode* root = Controls.Root.get();
  // Ten members plus one "..." node standing for the other five.
  ASSERT_EQ(root->Children.size(), 11u);
  EXPECT_EQ(root->Children[9]->Text, "m10");
  EXPECT_EQ(root->Children[10]->Text, "...");
  EXPECT_FALSE(root->Children[10]->Expandable);
  EXPECT_TRUE(root->Children[0]->Expandable);
  // Several members: the root itself stays selected.
  EXPECT_EQ(Controls.Selected, root);
  // The "..." node has no name of its own, so its path gives its position: "^" followed by index
  // 10.
  EXPECT_EQ(View->NodePath(Ref(root->Children[10].get())), "{}^10");

  // A scalar member has no children: opening it takes its expand button away.
  View->OnNodeExpanding(Ref(root->Children[0].get()));
  EXPECT_FALSE(root->Children[0]->Expandable);
  EXPECT_EQ(View->SelectedPath(), "{}|m1");
  EXPECT_EQ(Controls.Rows, "1 Rows");
}

TEST_F(JsonSourceViewTest, ArrayElementsAreAllListed) {
  QByteArray array = "[";
  // Twelve elements {"n":0} to {"n":11}; unlike object members, every one is listed.
  for (int i = 0; i < 12; ++i) array += (i ? "," : "") + QByteArray("{\"n\":") + QByteArray::number(i) + "}";
  View->SetFileName(Write("array.json", array + "]"));
  EXPECT_EQ(Controls.Root->Text, "[]");
  EXPECT_EQ(Controls.Root->Children.size(), 12u);
  EXPECT_EQ(Controls.Rows, "12 Rows");
  // The preview stops at ten rows.
  EXPECT_EQ(Controls.RowCount, 11);
  EXPECT_EQ(Controls.Cell(1, 10), "9");
}

TEST_F(JsonSourceViewTest, NodePathsNameMembersAndNumberElements) {
  View->SetFileName(Write("orders.jsonl", OrderLines));
  TFakeNode* record = Controls.Root->Children[0].get();
  TFakeNode* orders = Controls.Child(record, "orders");
  ASSERT_TRUE(orders);
  View->OnNodeExpanding(Ref(orders));
  EXPECT_EQ(Controls.ChildTexts(orders), "{},{}");
  EXPECT_EQ(View->NodePath(Ref(Controls.Root.get())), "[]");
  // An element is addressed by "^" and its index, a member by "|" and its name, appended to the
  // parent's path.
  EXPECT_EQ(View->NodePath(Ref(record)), "[]^0");
  EXPECT_EQ(View->NodePath(Ref(orders)), "[]^0|orders");
  EXPECT_EQ(View->NodePath(Ref(orders->Children[1].get())), "[]^0|orders^1");

  // Selecting a node by the user previews it and reports the change.
  const int before = Changes;
  // The fake selection is moved first, as a real tree would have done before notifying the view.
  Controls.Selected = orders->Children[1].get();
  View->OnNodeSelected(Ref(orders->Children[1].get()));
  EXPECT_EQ(View->SelectedPath(), "[]^0|orders^1");
  EXPECT_EQ(Controls.Header(), (QStringList{"sku", "qty"}));
  EXPECT_EQ(Controls.Cell(1, 1), "B");
  EXPECT_EQ(Changes, before + 1);
}

TEST_F(JsonSourceViewTest, ASavedDataItemOpensTheTreeAlongItsPath) {
  View->SetFileName(Write("orders.jsonl", OrderLines));
  // Setting a saved path opens every node along it (root, record 0, orders) and selects the last
  // one.
  View->SetDataItem("[]^0|orders");
  TFakeNode* record = Controls.Root->Children[0].get();
  TFakeNode* orders = Controls.Child(record, "orders");
  EXPECT_TRUE(Controls.Root->Expanded);
  EXPECT_TRUE(record->Expanded);
  ASSERT_TRUE(orders);
  EXPECT_TRUE(orders->Expanded);
  EXPECT_EQ(Controls.ChildTexts(orders), "{},{}");
  EXPECT_EQ(Controls.Selected, orders);
  EXPECT_EQ(View->SelectedPath(), "[]^0|orders");
  EXPECT_EQ(Controls.ValueNode, "orders");
  EXPECT_EQ(Controls.Rows, "2 Rows");
  EXPECT_EQ(Controls.Header(), (QStringList{"sku", "qty"}));
  EXPECT_TRUE(Controls.Messages.isEmpty());
}

TEST_F(JsonSourceViewTest, APathThatNoLongerFitsTheFileSaysWhere) {
  const QString file = Write("orders.jsonl", OrderLines);
  // Each case loads the file afresh, so one failed path does not affect the next; the message
  // names the node where the path stops fitting.
  const struct {
    const char* Path;
    const char* Message;
  } cases[] = {
      {"[]^0|invoices", "Node: \"invoices\" not exists."},
      {"[]^0|orders^5", "Node \"orders\" child count is 2, index is 5"},
      {"[]^4", "Node \"[]\" child count is 1, index is 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    Controls.Messages.clear();
    View->SetFileName(file);
    // The lambda runs SetDataItem and then reports whether the messages are still empty;
    // EXPECT_FALSE therefore requires a message.
    EXPECT_FALSE([&] {
      View->SetDataItem(c.Path);
      return Controls.Messages.isEmpty();
    }());
    EXPECT_EQ(Controls.Messages.value(0), c.Message);
  }
}

TEST_F(JsonSourceViewTest, SubLevelsOutsideTheListAreRefused) {
  View->SetFileName(Write("orders.jsonl", OrderLines));
  // 7 is not one of the items, so it is refused with a message and the level stays 1; 3 is
  // accepted without a message.
  View->SetSubLevel(7);
  EXPECT_EQ(Controls.Messages, QStringList{"Can not set SubLevel to \"7\"."});
  EXPECT_EQ(View->GetSubLevel(), 1);
  View->SetSubLevel(3);
  EXPECT_EQ(View->GetSubLevel(), 3);
  EXPECT_EQ(Controls.Messages.size(), 1);
}

TEST_F(JsonSourceViewTest, ColumnsWidenWithTheirValuesUpToALimit) {
  // Font size 9: a name of 2 characters starts at 18 pixels; "abcdefghij" (10) needs 90; a
  // 30-character value widens past 200 once, and the next row sets such a column back to 200.
  const QByteArray longValue(30, 'x');
  View->SetFileName(Write("widths.jsonl", "{\"ab\":\"abcdefghij\",\"c\":\"" + longValue + "\",\"d\":1}\n"
                                            "{\"ab\":\"x\",\"c\":\"y\",\"d\":22}\n"));
  // Column 1 ("ab"): "abcdefghij" is 10 characters, 10 × 9 = 90.
  EXPECT_EQ(Controls.Widths.at(1), 90);
  EXPECT_EQ(Controls.Widths.at(2), 200);
  // Column 3 ("d"): the value 22 gives 2 × 9 = 18.
  EXPECT_EQ(Controls.Widths.at(3), 18);

  View->SetFileName(Write("one.jsonl", "{\"c\":\"" + longValue + "\"}\n"));
  // A single record: 30 × 9 = 270 and no later row sets it back to 200.
  EXPECT_EQ(Controls.Widths.at(1), 270);
}

TEST_F(JsonSourceViewTest, TheCheckNamesWhatIsMissing) {
  // No file name: Validate fails, says so and moves the focus to the file box.
  EXPECT_FALSE(View->Validate());
  EXPECT_EQ(Controls.Messages, QStringList{"Please select data file."});
  EXPECT_EQ(Controls.FileFocused, 1);

  Controls.Messages.clear();
  Controls.FileName = Folder + "/gone.json";
  EXPECT_FALSE(View->Validate());
  EXPECT_EQ(Controls.Messages, QStringList{"Json File: \"" + Folder + "/gone.json\" not exists."});

  // The files of a folder source come from the folder step.
  Controls.Messages.clear();
  // With the file box disabled, Validate passes even though the file name is still missing.
  Controls.FileEnabled = false;
  EXPECT_TRUE(View->Validate());
  EXPECT_TRUE(Controls.Messages.isEmpty());
}

TEST_F(JsonSourceViewTest, AFileThatIsNotJsonGivesOneMessageAndTheStepStaysUsable) {
  Controls.FileName = Write("notes.json", "this is not json\nat all\n");
  // A file that is not JSON: one message, Busy back to 0, and its text still shown in the file
  // preview.
  View->OnFileNameChanged();
  ASSERT_EQ(Controls.Messages.size(), 1);
  EXPECT_FALSE(Controls.Messages.first().isEmpty());
  EXPECT_EQ(Controls.Busy, 0);
  EXPECT_TRUE(Controls.FileContent.startsWith("this is not json"));

  // The controller's calls leave the failure to the wizard.
  EXPECT_THROW(View->SetFileName(Controls.FileName), std::exception);

  // A good file afterwards loads as usual.
  Controls.Messages.clear();
  Controls.FileName = Write("good.jsonl", OrderLines);
  View->OnFileNameChanged();
  EXPECT_TRUE(Controls.Messages.isEmpty());
  EXPECT_EQ(Controls.Rows, "3 Rows");

  // A name that leads nowhere says so.
  Controls.FileName = Folder + "/missing.json";
  View->OnFileNameChanged();
  EXPECT_EQ(Controls.Messages, QStringList{"Json File: \"" + Folder + "/missing.json\" not exists."});
}

TEST_F(JsonSourceViewTest, ShowAsSwitchesBetweenTreeAndText) {
  Controls.ShowAsText = TJsonSourceTexts::ShowAsFile;
  View->OnShowAsChanged();
  EXPECT_FALSE(Controls.TreeShown);
  Controls.ShowAsText = TJsonSourceTexts::ShowAsStruct;
  View->OnShowAsChanged();
  EXPECT_TRUE(Controls.TreeShown);
}

// SetUp is overridden without calling the base, so the base View is never created; the controller
// builds its own view over Controls, reached through SourceView.
class JsonSourceControllerTest : public JsonSourceViewTest {
 protected:
  void SetUp() override {
    Folder = MakeTestFolder("json-source-controller");
    Controller.SetModel(&Options);
    // Controls serves both as the package and as the step's controls; the last test shows Init
    // throwing for a package without the controls interface.
    Controller.Init(&Controls);
    Controller.OnChange = [this] { ++Changes; };
  }
  void TearDown() override {
    JsonSourceViewTest::TearDown();
  }

  TJsonSourceOptions Options;
  TJsonSourceController Controller;
};

TEST_F(JsonSourceControllerTest, OptionsFillTheViewWithoutReportingAChange) {
  Options.SetSourceFile(Write("orders.jsonl", OrderLines));
  Options.SetDataItem("[]^0|orders");
  Options.Sublevel = 2;
  // Loading options fills the controls (file, path, sublevel) but is expected to report no change.
  Controller.LoadSessionOptions();
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Controls.FileName, Options.SourceFile);
  EXPECT_EQ(Controller.SourceView()->SelectedPath(), "[]^0|orders");
  EXPECT_EQ(Controls.Sublevel, "2");
  EXPECT_EQ(Controls.Rows, "2 Rows");
  EXPECT_TRUE(Controls.FileEnabled);

  // The user picks the customer node: the options follow.
  TFakeNode* customer = Controls.Child(Controls.Root->Children[0].get(), "customer");
  // A selection by the user writes the node's path back into the options and sets
  // SuggestedDestName from the node's text; Sublevel is left at 2.
  Controller.SourceView()->OnNodeSelected(Ref(customer));
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Options.DataItem, "[]^0|customer");
  EXPECT_EQ(Options.Sublevel, 2);
  EXPECT_EQ(Options.SuggestedDestName, "customer");
}

TEST_F(JsonSourceControllerTest, AFolderSourceLocksTheFileBox) {
  // An N-to-1 set: the file box is disabled, and Validate passes.
  Options.SetType = TSourceOptions::SetTypeNTo1;
  Options.SetSourceFile(Write("a.jsonl", OrderLines));
  Controller.LoadSessionOptions();
  EXPECT_FALSE(Controls.FileEnabled);
  EXPECT_TRUE(Controller.Validate());
}

TEST_F(JsonSourceControllerTest, ABrokenSessionFileIsReportedByTheWizard) {
  Options.SetSourceFile(Write("bad.json", "not json at all\n"));
  // Unlike OnFileNameChanged, loading from the session throws Exception for a file that is not
  // JSON.
  EXPECT_THROW(Controller.LoadSessionOptions(), Exception);
}

TEST(JsonSourceController, RefusesAPackageWithoutTheStepsControls) {
  // A package that only implements TUIPackage, without the JSON step's controls.
  class TOtherPackage : public TUIPackage {
    void Attach(TObject*) override {}
  } package;
  TJsonSourceController controller;
  EXPECT_THROW(controller.Init(&package), Exception);
}

}  // namespace
