// The bad-rows file on disk: the records as their source had them (or quoted values for readers
// without source texts), fallback folder, deletion, the backup of the check file.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/UBadFileCreator.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonReader.h"
#include "reading/UBlockTextReader.h"
#include "reading/UDataReader.h"

namespace {

class BadFileTest : public ::testing::Test {
 protected:
  // Each test gets its own folder. The bad file sits beside the data file and takes its base name,
  // so data.jsonl gives data_bad.txt.
  void SetUp() override { Folder = MakeTestFolder("bad"); }
  void TearDown() override {
    // Both caches are cleared through the class, so entries built for one test's files do not
    // carry into the next.
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
  }

  // Opens data.jsonl and files the records whose 1-based numbers are given.
  void Run(TBadFileCreator& creator, const QList<int>& badRecords) {
    TJsonReader reader;
    reader.SetFileName(DataFile);
    reader.Open();
    // The order is Init, StartCreate, the WriteBadRow calls, then Finish. The loop starts at index
    // 1 and counts records from 1, matching the numbers in badRecords.
    creator.Init(&reader);
    creator.StartCreate();
    reader.GotoIndex(1);
    for (int record = 1; reader.HasNext(); ++record, reader.Next())
      if (badRecords.contains(record)) creator.WriteBadRow();
    creator.Finish();
  }

  void WriteData() {
    DataFile = Folder + "/data.jsonl";
    // The records hold an escaped quote, an escaped CRLF and a non-ASCII character, which the bad
    // file must reproduce byte for byte.
    WriteBytes(DataFile,
               "{\"id\":7,\"name\":\"A\\\"B\"}\n"
               "{\"id\":8,\"name\":\"line\\r\\nbreak\"}\n"
               "{\"id\":9,\"name\":\"Zoë, \\\"the\\\" one\"}\n");
  }

  QString Folder;
  QString DataFile;
};

}  // namespace

TEST_F(BadFileTest, RejectedJsonRecordsAreTheirSourceTextsExactlyAfterTheByteOrderMark) {
  // No header, nothing quoted or replaced: the file loads the records again as they were.
  WriteData();
  TBadFileCreator creator;
  Run(creator, {1, 2, 3});
  EXPECT_TRUE(creator.HasBadRows());
  EXPECT_EQ(creator.FileName(), Folder + "/data_bad.txt");
  // A UTF-8 byte order mark comes first, then each record's source text unchanged with escapes as
  // written, each ended by CRLF.
  EXPECT_EQ(ReadBytes(Folder + "/data_bad.txt"),
            QByteArray("\xEF\xBB\xBF{\"id\":7,\"name\":\"A\\\"B\"}\r\n"
                       "{\"id\":8,\"name\":\"line\\r\\nbreak\"}\r\n"
                       "{\"id\":9,\"name\":\"Zo\xC3\xAB, \\\"the\\\" one\"}\r\n"));
}

TEST_F(BadFileTest, RowsOfADocumentAreTheirNodesAsCompactJson) {
  DataFile = Folder + "/doc.json";
  WriteBytes(DataFile, "{\"data\": [\n  {\"id\": 1, \"s\": \"\\ud800 a/b\"},\n  {\"id\": 2, \"tags\": [1, 2]}\n]}\n");
  TJsonReader reader;
  reader.SetFileName(DataFile);
  reader.DataItem = "{}|data";
  reader.Open();
  TBadFileCreator creator;
  creator.Init(&reader);
  creator.StartCreate();
  reader.GotoIndex(1);
  // Copied now, written after the reader moved on, as a record the server lost later is.
  const TRecordCopy first = reader.CopyRecord();
  reader.Next();
  creator.WriteBadRow();
  // The copy taken before Next is written last, so record 2 precedes record 1 in the file.
  creator.WriteRecord(first);
  creator.Finish();
  EXPECT_EQ(ReadBytes(Folder + "/doc_bad.txt"),
            QByteArray("\xEF\xBB\xBF{\"id\":2,\"tags\":[1,2]}\r\n{\"id\":1,\"s\":\"\\uD800 a\\/b\"}\r\n"));
}

TEST_F(BadFileTest, ReadersWithoutSourceTextsGetQuotedValuesOneLineEachAfterAHeader) {
  // This reader has no source text for its rows. Open sets FHasFieldNames, and the file then
  // starts with a header of quoted column names.
  struct TValuesReader : TDataReader {
    void Open() override { FHasFieldNames = true; }
    void Close() override {}
    void GotoIndex(int) override {}
    bool HasNext() const override { return false; }
    void Next() override {}
    QString ColumnName(int index) const override { return index ? "name" : "id"; }
    QString ColumnValue(int index) const override { return index ? Name : "7"; }
    int RowCount() const override { return 1; }
    int ColumnCount() const override { return 2; }
    QString Description() const override { return {}; }
    QString BadFileName() const override { return File; }
    QString File, Name;
  } reader;
  reader.File = Folder + "/values_bad.txt";
  reader.Open();
  TBadFileCreator creator;
  creator.Init(&reader);
  creator.StartCreate();
  for (const QString name : {"A\"B", "line\r\nbreak"}) {
    reader.Name = name;
    creator.WriteBadRow();
  }
  creator.Finish();
  // Each value is double-quoted with inner quotes doubled. The CRLF inside a value becomes one
  // space, so every row stays on one line.
  EXPECT_EQ(ReadBytes(reader.File), QByteArray("\xEF\xBB\xBF\"id\",\"name\"\r\n\"7\",\"A\"\"B\"\r\n\"7\",\"line break\"\r\n"));
}

TEST_F(BadFileTest, ARunWithoutRejectedRecordsRemovesAnOlderFile) {
  WriteData();
  // The stale file must be gone after a run that rejects nothing.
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
  EXPECT_EQ(ReadBytes(Folder + "/data_bad.txt"), QByteArray("\xEF\xBB\xBF{\"id\":9,\"name\":\"Zo\xC3\xAB, \\\"the\\\" one\"}\r\n"));
  // The first run's file is replaced by the second's, and the .bak next to it holds the check
  // file, here a single CRLF.
  EXPECT_EQ(ReadBytes(Folder + "/data_bad.txt.bak"), QByteArray("\r\n"));
}

TEST_F(BadFileTest, WhenTheSourceFolderTakesNoFileTheDocumentsFolderDoes) {
  WriteData();
  // A folder in the way of the file name makes creating the file fail, even for root.
  QDir().mkpath(Folder + "/data_bad.txt");
  TBadFileCreator creator;
  Run(creator, {2});
  // When the source folder cannot take the file, the name falls back to Documents/Quillmarrow
  // under the test home.
  const QString fallback = TestHome() + "/Documents/Quillmarrow/data_bad.txt";
  EXPECT_EQ(creator.FileName(), fallback);
  EXPECT_EQ(ReadBytes(fallback), QByteArray("\xEF\xBB\xBF{\"id\":8,\"name\":\"line\\r\\nbreak\"}\r\n"));
}
