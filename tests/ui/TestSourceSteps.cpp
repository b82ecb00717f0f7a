// The source steps on their real widgets, driven with key and mouse events: the JSON source step
// (tree, sub-level, preview, a file that is not JSON, a saved data item), the folder step and the
// URL step against a local HTTP server. Each page is saved as a screenshot into the working
// folder's screenshots/ folder.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

#include "TestHttpServer.h"
#include "TestSupport.h"
#include "app/UQuillmarrow.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonSourceController.h"
#include "json/UJsonSourceOptions.h"
#include "json/UJsonSourceView.h"
#include "model/UFolderChoiceController.h"
#include "model/UFolderChoiceOptions.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"
#include "ui/UFolderChoiceUIPackage.h"
#include "ui/UJsonSourceUIPackage.h"
#include "ui/UMessageBoxes.h"
#include "ui/UOpenFolderDlg.h"
#include "ui/UOpenJsonDlg.h"
#include "ui/UOpenUrlDlg.h"
#include "ui/UUrlStep.h"
#include "ui/UWindowClasses.h"

namespace {

// Creates the screenshots folder relative to the working folder on each call, then processes
// pending events so that layout and paint changes reach the grab. A failed save counts as a test
// failure, not a crash.
void Screenshot(QWidget& page, const QString& name) {
  QDir().mkpath(QStringLiteral("screenshots"));
  QApplication::processEvents();
  EXPECT_TRUE(page.grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png")));
}

// Answers every message box of the steps and keeps its text.
class TMessageLog {
 public:
  // Installs the handler for the object's whole lifetime and keeps the one it replaced. Each box
  // is answered with true and only its main text is logged; the kind and the other two texts are
  // ignored.
  TMessageLog() {
    FPrevious = TMessageBoxes::SetHandler([this](TMessageKind, const QString&, const QString& text, const QString&) {
      Texts.append(text);
      return true;
    });
  }
  // Puts back the handler that was active before, so fixtures nested in time restore in reverse
  // order.
  ~TMessageLog() { TMessageBoxes::SetHandler(FPrevious); }
  QStringList Texts;

 private:
  // The handler that was active before construction; the destructor restores it.
  TMessageBoxes::THandler FPrevious;
};

// Types a text into a box as the user would, then leaves it with Enter.
void TypeInto(QLineEdit* edit, const QString& text) {
  // Focus comes first so that the key events go to this box. Select-all and then Backspace clears
  // any earlier text, including a proposed one.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
  // The tests rely on Return as the moment the step reacts: loading the file, listing the folder
  // or proposing a data file.
  QTest::keyClick(edit, Qt::Key_Return);
}

// Looks only at direct children and at column 0, and returns the first match. It returns nullptr
// when no child has that text, so callers assert on the result.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& text) {
  for (int i = 0; i < item->childCount(); ++i)
    if (item->child(i)->text(0) == text) return item->child(i);
  return nullptr;
}

// Gives one entry per column, in column order. A column without a header item gives an empty
// string, so the list length always equals columnCount.
QStringList HeaderTexts(QTableWidget* grid) {
  QStringList texts;
  for (int column = 0; column < grid->columnCount(); ++column)
    texts.append(grid->horizontalHeaderItem(column) ? grid->horizontalHeaderItem(column)->text() : QString());
  return texts;
}

// The root object has two keys ("shop" and "data"). "data" holds a single key, "orders", an array
// of 12 objects, each with a nested "customer" object. The tests count on these shapes: 12 rows, 4
// columns at sub-level 1 and 5 at sub-level 2.
const QByteArray ShopJson = R"({
  "shop": "Corner Books",
  "data": {
    "orders": [
      {"id": 1, "date": "2024-03-01", "customer": {"name": "Ann Lee", "city": "Oslo"}, "total": 19.5},
      {"id": 2, "date": "2024-03-02", "customer": {"name": "Bo Chen", "city": "Rome"}, "total": 7},
      {"id": 3, "date": "2024-03-02", "customer": {"name": "Cyra Diaz", "city": "Lima"}, "total": 12.25},
      {"id": 4, "date": "2024-03-05", "customer": {"name": "Dag Olsen", "city": "Bergen"}, "total": 3.1},
      {"id": 5, "date": "2024-03-06", "customer": {"name": "Eve Moreau", "city": "Lyon"}, "total": 44},
      {"id": 6, "date": "2024-03-09", "customer": {"name": "Femi Ade", "city": "Lagos"}, "total": 8.75},
      {"id": 7, "date": "2024-03-10", "customer": {"name": "Gus Berg", "city": "Turku"}, "total": 15},
      {"id": 8, "date": "2024-03-11", "customer": {"name": "Hana Sato", "city": "Kyoto"}, "total": 21.4},
      {"id": 9, "date": "2024-03-12", "customer": {"name": "Ivo Novak", "city": "Brno"}, "total": 5.5},
      {"id": 10, "date": "2024-03-14", "customer": {"name": "Jia Wu", "city": "Xi'an"}, "total": 30},
      {"id": 11, "date": "2024-03-15", "customer": {"name": "Kai Roth", "city": "Graz"}, "total": 2},
      {"id": 12, "date": "2024-03-18", "customer": {"name": "Lea Vogel", "city": "Basel"}, "total": 60.1}
    ]
  }
}
)";

