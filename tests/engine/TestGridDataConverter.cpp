// The record loop over real JSON files: counting, error limit, stop requests, the debug lines
// that are counted, and what reaches the bad-rows file.

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include "TestFeedback.h"
#include "TestSupport.h"
#include "engine/UConvertItem.h"
#include "engine/UGridDataConverter.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonReader.h"
#include "json/UdwsJSON.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "reading/UBlockTextReader.h"
#include "reading/UDataReader.h"
#include "writing/UDataWriter.h"

namespace {

// Records every value it is given and fails where the test says.
class TScriptedWriter : public TDataWriter {
 public:
  // Names is a public field so a test can change the column set, as the three-column test does
  // with "extra".
  QStringList FieldNames() const override { return Names; }
  void BeforeWork() override {
    Calls.append("BeforeWork");
    // The call is recorded before the throw, so Calls shows BeforeWork even for a run whose writer
    // cannot begin.
    if (FailBeforeWork) throw Exception("cannot begin");
  }
  void AfterWork() override {
    Calls.append("AfterWork");
    if (FailAfterWork) throw Exception("cannot end");
  }
  // Started is the record number FailSetValue sees, so the first record is 1 and it counts every
  // record begun, including ones that later fail.
  void StartRecord() override {
    Current.clear();
    ++Started;
  }
  void SetValue(int index, const QString& value) override {
    // The check comes before the append, so a rejected value never reaches Current, and the
    // message carries the value that was refused.
    if (FailSetValue && FailSetValue(Started, index)) throw Exception("value rejected: " + value);
    Current.append(value);
  }
  // Record is raised before OnWrite and FailWrite run, so both see a 1-based number of Write
  // calls. The row is added only when FailWrite does not throw: with a failure on record 2, Rows
  // holds "1|n1", "3|n3", and so on.
  void Write() override {
    ++Record;
    if (OnWrite) OnWrite(Record);
    if (FailWrite && FailWrite(Record)) throw Exception(QString("statement failed for record %1").arg(Record));
    Rows.append(Current.join('|'));
  }
  // The tests expect the converter's DestText to be this exact text.
  QString Description() const override { return "To Table: orders"; }

  QStringList Names{"id", "name"};
  QStringList Calls, Rows, Current;
  int Started = 0;  // records begun so far
  int Record = 0;   // records offered to Write so far
  // column is 0-based: column 2 is the third value of a record.
  std::function<bool(int record, int column)> FailSetValue;  // record: 1-based
  std::function<bool(int record)> FailWrite;
  std::function<void(int record)> OnWrite;
  bool FailBeforeWork = false;
  bool FailAfterWork = false;
};

// A convert item whose reader, writer, error limit and multi-item flag are plain fields that each
// test sets directly.
class TTestConvertItem : public TConvertItem {
 public:
  // Counts the calls; one Execute is expected to prepare the item once.
  void Prepare() override { ++Prepared; }
  // Hands the opened reader to the bad-rows file creator; the tests then expect failed records in
  // <base>_bad.txt beside the source, e.g. orders.jsonl gives orders_bad.txt.
  void DoAfterDataReaderOpen() override { BadFileCreator()->Init(Reader); }
  TDataReader* DataReader() const override { return Reader; }
  TDataWriter* DataWriter() const override { return Writer; }
  // 50 is above any record count used here, so by default no run reaches the limit.
  int ErrorsToAllow() const override { return Errors; }
  // When true, the converter begins the shared writer and leaves its AfterWork to the session; see
  // the multi-item test.
  bool IsMultiItem() const override { return Multi; }

