// The folder step's logic over controls kept in memory: its checks and their messages, the preview
// of the files found, and the controller between the step and the folder choice options.

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "model/UFolderChoiceController.h"
#include "model/UFolderChoiceOptions.h"

namespace {

class TFakeFolderControls : public TFolderChoiceControls, public TUIPackage {
 public:
  void Attach(TObject*) override {}
  void Connect(TFolderChoiceView* view) override { View = view; }
  QString DataFolder() const override { return Folder; }
  void SetDataFolder(const QString& folder) override { Folder = folder; }
  void FocusDataFolder() override { Focused = "folder"; }
  QStringList FilterItems() const override { return Masks; }
  void SetFilterItems(const QStringList& masks) override { Masks = masks; }
  QString Filter() const override { return Mask; }
  void SetFilter(const QString& mask) override { Mask = mask; }
  bool Recursive() const override { return Sub; }
  void SetRecursive(bool recursive) override { Sub = recursive; }
  bool FileNameAsColumn() const override { return NameColumn; }
  void SetFileNameAsColumn(bool on) override { NameColumn = on; }
  bool WithoutExt() const override { return NoExt; }
  void SetWithoutExt(bool on) override { NoExt = on; }
  void SetWithoutExtEnabled(bool enabled) override { NoExtEnabled = enabled; }
  bool MoveFiles() const override { return Move; }
  void SetMoveFiles(bool on) override { Move = on; }
  QString MoveToFolder() const override { return MoveTo; }
  void SetMoveToFolder(const QString& folder) override { MoveTo = folder; }
  void SetMoveToFolderEnabled(bool enabled) override { MoveToEnabled = enabled; }
  void FocusMoveToFolder() override { Focused = "moveto"; }
  void SetFileCountText(const QString& text) override { CountText = text; }
  void SetFirstFileText(const QString& text) override { FirstText = text; }
  void SetFiles(const QStringList& files) override { Files = files; }
  void ShowMessage(const QString& text) override { Messages.append(text); }
  void BeginBusy() override { ++Busy; }
  void EndBusy() override { --Busy; }

  TFolderChoiceView* View = nullptr;
  QString Folder, Mask, MoveTo, CountText, FirstText, Focused;
  QStringList Masks, Files, Messages;
  bool Sub = false, NameColumn = false, NoExt = false, NoExtEnabled = true, Move = false, MoveToEnabled = true;
  int Busy = 0;
};

class FolderChoiceViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Data = MakeTestFolder("folder-step");
    WriteBytes(Data + "/a.json", "{\"a\":1}\n");
    WriteBytes(Data + "/b.dat", "{\"a\":2}\n");
    QDir().mkpath(Data + "/sub");
    WriteBytes(Data + "/sub/c.json", "{\"a\":3}\n");
    Controller.SetModel(&Options);
    Controller.Init(&Controls);
    Controller.OnChange = [this] { ++Changes; };
  }

  QString Data;
  TFakeFolderControls Controls;
  TFolderChoiceOptions Options;
  TFolderChoiceController Controller;
  int Changes = 0;
};

TEST_F(FolderChoiceViewTest, TheMaskListStartsWithJson) {
  EXPECT_EQ(Controls.Masks, (QStringList{"*.json", "*.dat", "*.*"}));
  EXPECT_EQ(Controls.Mask, "*.json");
  EXPECT_FALSE(Controls.MoveToEnabled);
  EXPECT_FALSE(Controls.NoExtEnabled);
}

TEST_F(FolderChoiceViewTest, ThePreviewListsWhatTheSessionWillRead) {
  Controls.Folder = Data;
  Controller.FolderView()->OnFolderChanged();
  EXPECT_EQ(Controls.CountText, "Files : 1");
  EXPECT_EQ(Controls.FirstText, "First File : " + Data + "/a.json");
  EXPECT_EQ(Controls.Files, QStringList{"a.json"});
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Options.DataFolder, Data);

  Controls.Sub = true;
  Controller.FolderView()->OnFolderChanged();
  EXPECT_EQ(Controls.Files, (QStringList{"a.json", "sub/c.json"}));
  Controls.Mask = "*.*";
  Controller.FolderView()->OnFolderChanged();
  EXPECT_EQ(Controls.CountText, "Files : 3");
  EXPECT_EQ(Options.Filter, "*.*");
  EXPECT_TRUE(Options.Recursive);
  EXPECT_EQ(Controls.Busy, 0);
}

TEST_F(FolderChoiceViewTest, TheChecksNameWhatIsWrong) {
  const QString moveTo = MakeTestFolder("folder-step-done");
  const struct {
    QString Folder;
    bool Move;
    QString MoveTo;
    QString Mask;
    QString Message;
    QString Focused;
  } cases[] = {
      {"", false, "", "*.json", "Please select data folder.", "folder"},
      {Data, true, "", "*.json", "Please select Move To Folder.", "moveto"},
      {Data, true, Data + "/nowhere", "*.json", "The Move To Folder \"" + Data + "/nowhere\" not exists.", "moveto"},
      {Data, true, Data + "/", "*.json", "The Move To Folder can not same to Data Folder.", "moveto"},
      {Data + "/sub", false, "", "*.dat", "No *.dat file in this folder.", ""},
      {Data + "/missing", false, "", "*.json", "No *.json file in this folder.", ""},
      {Data, true, moveTo, "*.json", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message.toStdString());
    Controls.Messages.clear();
    Controls.Focused.clear();
    Controls.Folder = c.Folder;
    Controls.Move = c.Move;
    Controls.MoveTo = c.MoveTo;
    Controls.Mask = c.Mask;
    EXPECT_EQ(Controller.Validate(), c.Message.isEmpty());
    EXPECT_EQ(Controls.Messages, c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
    EXPECT_EQ(Controls.Focused, c.Focused);
  }
}

TEST_F(FolderChoiceViewTest, OptionsRoundTripThroughTheStep) {
  Options.DataFolder = Data;
  Options.Filter = "*.jsonl";  // an older session's mask joins the list
  Options.Recursive = true;
  Options.MoveFilesEnabled = true;
  Options.MoveToFolder = "/tmp/done";
  Controller.LoadSessionOptions();
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Controls.Masks.last(), "*.jsonl");
  EXPECT_EQ(Controls.Mask, "*.jsonl");
  EXPECT_TRUE(Controls.MoveToEnabled);
  EXPECT_EQ(Controls.CountText, "Files : 0");

  Controls.NameColumn = true;
  Controls.NoExt = true;
  Controller.FolderView()->OnColumnFlagsChanged();
  EXPECT_TRUE(Controls.NoExtEnabled);
  Controls.Move = false;
  Controller.FolderView()->OnMoveFilesChanged();
  EXPECT_FALSE(Controls.MoveToEnabled);
  EXPECT_EQ(Changes, 2);
  EXPECT_TRUE(Options.FileNameAsColumn);
  EXPECT_TRUE(Options.WithoutExt);
  EXPECT_FALSE(Options.MoveFilesEnabled);
  EXPECT_EQ(Options.MoveToFolder, "/tmp/done");
  EXPECT_EQ(Options.DataFolder, Data);
}

}  // namespace