class SourceStepsTest : public ::testing::Test {
 protected:
  // Registers the program's and the window classes once per suite, so TRttiUtil can build pages,
  // packages and controllers from their "Unit.Class" name strings.
  static void SetUpTestSuite() {
    RegisterProgramClasses();
    RegisterWindowClasses();
  }
  void SetUp() override { Folder = MakeTestFolder("source-steps"); }
  // Every test writes under a folder of the same name, often with the same file names. Clearing
  // both caches keeps parsed nodes and line counts from one test out of the next.
  void TearDown() override {
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
  }
  // Makes the file's parent folders first, so names with subfolders such as "in/archive/x.json"
  // work. It returns the full path for typing into the step.
  QString Write(const QString& name, const QByteArray& content) {
    const QString fileName = Folder + u'/' + name;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    WriteBytes(fileName, content);
    return fileName;
  }

  QString Folder;
  // A fixture member of the base class, so its handler is installed before any derived SetUp runs
  // and stays active until after the pages have been destroyed.
  TMessageLog Messages;
};

// The JSON source step as the wizard assembles it: page, package and controller by their names.
class JsonSourceStepTest : public SourceStepsTest {
 protected:
  void SetUp() override {
    SourceStepsTest::SetUp();
    Page = TRttiUtil::CreateComponentAs<TOpenJsonDlg>("UOpenJsonDlg.TOpenJsonDlg", nullptr);
    Package = TRttiUtil::CreateObjectAs<TJsonSourceUIPackage>("UJsonSourceUIPackage.TJsonSourceUIPackage");
    Controller = TRttiUtil::CreateObjectAs<TJsonSourceController>("UJsonSourceController.TJsonSourceController");
    // The wiring order matters. The package is attached to the page first, then the model is set,
    // and only then does Init get the package, so the controller finds both controls and options
    // in place.
    Package->Attach(Page.get());
    Controller->SetModel(&Options);
    Controller->Init(Package.get());
    // Counts change notifications, so the tests can check that typing a file fires one change and
    // that loading saved options fires none.
    Controller->OnChange = [this] { ++Changes; };
    Page->resize(1100, 640);
    Page->show();
    // The page must be shown and exposed before isVisible, visualItemRect and mouse clicks give
    // real answers.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
    FileBox = Page->findChild<QLineEdit*>("edtDataFile");
    Tree = Page->findChild<QTreeWidget*>("tvNodes");
    Grid = Page->findChild<QTableWidget*>("grdSheet");
    Rows = Page->findChild<QLabel*>("lblRows");
    ValueNode = Page->findChild<QLabel*>("lblValueNode");
    Sublevel = Page->findChild<QComboBox*>("cbbSublevel");
  }
  void TearDown() override {
    // Torn down in the reverse order of wiring. The controller was given the package and the
    // package was given the page, so the user goes before the thing it was given.
    Controller.reset();
    Package.reset();
    Page.reset();
    SourceStepsTest::TearDown();
  }