  TDataReader* Reader = nullptr;
  TDataWriter* Writer = nullptr;
  int Errors = 50;
  int Prepared = 0;
  bool Multi = false;
};

// Keeps every log text as sent; Count matches by prefix, which includes the level tag and tab,
// e.g. "[debug]\t".
struct TRecordingAppender : TLogAppender {
  void Append(const QString& text) override { Texts.append(text); }
  int Count(const QString& start) const {
    return static_cast<int>(std::count_if(Texts.begin(), Texts.end(), [&](const QString& t) { return t.startsWith(start); }));
  }
  QStringList Texts;
};

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = MakeTestFolder("convert");
    // The appender is removed again in TearDown, so the global logger does not keep a pointer to
    // this fixture after it is destroyed.
    TLog::GetLogger().AddAppender(&Log);
    Item.Writer = &Writer;
    Converter.SetConvertItem(&Item);
  }
  void TearDown() override {
    TLog::GetLogger().RemoveAppender(&Log);
    // Both caches are cleared through static calls, so a parse or line count from one test's file
    // cannot serve the next test.
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
  }

  // A JSON Lines file of n records {"id":i,"name":"n<i>"}.
  QString WriteRecords(const QString& name, int n) {
    QByteArray content;
    // For n = 2 the file is {"id":1,"name":"n1"} and {"id":2,"name":"n2"}, one per line, and the
    // writer records them as "1|n1" and "2|n2".
    for (int i = 1; i <= n; ++i) content += QString("{\"id\":%1,\"name\":\"n%1\"}\n").arg(i).toUtf8();
    const QString fileName = Folder + '/' + name;
    WriteBytes(fileName, content);
    return fileName;
  }

  void UseFile(const QString& fileName) {
    Reader.SetFileName(fileName);
    // With "[]" each line of a JSON Lines file is read as one record.
    Reader.DataItem = "[]";
    // Resets the item to the plain reader, which undoes a test's earlier wrapper reader.
    Item.Reader = &Reader;
  }

  QString Folder;
  TRecordingAppender Log;
  TJsonReader Reader;
  TScriptedWriter Writer;
  TTestConvertItem Item;
  TGridDataConverter Converter;
};

}  // namespace

TEST_F(ConverterTest, EveryRecordIsCopiedColumnByColumnAndTheStatusCounts) {
  UseFile(WriteRecords("ten.jsonl", 10));
  TTestFeedback feedback;
  Converter.SetFeedback(&feedback);
  QStringList events;
  TConvertStatus& status = Converter.Status();
  status.OnStart = [&] { events.append("start"); };
  status.OnFinish = [&] { events.append("finish"); };
  status.OnProgress = [&] { events.append(QString("progress %1").arg(status.SucceededRows)); };

  EXPECT_TRUE(Converter.Execute());
  EXPECT_EQ(Writer.Rows.size(), 10);
  EXPECT_EQ(Writer.Rows.first(), "1|n1");
  EXPECT_EQ(Writer.Calls, (QStringList{"BeforeWork", "AfterWork"}));
  EXPECT_EQ(status.TotalRows, 10);
  EXPECT_EQ(status.SucceededRows, 10);
  EXPECT_EQ(status.FailedRows, 0);
  EXPECT_EQ(status.SourceText, "From File: " + Folder + "/ten.jsonl");
  EXPECT_EQ(status.DestText, "To Table: orders");
  EXPECT_EQ(feedback.EventsProcessed, 10);
  // Ten per-record progress calls plus one at the end.
  EXPECT_EQ(feedback.ProgressCalls, 11);  // every record, and the end
  EXPECT_EQ(feedback.FinishedRecords, QList<int>{10});
  EXPECT_EQ(events.first(), "start");
  // OnProgress runs after the first record is counted, so it sees SucceededRows at 1, not 0.
  EXPECT_EQ(events.at(1), "progress 1");
  EXPECT_EQ(events.last(), "finish");
  EXPECT_EQ(Converter.LoopCount(), 10);
  EXPECT_EQ(Item.Prepared, 1);
  EXPECT_TRUE(Log.Texts.contains("[debug]\tCalcTotalRows: 10"));
  EXPECT_TRUE(Log.Texts.contains("[debug]\tTGridDataConverter.SetupNeedDebugOnRecordLevel: -1"));
  // No record failed, so no bad-rows file was created.
  EXPECT_FALSE(QFile::exists(Folder + "/ten_bad.txt"));
}

TEST_F(ConverterTest, AWindowWithoutRecordsNeverEntersTheLoop) {
  UseFile(WriteRecords("three.jsonl", 3));
  // A window over the three-record file that holds no records: Execute succeeds with TotalRows 0
  // and the writer gets no row.
  TPartRowDataReader window(&Reader, 1, 0);
  Item.Reader = &window;
  EXPECT_TRUE(Converter.Execute());
  EXPECT_EQ(Converter.Status().TotalRows, 0);
  EXPECT_EQ(Converter.Status().SucceededRows, 0);
  EXPECT_TRUE(Writer.Rows.isEmpty());

  // A file of comments has no records at all: that is no run of nothing, but an empty file.
  const QString comments = Folder + "/comments.jsonl";
  // Only comment and blank lines, so the reader finds no record.
  WriteBytes(comments, "# nothing\n\n# here\n");
  UseFile(comments);
  Writer.Calls.clear();
  try {
    Converter.Execute();
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "The file is empty: " + comments);
  }
  // The empty-file error comes before the writer is begun.
  EXPECT_TRUE(Writer.Calls.isEmpty());
}

