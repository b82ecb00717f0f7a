// The bad-rows file on disk: content, fallback folder, deletion, the backup of the check file.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/UBadFileCreator.h"
#include "json/UBlockTextReader.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonReader.h"

namespace {

class BadFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Folder = MakeTestFolder("bad"); }
  void TearDown() override {
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
  }

  // Opens data.jsonl and files the records whose 1-based numbers are given.
  void Run(TBadFileCreator& creator, const QList<int>& badRecords) {
    TJsonReader reader;
    reader.SetFileName(DataFile);
    reader.Open();
    creator.Init(&reader);
    creator.StartCreate();
    reader.GotoIndex(1);
    for (int record = 1; reader.HasNext(); ++record, reader.Next())
      if (badRecords.contains(record)) creator.WriteBadRow();
    creator.Finish();
  }

  void WriteData() {
    DataFile = Folder + "/data.jsonl";
    WriteBytes(DataFile,
               "{\"id\":7,\"name\":\"A\\\"B\"}\n"
               "{\"id\":8,\"name\":\"line\\r\\nbreak\"}\n"
               "{\"id\":9,\"name\":\"Zoë, \\\"the\\\" one\"}\n");
  }

  QString Folder;
  QString DataFile;
};

}  // namespace

TEST_F(BadFileTest, RejectedRecordsAreQuotedOneLineEachAfterTheByteOrderMarkAndHeader) {
  WriteData();
  TBadFileCreator creator;
  Run(creator, {1, 2, 3});
  EXPECT_TRUE(creator.HasBadRows());
  EXPECT_EQ(creator.FileName(), Folder + "/data_bad.txt");
  EXPECT_EQ(ReadBytes(Folder + "/data_bad.txt"),
            QByteArray("\xEF\xBB\xBF\"id\",\"name\"\r\n"
                       "\"7\",\"A\"\"B\"\r\n"
                       "\"8\",\"line break\"\r\n"
                       "\"9\",\"Zo\xC3\xAB, \"\"the\"\" one\"\r\n"));
}

TEST_F(BadFileTest, ARunWithoutRejectedRecordsRemovesAnOlderFile) {
  WriteData();
  WriteBytes(Folder + "/data_bad.txt", "from an earlier run");
  TBadFileCreator creator;
  Run(creator, {});
  EXPECT_FALSE(creator.HasBadRows());
  EXPECT_FALSE(QFile::exists(Folder + "/data_bad.txt"));
}

TEST_F(BadFileTest, ASecondRunReplacesTheFirstAndKeepsTheCheckFileAsBackup) {
  WriteData();
  TBadFileCreator creator;
  Run(creator, {1, 2});
  Run(creator, {3});
  EXPECT_EQ(ReadBytes(Folder + "/data_bad.txt"),
            QByteArray("\xEF\xBB\xBF\"id\",\"name\"\r\n\"9\",\"Zo\xC3\xAB, \"\"the\"\" one\"\r\n"));
  EXPECT_EQ(ReadBytes(Folder + "/data_bad.txt.bak"), QByteArray("\r\n"));
}

TEST_F(BadFileTest, WhenTheSourceFolderTakesNoFileTheDocumentsFolderDoes) {
  WriteData();
  // A folder in the way of the file name makes creating the file fail, even for root.
  QDir().mkpath(Folder + "/data_bad.txt");
  TBadFileCreator creator;
  Run(creator, {2});
  const QString fallback = TestHome() + "/Documents/Quillmarrow/data_bad.txt";
  EXPECT_EQ(creator.FileName(), fallback);
  EXPECT_EQ(ReadBytes(fallback), QByteArray("\xEF\xBB\xBF\"id\",\"name\"\r\n\"8\",\"line break\"\r\n"));
}