  TJsonSourceOptions Options;
  std::unique_ptr<TOpenJsonDlg> Page;
  std::unique_ptr<TJsonSourceUIPackage> Package;
  std::unique_ptr<TJsonSourceController> Controller;
  QLineEdit* FileBox = nullptr;
  QTreeWidget* Tree = nullptr;
  QTableWidget* Grid = nullptr;
  QLabel* Rows = nullptr;
  QLabel* ValueNode = nullptr;
  QComboBox* Sublevel = nullptr;
  int Changes = 0;
};

TEST_F(JsonSourceStepTest, EveryControlIsNamedAndReachable) {
  for (const char* name : {"lblDataFile", "edtDataFile", "cbbShowAs", "tvNodes", "edtFileContent", "cbbSublevel",
                           "lblValueNode", "lblRows", "grdSheet"})
    EXPECT_TRUE(Page->findChild<QWidget*>(name)) << name;
  EXPECT_EQ(Page->findChild<QLabel*>("lblDataFile")->text(), "Open a JSON file");
  EXPECT_EQ(Page->findChild<QLabel*>("lblDataFile")->buddy(), FileBox);
  EXPECT_EQ(Page->findChild<QComboBox*>("cbbShowAs")->currentText(), "Struct");
  EXPECT_EQ(Sublevel->currentText(), "1");
  EXPECT_EQ(Sublevel->count(), 5);
  // The file content box stays hidden until "Show as" is switched away from "Struct", as the
  // nested-document test shows.
  EXPECT_FALSE(Page->findChild<QWidget*>("edtFileContent")->isVisible());
  // Every named control a person can reach by Tab tells a screen reader what it is.
  for (QWidget* control : Page->findChildren<QWidget*>()) {
    // Children named "qt_" are Qt's own internal widgets, and unnamed ones have no meaning for the
    // step, so both are skipped.
    const bool named = !control->objectName().isEmpty() && !control->objectName().startsWith("qt_");
    if (named && (control->focusPolicy() & Qt::TabFocus)) {
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
  }
  // The step's filter text is turned into Qt's form, with entries joined by ";;".
  EXPECT_EQ(TOpenJsonDlg::QtFileFilter(TJsonSourceTexts::FileFilter),
            "JSON files (*.json);;JSON Lines files (*.jsonl);;Data files (*.dat);;All files (*.*)");
}

TEST_F(JsonSourceStepTest, TheUserPicksTheRecordsOfANestedDocument) {
  const QString file = Write("shop.json", ShopJson);
  TypeInto(FileBox, file);
  // Typing the file and pressing Return loads it. The root object shows as "{}", with its two
  // keys, "shop" and "data", as children, and the root becomes current. This counts as exactly one
  // change and produces no message.
  ASSERT_EQ(Tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = Tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "{}");
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(Tree->currentItem(), root);
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Messages.Texts.isEmpty());

  // A click on "data" previews it; the Right key opens it; Down moves to "orders".
  QTreeWidgetItem* data = ChildNamed(root, "data");
  ASSERT_TRUE(data);
  // A click goes through the viewport at the centre of the item's rectangle, as a real click
  // would. Paths join node texts with '|', starting from the root "{}", and a single object
  // previews as one row.
  QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(data).center());
  EXPECT_EQ(Tree->currentItem(), data);
  EXPECT_EQ(Controller->SourceView()->SelectedPath(), "{}|data");
  EXPECT_EQ(Rows->text(), "1 Rows");
  // Right expands the current item and adds its child "orders". Down then moves onto that child,
  // which makes the array of 12 orders the data item.
  QTest::keyClick(Tree, Qt::Key_Right);
  ASSERT_EQ(data->childCount(), 1);
  EXPECT_TRUE(data->isExpanded());
  QTest::keyClick(Tree, Qt::Key_Down);
  EXPECT_EQ(Tree->currentItem()->text(0), "orders");
  EXPECT_EQ(Controller->SourceView()->SelectedPath(), "{}|data|orders");
  EXPECT_EQ(Rows->text(), "12 Rows");
  EXPECT_EQ(ValueNode->toolTip(), "orders");
  // The grid previews only the first 10 of the 12 rows. At sub-level 1 the nested "customer"
  // object stays one column, shown as compact JSON.
  EXPECT_EQ(Grid->rowCount(), 10);
  EXPECT_EQ(HeaderTexts(Grid), (QStringList{"id", "date", "customer", "total"}));
  EXPECT_EQ(Grid->item(2, 2)->text(), R"({"name":"Cyra Diaz","city":"Lima"})");
  // Row headers count from 1, so preview row index 9 is labelled "10".
  EXPECT_EQ(Grid->verticalHeaderItem(9)->text(), "10");

  // The sub-level by keyboard opens the customer into columns.
  Sublevel->setFocus();
  // Down in the combo moves from "1" to "2". Sub-level 2 splits "customer" into "customer.name"
  // and "customer.city", so the city of the first order lands in column 3.
  QTest::keyClick(Sublevel, Qt::Key_Down);
  EXPECT_EQ(Sublevel->currentText(), "2");
  EXPECT_EQ(HeaderTexts(Grid), (QStringList{"id", "date", "customer.name", "customer.city", "total"}));
  EXPECT_EQ(Grid->item(0, 3)->text(), "Oslo");
  Screenshot(*Page, "source-json-nested");

  // The options follow the step.
  Controller->SaveSessionOptions();
  EXPECT_EQ(Options.SourceFile, file);
  EXPECT_EQ(Options.DataItem, "{}|data|orders");
  EXPECT_EQ(Options.Sublevel, 2);

  // "File" shows the head of the file instead of the tree.
  auto* showAs = Page->findChild<QComboBox*>("cbbShowAs");
  showAs->setFocus();
  // Down moves "Show as" from "Struct" to the file view. This swaps the tree for the plain text of
  // the file's head.
  QTest::keyClick(showAs, Qt::Key_Down);
  auto* content = Page->findChild<QPlainTextEdit*>("edtFileContent");
  EXPECT_TRUE(content->isVisible());
  EXPECT_FALSE(Tree->isVisible());
  EXPECT_TRUE(content->toPlainText().contains("\"shop\": \"Corner Books\""));
  Screenshot(*Page, "source-json-file-view");
}