TEST_F(ConverterTest, TheErrorLimitStopsAfterTheRecordThatPassesIt) {
  const struct {
    int ErrorsToAllow;
    int RecordsTried;
    const char* StopReason;
  } cases[] = {{3, 4, "Maxinum error count (3) exceeded. "}, {0, 10, ""}, {-1, 10, ""}, {50, 10, ""}};
  const QString fileName = WriteRecords("all-fail.jsonl", 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ErrorsToAllow);
    // A fresh writer per case, so Record counts the calls of this run alone while the converter is
    // reused.
    TScriptedWriter writer;
    writer.FailWrite = [](int) { return true; };
    Item.Writer = &writer;
    Item.Errors = c.ErrorsToAllow;
    QStringList stops;
    Converter.Status().OnStop = [&] { stops.append(Converter.Status().StopReason); };
    UseFile(fileName);
    EXPECT_TRUE(Converter.Execute());
    EXPECT_EQ(writer.Record, c.RecordsTried);
    EXPECT_EQ(Converter.Status().FailedRows, c.RecordsTried);
    EXPECT_EQ(Converter.Status().StopReason, c.StopReason);
    EXPECT_EQ(stops.size(), QString(c.StopReason).isEmpty() ? 0 : 1);
  }
}

TEST_F(ConverterTest, ARejectedValueFilesTheRecordAndTheNextOneGoesThrough) {
  UseFile(WriteRecords("orders.jsonl", 8));
  Writer.Names = {"id", "name", "extra"};
  // The reader adds a third column holding the file's name, which is what column 2 refers to
  // below.
  Reader.AddFileNameColumn = true;  // three columns: id, name, FileName
  // Only the FileName value of record 5 is refused; the record is dropped and record 6 goes
  // through.
  Writer.FailSetValue = [](int record, int column) { return record == 5 && column == 2; };
  QStringList errors;
  Converter.Status().OnError = [&] { errors.append(Converter.Status().LastError); };

  EXPECT_TRUE(Converter.Execute());
  ASSERT_GE(errors.size(), 1);
  EXPECT_TRUE(errors.first().startsWith("Set Value Error, at  Row 5, Col: 2 [FileName], Value: orders.jsonl\r\nvalue rejected"))
      << errors.first().toStdString();
  EXPECT_EQ(Writer.Rows.size(), 7);
  // Index 4 is record 6, because record 5 never reached Rows.
  EXPECT_EQ(Writer.Rows.at(4), "6|n6|orders.jsonl");
  EXPECT_EQ(Converter.Status().FailedRows, 1);
  EXPECT_EQ(Converter.Status().SucceededRows, 7);
  const QString badFile = Folder + "/orders_bad.txt";
  // The bad-rows file starts with a UTF-8 byte order mark and ends each record with CRLF.
  EXPECT_EQ(ReadBytes(badFile), QByteArray("\xEF\xBB\xBF{\"id\":5,\"name\":\"n5\"}\r\n"));
  // Eight records read, so the closing notice names index 9, one past the last.
  EXPECT_EQ(errors.last(), "On record index 9, Please see the Bad File: " + badFile + ".");
}

TEST_F(ConverterTest, WriteFailuresAreLoggedWithPositionTwentyTimesThenOnceMore) {
  UseFile(WriteRecords("many.jsonl", 30));
  Writer.FailWrite = [](int) { return true; };
  // 0 sets no error limit, so all 30 records fail without a stop.
  Item.Errors = 0;
  int errorEvents = 0;
  Converter.Status().OnError = [&] { ++errorEvents; };
  EXPECT_TRUE(Converter.Execute());
  // Debug lines with the position come for the first 20 write failures only; failures 21 to 30
  // give the single "Error Count>20" line.
  EXPECT_EQ(Log.Count("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write  Row "), 20);
  EXPECT_EQ(Log.Count("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20"), 1);
  EXPECT_TRUE(Log.Texts.contains("[debug]\tTGridDataConverter.ConvertOneRecord DataWriter.Write  Row 1: statement failed for record 1"));
  // Only the first five record errors reach the error log; every one fires the event.
  EXPECT_EQ(Log.Count("[error]\tstatement failed for record"), 5);
  // LastError below names index 31, one past the 30 records.
  EXPECT_EQ(errorEvents, 31);  // 30 records and the closing bad-file notice
  EXPECT_EQ(Converter.Status().SucceededRows, 0);
  EXPECT_TRUE(Converter.Status().LastError.startsWith("On record index 31, Please see the Bad File: "));
}

