// The folder of an N To 1 session: which files are listed, in which order, which one is the
// sample, the older "Ext" key, moving the converted files, and the source set over it.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonSourceOptions.h"
#include "model/UFolderChoiceOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/UIniFile.h"
#include "reading/UBlockTextReader.h"

namespace {

class FolderChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override { Folder = MakeTestFolder("folder"); }
  void TearDown() override {
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
  }
  void Touch(const QString& name, const QByteArray& content = "{\"a\":1}\n{\"a\":2}\n") {
    QDir().mkpath(QFileInfo(Folder + '/' + name).absolutePath());
    WriteBytes(Folder + '/' + name, content);
  }
  QStringList Listed(const QString& mask, bool recursive) {
    TFolderChoiceOptions choice;
    choice.DataFolder = Folder;
    choice.Filter = mask;
    choice.Recursive = recursive;
    choice.Prepare();
    return choice.RelativeNames();
  }
  QString Folder;
};

}  // namespace

TEST_F(FolderChoiceTest, MasksMatchTheExtensionExactlyAndFilesComeInNameOrder) {
  for (const char* name : {"b.json", "a.json", "B.JSON", "c.jsonl", "C.json", ".DS_Store", "x.DS_Store.json", "notes.txt"})
    Touch(name);
  Touch("sub/y.json");
  Touch("sub/deeper/z.json");
  Touch("Alpha/w.json");
  EXPECT_EQ(Listed("*.json", false), (QStringList{"a.json", "b.json", "C.json"}));
  EXPECT_EQ(Listed("*.json", true),
            (QStringList{"a.json", "b.json", "C.json", "Alpha/w.json", "sub/y.json", "sub/deeper/z.json"}));
  EXPECT_EQ(Listed("*.*", false), (QStringList{"a.json", "b.json", "B.JSON", "C.json", "c.jsonl", "notes.txt"}));

  // An empty name is no folder, not the root of the file system.
  for (const QString& name : {Folder + "/no-such-folder", QString(), QStringLiteral("  ")}) {
    SCOPED_TRACE(name.toStdString());
    TFolderChoiceOptions missing;
    missing.DataFolder = name;
    missing.Filter = "*";
    missing.Prepare();
    EXPECT_EQ(missing.FileCount(), 0);
    EXPECT_EQ(missing.GetSampleFile(), "");
  }
}

TEST_F(FolderChoiceTest, LinkedFoldersAreFollowedButNoFolderIsListedTwice) {
  Touch("a.json");
  Touch("sub/b.json");
  Touch("../folder-elsewhere/c.json");
  ASSERT_TRUE(QFile::link(Folder + "/../folder-elsewhere", Folder + "/linked"));
  ASSERT_TRUE(QFile::link(Folder, Folder + "/sub/parent"));       // a loop
  ASSERT_TRUE(QFile::link(Folder + "/sub", Folder + "/sub-again"));  // the same folder twice
  EXPECT_EQ(Listed("*.json", true), (QStringList{"a.json", "linked/c.json", "sub/b.json"}));
}

TEST_F(FolderChoiceTest, TheSampleIsTheFirstListedFileWithContent) {
  Touch("a.json", "");
  Touch("b.json", "");
  TFolderChoiceOptions choice;
  choice.DataFolder = Folder;
  choice.Filter = "*.json";
  choice.Prepare();
  EXPECT_EQ(choice.FileCount(), 2);
  EXPECT_EQ(choice.GetSampleFile(), "");
  Touch("c.json");
  choice.Prepare();
  EXPECT_EQ(choice.GetSampleFile(), Folder + "/c.json");
}