TEST_F(JsonSourceStepTest, ASavedDataItemIsOpenedAgain) {
  // Options are filled first and then loaded into the step, which is the order a reopened session
  // uses.
  Options.SetSourceFile(Write("shop.json", ShopJson));
  Options.SetDataItem("{}|data|orders");
  Options.Sublevel = 2;
  Controller->LoadSessionOptions();
  // Loading saved options opens the file, expands the parents of the saved item and selects it,
  // without firing OnChange.
  EXPECT_EQ(Changes, 0);
  ASSERT_TRUE(Tree->currentItem());
  EXPECT_EQ(Tree->currentItem()->text(0), "orders");
  EXPECT_TRUE(Tree->currentItem()->parent()->isExpanded());
  EXPECT_EQ(Sublevel->currentText(), "2");
  EXPECT_EQ(Rows->text(), "12 Rows");
  EXPECT_EQ(FileBox->text(), Options.SourceFile);
  EXPECT_TRUE(Messages.Texts.isEmpty());

  // A data item the file no longer has is one clear message.
  Options.SetDataItem("{}|data|invoices");
  // Loading again with a path the document does not have gives exactly one message naming the
  // missing key.
  Controller->LoadSessionOptions();
  EXPECT_EQ(Messages.Texts, QStringList{"Node: \"invoices\" not exists."});
}