TEST_F(ConverterTest, TheWriteErrorTextListsEveryColumnTrimmedAndTheStartOfALongValue) {
  const QString fileName = Folder + "/blanks.jsonl";
  const QByteArray longValue = QByteArray(1000, 'a') + QByteArray(200000, 'b');
  // Record 1's name has leading spaces and a trailing tab; record 2's name is 201000 characters
  // long.
  WriteBytes(fileName, "{\"id\":1,\"name\":\"  padded\\t\"}\n{\"id\":2,\"name\":\"" + longValue + "\"}\n");
  UseFile(fileName);
  Writer.FailWrite = [](int) { return true; };
  QStringList errors;
  Converter.Status().OnError = [&] { errors.append(Converter.Status().LastError); };
  EXPECT_TRUE(Converter.Execute());
  ASSERT_GE(errors.size(), 2);
  // Values are trimmed in the text, and Length is that of the trimmed value: "  padded\t" shows as
  // "padded", Length 6.
  EXPECT_EQ(errors.at(0),
            "Write Data Error, at:  Row 1\r\nCol: 0  Value: 1  Length: 1\r\nCol: 1  Value: padded  Length: 6\r\n"
            "\r\nstatement failed for record 1");
  // The bad-rows file has the value whole; the log line its first 1000 characters and its length.
  EXPECT_EQ(errors.at(1), "Write Data Error, at:  Row 2\r\nCol: 0  Value: 2  Length: 1\r\nCol: 1  Value: " +
                              QString(1000, u'a') + "...  Length: 201000\r\n\r\nstatement failed for record 2");
}

TEST_F(ConverterTest, AStopRequestEndsTheRunBeforeTheNextRecordWithoutAdjustingTheTotal) {
  UseFile(WriteRecords("stop.jsonl", 10));
  Writer.OnWrite = [&](int record) {
    // Stop is asked for inside record 3's Write: that record still completes and counts, and
    // record 4 is never begun.
    if (record == 3) Converter.Stop();
  };
  EXPECT_TRUE(Converter.Execute());
  EXPECT_EQ(Writer.Rows.size(), 3);
  EXPECT_TRUE(Converter.Stopped());
  EXPECT_EQ(Converter.Status().SucceededRows, 3);
  // The total stays at the ten the reader announced, since the run stopped rather than running out
  // of records.
  EXPECT_EQ(Converter.Status().TotalRows, 10);
}

TEST_F(ConverterTest, FewerRecordsThanAnnouncedAdjustTheTotal) {
  class TShortReader : public TDataReader {
   public:
    // FRecordCounter is the 1-based current record; HasNext turns false after record 8 while
    // RowCount announces 10.
    void Open() override { FRecordCounter = 1; }
    void Close() override {}
    void GotoIndex(int n) override { FRecordCounter = n; }
    bool HasNext() const override { return FRecordCounter <= 8; }
    void Next() override { ++FRecordCounter; }
    QString ColumnName(int) const override { return "id"; }
    QString ColumnValue(int) const override { return QString::number(FRecordCounter); }
    int RowCount() const override { return 10; }
    int ColumnCount() const override { return 1; }
    QString Description() const override { return "From File: short"; }
    QString BadFileName() const override { return QString(); }
  } reader;
  Item.Reader = &reader;
  Writer.Names = {"id"};
  EXPECT_TRUE(Converter.Execute());
  EXPECT_EQ(Writer.Rows.size(), 8);
  // The run found 8 records, not the 10 announced, and TotalRows follows what it found.
  EXPECT_EQ(Converter.Status().TotalRows, 8);
}

TEST_F(ConverterTest, ARecordThatDoesNotParseIsOneFailedRecordAndTheRunGoesOn) {
  const QString fileName = Folder + "/broken.jsonl";
  WriteBytes(fileName, "{\"id\":1,\"name\":\"a\"}\n{\"id\":2,\"name\":\"b\"}\n{\"id\":3,\"name\":\"c\"}\n"
                       "{\"id\":4,\"name\":\"d\"}\n{\"id\":5,\"name\":\"e\"}\n{\"id\":6,\"name\":x}\n{\"id\":7,\"name\":\"g\"}\n");
  UseFile(fileName);
  // Record counts Write calls; record 6 never reaches Write, so call 2 is id 2.
  Writer.FailWrite = [](int record) { return record == 2; };
  QStringList errors;
  Converter.Status().OnError = [&] { errors.append(Converter.Status().LastError); };
  EXPECT_TRUE(Converter.Execute());
  EXPECT_EQ(Writer.Rows, (QStringList{"1|a", "3|c", "4|d", "5|e", "7|g"}));
  EXPECT_EQ(Converter.Status().FailedRows, 2);
  EXPECT_EQ(Converter.Status().SucceededRows, 5);
  ASSERT_EQ(errors.size(), 3);
  EXPECT_TRUE(errors.at(1).startsWith("Read Data Error, at:  Row 6\r\nInvalid value start character \"x\", at line 1, col 16\r\n"
                                      "Can not parse JSON on line 6 in file \"" + fileName + "\""))
      << errors.at(1).toStdString();
  // Both failed records as the file has them, the one that does not parse included.
  EXPECT_EQ(ReadBytes(Folder + "/broken_bad.txt"),
            QByteArray("\xEF\xBB\xBF{\"id\":2,\"name\":\"b\"}\r\n{\"id\":6,\"name\":x}\r\n"));
}

