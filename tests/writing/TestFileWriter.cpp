/*
 * Tests the file writer and the database writer without a database. They cover how file names
 * expand date and time macros, how opening a file keeps the previous one as a backup and starts
 * with each encoding's bytes, how delimited text is quoted, and the error for a folder that cannot
 * be made. Each test builds its writer directly and checks the bytes on disk or the values the
 * writer reports.
 */
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UException.h"
#include "typing/UTableStruct.h"
#include "writing/UDataWriter.h"
#include "writing/UTxtWriter.h"

TEST(FileWriter, DateAndTimeMacrosInTheFileName) {
  const QDateTime when(QDate(2020, 3, 5), QTime(7, 8, 9));
  const struct {
    const char* Name;
    const char* Expanded;
  } cases[] = {{"out_#yyyy##mm##dd#.sql", "out_20200305.sql"},
               {"log-#HH#-#MI#-#SS#.txt", "log-07-08-09.txt"},
               {"plain.sql", "plain.sql"},
               {"a#b.sql", "a#b.sql"}};
  // A '#' that does not start a known macro, as in "a#b.sql", is left as written.
  for (const auto& c : cases) EXPECT_EQ(TFileWriter::ExpandFileName(c.Name, when), c.Expanded);

  TTxtWriter writer;
  writer.SetFileName("/tmp/x_#yyyy#.sql");
  // Without a given moment, the expansion uses the current date.
  EXPECT_EQ(writer.ExpandedFileName(), QString("/tmp/x_%1.sql").arg(QDate::currentDate().year()));
  EXPECT_EQ(writer.Description(), "To File: " + writer.ExpandedFileName());
}

TEST(FileWriter, OpeningKeepsThePreviousFileAsBackupAndWritesTheEncodingsMark) {
  // The two innermost folders do not exist yet; OpenFile has to create them.
  const QString folder = MakeTestFolder("writer") + "/new/deeper";
  const QString name = folder + "/out.txt";
  const struct {
    const char* Encoding;
    QByteArray Bytes;
  } cases[] = {
      {"UTF-8 + BOM", QByteArray("\xEF\xBB\xBF") + "\xC3\xA9"},
      {"UTF-8", "\xC3\xA9"},
      {"ANSI", "\xC3\xA9"},
      {"Unicode", QByteArray("\xFF\xFE\xE9\x00", 4)},
      {"Unicode Big Endian", QByteArray("\xFE\xFF\x00\xE9", 4)},
      {"", QByteArray("\xE9\x00", 2)},
  };
  QByteArray previous;
  // Every case writes to the same file. From the second case on, the previous case's bytes must be
  // found in the ".bak" copy.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Encoding);
    TTxtWriter writer;
    writer.SetEncoding(c.Encoding);
    writer.SetFileName(name);
    writer.OpenFile();
    writer.WriteText(QString::fromUtf8("é"));
    writer.AfterWork();
    EXPECT_EQ(ReadBytes(name), c.Bytes);
    if (!previous.isNull()) {
      EXPECT_EQ(ReadBytes(name + ".bak"), previous);
    }
    previous = c.Bytes;
  }
}

TEST(FileWriter, DelimitedTextQuotesAsAskedAndKeepsNumbersBareWhenNotQuotingAll) {
  const QString name = MakeTestFolder("writer") + "/rows.csv";
  TTableStruct source;
  source.FieldNames = {"id", "note"};
  source.FieldTypes.Set("id", ftInteger);
  source.FieldTypes.Set("note", ftString);
  TTxtWriter writer;
  writer.InitBySourceTableStruct(source);
  writer.SetEncoding("UTF-8");
  writer.SetFileName(name);
  writer.SetFieldNames({"id", "note"});
  writer.SetTypeLookupNames({"id", "note"});
  writer.SetDelimiter(";");
  writer.SetQuote("'");
  writer.SetWriteHeader(true);
  writer.QuoteAll = false;
  writer.TrailingDelimiter = true;
  writer.BeforeWork();
  writer.StartRecord();
  writer.SetValue(0, "42");
  writer.SetValue(1, "it's\r\nfine \"x\"");
  writer.Write();
  writer.AfterWork();
  // The header and the note are quoted with ', while 42 stays bare because id is an integer and
  // QuoteAll is off. The CRLF inside the note becomes one space, its ' is not doubled, and every
  // line, header included, ends with the trailing delimiter and a CRLF.
  EXPECT_EQ(ReadBytes(name), QByteArray("'id';'note';\r\n42;'it's fine \"x\"';\r\n"));
}

TEST(FileWriter, WritingToAFolderThatCannotBeMadeFailsWithTheName) {
  const QString folder = MakeTestFolder("writer");
  // "file" is a regular file, so the folder "file/sub" cannot be created beneath it.
  WriteBytes(folder + "/file", "x");
  TTxtWriter writer;
  writer.SetFileName(folder + "/file/sub/out.txt");
  try {
    writer.OpenFile();
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_TRUE(error.Message().contains(folder + "/file/sub")) << error.Message().toStdString();
  }
}

TEST(DBWriter, AsksForASourceSampleOnlyForAutoDetectFormats) {
  TDBTableStruct table;
  table.FieldNames = {"id", "created"};
  TDBWriter writer;
  writer.SetTableStruct(&table);
  EXPECT_EQ(writer.FieldNames(), (QStringList{"id", "created"}));
  // No source structure is needed for a table that already has its field names.
  EXPECT_FALSE(writer.NeedInitBySourceTableStruct());
  table.DateFormats.SetValue("created", "yyyy-mm-dd");
  // A fixed date format needs no sample; only "Auto Detect" asks for one.
  EXPECT_FALSE(writer.NeedReadSourceSample());
  table.DateFormats.SetValue("created", "Auto Detect");
  EXPECT_TRUE(writer.NeedReadSourceSample());
  // Both sampled dates put a day above 12 first, so the detected format is day-first. It is
  // written back into the table's DateFormats.
  writer.ReadSourceSample({{"1", "31/01/2020"}, {"2", "13/02/2020"}});
  EXPECT_EQ(table.DateFormats.Value("created"), "dd/mm/yyyy");
}