TEST_F(JsonSourceStepTest, AFileThatIsNotJsonGivesOneMessageAndTheStepStaysUsable) {
  TypeInto(FileBox, Write("notes.json", "Dear customer,\nthis is not JSON.\n"));
  ASSERT_EQ(Messages.Texts.size(), 1);
  EXPECT_FALSE(Messages.Texts.first().isEmpty());
  // No busy cursor may be left behind after the parse fails.
  EXPECT_FALSE(QApplication::overrideCursor());
  Screenshot(*Page, "source-json-not-json");

  Messages.Texts.clear();
  // A path that does not exist gives one message with the full path, and the step then fails
  // validation.
  TypeInto(FileBox, Folder + "/nowhere.json");
  EXPECT_EQ(Messages.Texts, QStringList{"Json File: \"" + Folder + "/nowhere.json\" not exists."});
  EXPECT_FALSE(Controller->Validate());

  Messages.Texts.clear();
  // A JSON Lines file of two objects loads as an array "[]" of two rows, and the step validates
  // again. So an earlier failure leaves nothing behind that blocks the next file.
  TypeInto(FileBox, Write("lines.jsonl", "{\"a\":1,\"b\":\"x\"}\n{\"a\":2,\"b\":\"y\"}\n"));
  EXPECT_TRUE(Messages.Texts.isEmpty());
  EXPECT_EQ(Tree->topLevelItem(0)->text(0), "[]");
  EXPECT_EQ(Rows->text(), "2 Rows");
  EXPECT_TRUE(Controller->Validate());
}

class FolderStepTest : public SourceStepsTest {
 protected:
  void SetUp() override {
    SourceStepsTest::SetUp();
    Page = TRttiUtil::CreateComponentAs<TOpenFolderDlg>("UOpenFolderDlg.TOpenFolderDlg", nullptr);
    Package = TRttiUtil::CreateObjectAs<TFolderChoiceUIPackage>("UFolderChoiceUIPackage.TFolderChoiceUIPackage");
    Controller = TRttiUtil::CreateObjectAs<TFolderChoiceController>("UFolderChoiceController.TFolderChoiceController");
    // The masks have to be set before Attach, so the filter combo gets its three entries with
    // "*.json" first.
    Page->SetFileMasks("*.json;*.dat;*.*");
    Package->Attach(Page.get());
    Controller->SetModel(&Options);
    Controller->Init(Package.get());
    Page->resize(900, 560);
    Page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
  }
  void TearDown() override {
    Controller.reset();
    Package.reset();
    Page.reset();
    SourceStepsTest::TearDown();
  }

  TFolderChoiceOptions Options;
  std::unique_ptr<TOpenFolderDlg> Page;
  std::unique_ptr<TFolderChoiceUIPackage> Package;
  std::unique_ptr<TFolderChoiceController> Controller;
};