TEST_F(FolderChoiceTest, KeysInOrderAndTheOlderExtKey) {
  const QString session = Folder + "/s.jin";
  TFolderChoiceOptions choice;
  choice.DataFolder = "/data/in";
  choice.Recursive = true;
  choice.Filter = "*.json";
  choice.MoveFilesEnabled = true;
  choice.MoveToFolder = "/data/done";
  choice.SaveToFile(session, "Load");
  EXPECT_EQ(ReadBytes(session),
            QByteArray("[Load]\nDataFolder=/data/in\nRecursive=1\nFilter=*.json\nMoveFiles=1\nMoveToFolder=/data/done\n"));

  const struct {
    QByteArray Section;
    const char* Filter;
  } cases[] = {{"[Load]\nExt=json\n", "*.json"}, {"[Load]\nExt=all\n", "*.*"}, {"[Load]\nExt=\n", "*.*"},
               {"[Load]\nFilter=*.dat\nExt=json\n", "*.dat"}, {"[Load]\n", "*.*"}};
  for (const auto& c : cases) {
    WriteBytes(session, c.Section);
    TFolderChoiceOptions loaded;
    loaded.LoadFromFile(session, "Load");
    EXPECT_EQ(loaded.Filter, c.Filter) << c.Section.toStdString();
  }

  TFolderChoiceOptions other;
  other.DataFolder = "/data/in";
  other.Recursive = true;
  other.Filter = "*.json";
  EXPECT_TRUE(other.IsSameAs(choice));  // moving files is not compared
  other.Filter = "*.JSON";
  EXPECT_FALSE(other.IsSameAs(choice));
}

TEST_F(FolderChoiceTest, NamesRelativeToTheFolder) {
  TFolderChoiceOptions choice;
  choice.DataFolder = "/data/in";
  EXPECT_EQ(choice.GetRelativeName("/data/in/sub/a.json"), "sub/a.json");
  EXPECT_EQ(choice.GetRelativeName("/elsewhere/a.json"), "/elsewhere/a.json");
  EXPECT_EQ(choice.GetFullName("sub/a.json"), "/data/in/sub/a.json");
  EXPECT_EQ(choice.GetFullName("/data/in/a.json"), "/data/in/a.json");
  EXPECT_EQ(choice.GetShortName("/data/in/sub/orders.2020.json"), "sub/orders.2020");
}

TEST_F(FolderChoiceTest, OnlyTheGivenFilesAreMovedAndAMoveThatFailsLeavesTheFile) {
  for (const char* name : {"a.json", "b.json", "c.json"}) Touch(name);
  const QString done = MakeTestFolder("done");
  WriteBytes(done + "/c.json", "already there");
  TFolderChoiceOptions choice;
  choice.DataFolder = Folder;
  choice.MoveToFolder = done;
  choice.MoveFiles({Folder + "/a.json"});
  EXPECT_TRUE(QFile::exists(Folder + "/a.json"));  // moving is off

  choice.MoveFilesEnabled = true;
  choice.MoveFiles({Folder + "/a.json", Folder + "/c.json"});
  EXPECT_FALSE(QFile::exists(Folder + "/a.json"));
  EXPECT_TRUE(QFile::exists(done + "/a.json"));
  EXPECT_TRUE(QFile::exists(Folder + "/b.json"));
  EXPECT_TRUE(QFile::exists(Folder + "/c.json"));
  EXPECT_EQ(ReadBytes(done + "/c.json"), QByteArray("already there"));
}

TEST_F(FolderChoiceTest, TheSourceSetWalksTheFolderThroughOneSetOfSourceOptions) {
  Touch("empty.json", "");
  Touch("one.json", "{\"id\":1,\"city\":\"Kraków\"}\n{\"id\":2,\"city\":\"Zürich\"}\n");
  Touch("two.json", "{\"id\":3}\n{\"id\":4}\n{\"id\":5}\n");
  const QString session = Folder + "/s.jin";
  WriteBytes(session, QString("[Load]\nDataFolder=%1\nFilter=*.json\nDataItem=[]\n").arg(Folder).toUtf8());

  auto choice = std::make_unique<TFolderChoiceOptions>();
  TNItemSourceSetOptions set("Json", "SetTypeNTo1", std::make_unique<TJsonSourceOptions>(), std::move(choice));
  set.LoadFromFile(session, "Load");
  EXPECT_EQ(set.ItemCount(), 3);
  EXPECT_EQ(set.GetLocationText(), Folder);
  auto& source = static_cast<TJsonSourceOptions&>(set.SourceOptions());
  EXPECT_EQ(source.SetType, "SetTypeNTo1");
  EXPECT_EQ(source.SourceFile, Folder + "/one.json");
  EXPECT_EQ(source.SampleRows.size(), 2);

  set.SelectItem(2);
  EXPECT_EQ(source.SourceFile, Folder + "/two.json");
  EXPECT_EQ(source.SampleRows.size(), 3);
}