TEST_F(ConverterTest, AReaderThatFailsBetweenRecordsStillEndsTheWriterAndKeepsItsCounts) {
  // A failure outside the records (the file cannot be read on) ends the run by exception; what was
  // written before stays: the writer is ended, and the counts say what it took.
  struct TFailingReader : TFilterDataReader {
    using TFilterDataReader::TFilterDataReader;
    void Next() override {
      // RecordIndex is 4 after the fourth record, so moving on to the fifth throws.
      if (RecordIndex() == 4) throw EInOutError("Cannot read file \"items.jsonl\": device error");
      TFilterDataReader::Next();
    }
  };
  UseFile(WriteRecords("items.jsonl", 8));
  TFailingReader failing(&Reader);
  Item.Reader = &failing;
  Writer.FailWrite = [](int record) { return record == 2; };  // leaves a bad-rows file open
  EXPECT_THROW(Converter.Execute(), EInOutError);
  // CurrentStep names the step that was running when the exception left Execute.
  EXPECT_EQ(Converter.CurrentStep(), "Next");
  EXPECT_EQ(Writer.Calls, (QStringList{"BeforeWork", "AfterWork"}));
  EXPECT_EQ(Writer.Rows, (QStringList{"1|n1", "3|n3", "4|n4"}));
  EXPECT_EQ(Converter.Status().SucceededRows, 3);
  EXPECT_EQ(Converter.Status().FailedRows, 1);
  // Uninit finished the bad-rows file: closed, with the record that failed.
  EXPECT_EQ(ReadBytes(Folder + "/items_bad.txt"), QByteArray("\xEF\xBB\xBF{\"id\":2,\"name\":\"n2\"}\r\n"));
}

TEST_F(ConverterTest, ARunOfSeveralItemsBeginsTheSharedWriterOnceAndLeavesTheEndToTheSession) {
  const QString fileName = WriteRecords("items.jsonl", 2);
  Item.Multi = true;
  // Starts the session before the items, so the three Executes below share one writer.
  Item.StartSessionRun();
  for (int item = 0; item < 3; ++item) {
    UseFile(fileName);
    EXPECT_TRUE(Converter.Execute());
  }
  EXPECT_EQ(Writer.Calls, QStringList{"BeforeWork"});
  // Two records from each of the three items.
  EXPECT_EQ(Writer.Rows.size(), 6);

  // A single item begins and ends its writer itself.
  TScriptedWriter single;
  Item.Writer = &single;
  Item.Multi = false;
  UseFile(fileName);
  EXPECT_TRUE(Converter.Execute());
  EXPECT_EQ(single.Calls, (QStringList{"BeforeWork", "AfterWork"}));
}

TEST_F(ConverterTest, FailuresToStartOrEndTheWriter) {
  UseFile(WriteRecords("start.jsonl", 3));
  Writer.FailBeforeWork = true;
  try {
    Converter.Execute();
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "cannot begin");
  }
  // The writer fails before any record, so the error names index 1.
  EXPECT_EQ(Converter.Status().LastError, "On record index 1, cannot begin");
  EXPECT_TRUE(Writer.Rows.isEmpty());

  TScriptedWriter ending;
  ending.FailAfterWork = true;
  Item.Writer = &ending;
  bool finished = false;
  Converter.Status().OnFinish = [&] { finished = true; };
  EXPECT_TRUE(Converter.Execute());
  EXPECT_EQ(ending.Rows.size(), 3);
  // OnFinish is not fired when AfterWork throws, yet Execute returns true and all three rows are
  // written.
  EXPECT_FALSE(finished);
  // Three records written, so the error names index 4, one past them.
  EXPECT_EQ(Converter.Status().LastError, "On record index 4, cannot end");
}