TEST_F(FolderStepTest, TheStepListsTheFilesOfTheFolder) {
  for (const char* name : {"orders-2024-01.json", "orders-2024-02.json", "orders-2024-03.json", "readme.txt"})
    Write(QStringLiteral("in/") + name, "{\"id\":1}\n");
  Write("in/archive/orders-2023-12.json", "{\"id\":1}\n");
  auto* filter = Page->findChild<QComboBox*>("cbbFilter");
  EXPECT_EQ(filter->currentText(), "*.json");
  EXPECT_EQ(filter->count(), 3);

  TypeInto(Page->findChild<QLineEdit*>("edtDataFolder"), Folder + "/in");
  auto* count = Page->findChild<QLabel*>("lblFileCount");
  auto* files = Page->findChild<QListWidget*>("lstFiles");
  // Only the three top-level ".json" files match: the mask drops readme.txt, and without Recursive
  // the archive subfolder is skipped. The first file in name order shows in the tooltip.
  EXPECT_EQ(count->text(), "Files : 3");
  EXPECT_EQ(Page->findChild<QLabel*>("lblFirstFile")->toolTip(), "First File : " + Folder + "/in/orders-2024-01.json");
  EXPECT_EQ(files->count(), 3);

  auto* recursive = Page->findChild<QCheckBox*>("chkRecursive");
  recursive->setFocus();
  // Space toggles the focused check box. With Recursive on, the subfolder file is added last,
  // listed by its path relative to the data folder.
  QTest::keyClick(recursive, Qt::Key_Space);
  EXPECT_EQ(count->text(), "Files : 4");
  EXPECT_EQ(files->item(3)->text(), "archive/orders-2023-12.json");

  // Moving files needs an existing folder other than the data folder.
  auto* move = Page->findChild<QCheckBox*>("chkMoveFiles");
  auto* moveTo = Page->findChild<QLineEdit*>("edtMoveToFolder");
  // The move-to box is enabled only while "Move files" is checked.
  EXPECT_FALSE(moveTo->isEnabled());
  move->setFocus();
  QTest::keyClick(move, Qt::Key_Space);
  EXPECT_TRUE(moveTo->isEnabled());
  // With move on and no target folder, validation fails with one message.
  EXPECT_FALSE(Controller->Validate());
  EXPECT_EQ(Messages.Texts, QStringList{"Please select Move To Folder."});
  TypeInto(moveTo, Folder + "/done");
  // The folder is made only after it is typed. Validation is called after that, so it sees an
  // existing folder.
  QDir().mkpath(Folder + "/done");
  Messages.Texts.clear();
  EXPECT_TRUE(Controller->Validate());
  EXPECT_TRUE(Messages.Texts.isEmpty());
  Screenshot(*Page, "source-folder");

  // All five folder options come from the widgets on this explicit save.
  Controller->SaveSessionOptions();
  EXPECT_EQ(Options.DataFolder, Folder + "/in");
  EXPECT_EQ(Options.Filter, "*.json");
  EXPECT_TRUE(Options.Recursive);
  EXPECT_TRUE(Options.MoveFilesEnabled);
  EXPECT_EQ(Options.MoveToFolder, Folder + "/done");

  // No file of the mask: the check says so.
  filter->setFocus();
  // Down moves the filter to "*.dat", and no file in the folder matches it. Validation reports
  // that with the mask in its message.
  QTest::keyClick(filter, Qt::Key_Down);
  EXPECT_EQ(filter->currentText(), "*.dat");
  Messages.Texts.clear();
  EXPECT_FALSE(Controller->Validate());
  EXPECT_EQ(Messages.Texts, QStringList{"No *.dat file in this folder."});
}


TEST_F(SourceStepsTest, TheUrlStepDownloadsTheFileOnItsCheck) {
  auto page = TRttiUtil::CreateComponentAs<TOpenUrlDlg>("UOpenUrlDlg.TOpenUrlDlg", nullptr);
  page->resize(800, 360);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  TTestHttpServer server(ShopJson);
  auto* url = page->findChild<QLineEdit*>("edtUrl");
  auto* dataFile = page->findChild<QLineEdit*>("edtDataFile");

  // With the URL box empty, Check fails before any download is tried.
  EXPECT_FALSE(page->Check());
  EXPECT_EQ(Messages.Texts, QStringList{"Please input URL."});

  // Leaving the URL box proposes a data file named after the URL.
  TypeInto(url, server.Url("/orders.json"));
  // Leaving the URL box fills the data file with the URL's file name inside a default folder. The
  // test then replaces that path with one inside its own folder.
  EXPECT_TRUE(dataFile->text().endsWith("/Quillmarrow/orders.json"));
  const QString target = Folder + "/download/orders.json";
  TypeInto(dataFile, target);
  Messages.Texts.clear();
  // Check downloads as part of its work and writes the target, making its "download" folder, which
  // the test does not create. It returns only after the transfer has ended, so Downloading() is
  // false by then.
  EXPECT_TRUE(page->Check());
  EXPECT_TRUE(Messages.Texts.isEmpty());
  EXPECT_EQ(ReadBytes(target), ShopJson);
  EXPECT_FALSE(page->Downloading());
  Screenshot(*page, "source-url-downloaded");

  // A failed download names the cause and keeps the copy the user has.
  TypeInto(url, server.Url("/gone.json"));
  // The server has no "/gone.json". The message starts with the failed URL, and the file written
  // by the earlier Check keeps its bytes.
  EXPECT_FALSE(page->Check());
  ASSERT_EQ(Messages.Texts.size(), 1);
  EXPECT_TRUE(Messages.Texts.first().startsWith("Download exception: Error transferring " + server.Url("/gone.json")));
  EXPECT_EQ(ReadBytes(target), ShopJson);
  Screenshot(*page, "source-url-failed");

  Messages.Texts.clear();
  TypeInto(url, "ftp://127.0.0.1/orders.json");
  // The scheme is checked before any transfer: only http and https are accepted.
  EXPECT_FALSE(page->Check());
  EXPECT_EQ(Messages.Texts, QStringList{"The URL \"ftp://127.0.0.1/orders.json\" is not an http or https address."});
}

TEST_F(SourceStepsTest, AStalledDownloadCanBeStoppedWithEscape) {
  auto page = TRttiUtil::CreateComponentAs<TOpenUrlDlg>("UOpenUrlDlg.TOpenUrlDlg", nullptr);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  TTestHttpServer server(ShopJson);
  // "/stall" is a path on the test server where the download waits, so Check can be interrupted.
  page->SetUrl(server.Url("/stall"));
  page->SetDataFile(Folder + "/stalled.json");
  // While the download waits, the window still handles events: Esc stops it.
  QTimer::singleShot(300, page.get(), [&] {
    EXPECT_TRUE(page->Downloading());
    QTest::keyClick(page->findChild<QLineEdit*>("edtUrl"), Qt::Key_Escape);
  });
  EXPECT_FALSE(page->Check());
  EXPECT_EQ(Messages.Texts.value(0), "Download exception: Download canceled (" + server.Url("/stall") + ")");
  // A cancelled download leaves no data file behind.
  EXPECT_FALSE(QFile::exists(Folder + "/stalled.json"));
}

}  // namespace

// The wizard knows the step only as a TUrlStep: a reopened session's URL and file, then its check.
TEST_F(SourceStepsTest, TheWizardPresetsAndChecksTheUrlStepThroughItsInterface) {
  // Created through the generic factory call, so the step is reached only by casting to the
  // TUrlStep interface, as the wizard does.
  auto dialog = TRttiUtil::CreateComponent("UOpenUrlDlg.TOpenUrlDlg", nullptr);
  auto* step = dynamic_cast<TUrlStep*>(dialog.get());
  ASSERT_NE(step, nullptr);
  TTestHttpServer server(ShopJson);
  const QString target = Folder + "/reopened/orders.json";
  // One call sets both the URL and the data file. CheckUrl then downloads into a folder the test
  // has not made.
  step->SetUrl(server.Url("/orders.json"), target);
  EXPECT_EQ(step->Url(), server.Url("/orders.json"));
  EXPECT_EQ(step->DataFile(), target);
  EXPECT_TRUE(step->CheckUrl());
  EXPECT_EQ(ReadBytes(target), ShopJson);
  EXPECT_TRUE(Messages.Texts.isEmpty());
}
