// Layouts, the record-reader cache, data-item paths and the JSON reader, on small files written by
// each test.

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonObjectReader.h"
#include "json/UJsonReader.h"
#include "json/UdwsJSON.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "reading/UBlockTextReader.h"
#include "reading/UDataReader.h"

namespace {

// Each test gets a fresh folder and a log recorder. TearDown clears the static reader, line-count
// and debug-log caches, because several tests reuse file names such as orders.jsonl and must not
// get a reader cached by an earlier test.
class JsonReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = MakeTestFolder("json");
    // The appender is registered by address, so it must be removed in TearDown before the fixture
    // and its Log member are destroyed.
    TLog::GetLogger().AddAppender(&Log);
  }
  void TearDown() override {
    TLog::GetLogger().RemoveAppender(&Log);
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TDebugHelper::ClearDebugLog();
  }

  // Returns the full path of the written file, which the tests pass to the readers.
  QString Write(const QString& name, const QByteArray& content) { return WriteFileIn(Folder, name, content); }

  // Every row as "value|value|...", read the way the conversion loop reads.
  static QStringList Rows(TJsonReader& reader) {
    // Rows are 1-based. GotoIndex(1) is skipped when there are none, and each row's FilteredValue
    // per column is joined with "|". A missing member therefore reads as "null" here.
    QStringList rows;
    if (reader.RowCount() > 0) reader.GotoIndex(1);
    while (reader.HasNext()) {
      QStringList values;
      for (int column = 0; column < reader.ColumnCount(); ++column) values.append(reader.FilteredValue(column));
      rows.append(values.join(u'|'));
      reader.Next();
    }
    return rows;
  }

  // The properties are set before Open reads them; tests that change a setting later call Open
  // again.
  std::unique_ptr<TJsonReader> OpenReader(const QString& fileName, const QString& dataItem, int sublevel = 1) {
    auto reader = std::make_unique<TJsonReader>();
    reader->SetFileName(fileName);
    reader->DataItem = dataItem;
    reader->Sublevel = sublevel;
    reader->Open();
    return reader;
  }

  // Collects every log line so tests can look for exact texts such as "[debug]\tText: ...".
  struct TRecordingAppender : TLogAppender {
    void Append(const QString& text) override { Texts.append(text); }
    QStringList Texts;
  } Log;
  QString Folder;
};

// Names the concrete record-reader class the cache chose; any other class is reported as "whole".
QString LayoutOf(const TJsonObjectReader& reader) {
  if (dynamic_cast<const TOneLineJsonObjectReader*>(&reader)) return "one-line";
  if (dynamic_cast<const TMultipleLineJsonObjectReader*>(&reader)) return "multiple-line";
  if (dynamic_cast<const TValueSequenceJsonObjectReader*>(&reader)) return "value sequence";
  return "whole";
}

}  // namespace

// Each row gives file content, the layout the cache should choose and the number of records it
// should count.
TEST_F(JsonReaderTest, LayoutsAndRecordCounts) {
  const struct {
    const char* Name;
    QByteArray Content;
    const char* Layout;
    int Records;
  } cases[] = {
      {"five-lines.jsonl", "{\"a\":1}\n{\"a\":2}\n{\"a\":3}\n{\"a\":4}\n{\"a\":5}\n", "one-line", 5},
      {"hash-comments-on-top.jsonl", "# export\n# of orders\n{\"a\":1}\n{\"a\":2}\n{\"a\":3},\n", "one-line", 3},
      {"single-line.json", "{\"a\":1}\n", "whole", 1},
      {"top-array.json", "[{\"a\":1},\n{\"a\":2}]\n", "whole", 1},
      // Lines that start with "{" and end with "}" or "}," yet close what an earlier line opened.
      {"records-on-their-own-lines.json",
       "{\"shop\": \"x\", \"data\": {\"orders\": [{\"id\": 1},\n  {\"id\": 2},\n  {\"id\": 3}]}}\n", "whole", 1},
      {"closed-after-the-fifth-line.json",
       "{\"data\": [{\"id\": 1},\n{\"id\": 2},\n{\"id\": 3},\n{\"id\": 4},\n{\"id\": 5},\n{\"id\": 6}]}\n", "whole", 1},
      // A broken record left open is a broken record; its file is still JSON Lines.
      {"open-record.jsonl", "{\"a\":1}\n{\"a\": {\"b\": 2}\n{\"a\":3}\n{\"a\":4}\n{\"a\":5}\n", "one-line", 5},
      {"quoted-brackets.jsonl", "{\"a\":\"[{\"}\n{\"a\":\"}]}\\\"]\"}\n", "one-line", 2},
      {"pretty-objects.json", "{\n  \"a\": 1\n},\n{\n  \"a\": 2\n}\n", "multiple-line", 2},
      {"three-by-four.json", "{\n  \"a\": 1,\n  \"b\": 2\n}\n{\n  \"a\": 3,\n  \"b\": 4\n}\n{\n  \"a\": 5,\n  \"b\": 6\n}\n",
       "multiple-line", 3},
      // Counting, not estimating from the first record: 18 lines / 4 would claim 4 records,
      // 15 lines / 7 would drop one.
      {"four-seven-seven.json",
       "{\n \"a\":1,\n \"b\":2\n}\n{\n \"a\":1,\n \"b\":2,\n \"c\":3,\n \"d\":4,\n \"e\":5\n}\n"
       "{\n \"a\":1,\n \"b\":2,\n \"c\":3,\n \"d\":4,\n \"e\":5\n}\n",
       "multiple-line", 3},
      {"seven-four-four.json",
       "{\n \"a\":1,\n \"b\":2,\n \"c\":3,\n \"d\":4,\n \"e\":5\n}\n{\n \"a\":1,\n \"b\":2\n}\n{\n \"a\":1,\n \"b\":2\n}\n",
       "multiple-line", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cache keeps ownership of the reader; the test only borrows the pointer and never deletes
    // it.
    TJsonObjectReader* reader = TJsonNodeCache::GetReader(Write(c.Name, c.Content));
    EXPECT_EQ(LayoutOf(*reader), c.Layout);
    EXPECT_EQ(reader->RecordCount(), c.Records);
  }
}

// Files that hold several values in other arrangements than the two line layouts are read value
// by value; none of their records is dropped, and blank lines are no records.
TEST_F(JsonReaderTest, EveryValueOfAFileIsARecordWhateverItsArrangement) {
  // A first record of 123 lines: the opening brace, 120 members, the "id" line and the closing
  // brace. The second record differs only in its id.
  QByteArray longFirst = "{\n";
  for (int i = 0; i < 120; ++i) longFirst += "  \"m" + QByteArray::number(i) + "\": " + QByteArray::number(i) + ",\n";
  longFirst += "  \"id\": 1\n}\n";
  const struct {
    const char* Name;
    QByteArray Content;
    const char* Layout;
    QStringList Ids;
  } cases[] = {
      {"trailing-blank.jsonl", "{\"id\":1}\n{\"id\":2}\n{\"id\":3}\n\n", "one-line", {"1", "2", "3"}},
      {"blank-inside.jsonl", "\n{\"id\":1}\n\n  \t\n{\"id\":2}\r\n\r\n{\"id\":3}\n", "one-line", {"1", "2", "3"}},
      {"one-line-of-three.json", "{\"id\":1}{\"id\":2} {\"id\":3}", "value sequence", {"1", "2", "3"}},
      {"indented.json", "  {\n    \"id\": 1\n  },\n  {\n    \"id\": 2\n  }\n", "value sequence", {"1", "2"}},
      {"long-first.json", longFirst + QByteArray(longFirst).replace("\"id\": 1", "\"id\": 2") + "\n", "value sequence", {"1", "2"}},
      {"one-document.json", "{\"id\": 7} // the end\n", "whole", {"7"}},
  };
  // The id is the last member of every record, so section(-1) takes the last field of each row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString fileName = Write(c.Name, c.Content);
    EXPECT_EQ(LayoutOf(*TJsonNodeCache::GetReader(fileName)), c.Layout);
    // An empty DataItem reads the records as they are.
    const auto reader = OpenReader(fileName, "");
    QStringList ids;
    for (const QString& row : Rows(*reader)) ids.append(row.section(u'|', -1));
    EXPECT_EQ(ids, c.Ids);
  }
}

// Files holding only white space or comments are reported as empty by the cache.
TEST_F(JsonReaderTest, AFileWithoutAValueIsEmptyAndTextAfterTheValueIsAnError) {
  for (const QByteArray content : {QByteArray(" \n\t\n"), QByteArray("# only\n// comments\n"), QByteArray("/* nothing */")}) {
    const QString fileName = Write("nothing.json", content);
    // The same file name is rewritten with new content, so the cache is cleared to make each
    // content be read afresh rather than found cached.
    TJsonNodeCache::Clear();
    try {
      TJsonNodeCache::GetReader(fileName);
      ADD_FAILURE() << "no error for " << content.toStdString();
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "The file is empty: " + fileName);
    }
  }
  // Text after a whole document's value is parsed and fails, unlike ParseString, which stops at
  // the first value.
  const QString junk = Write("junk.json", "{\"a\":1}\nnot json");
  try {
    TJsonNodeCache::GetReader(junk);
    FAIL() << "no error";
  } catch (const EdwsJSONParseError& error) {
    EXPECT_EQ(error.Message(), "Invalid immediate value, at line 2, col 2 (offset 11)");
  }
}

TEST_F(JsonReaderTest, ABrokenRecordOfASequenceRunsToTheNextRecordAndCostsNoOther) {
  // In the multiple-line layout a broken record ends where the next "{" line starts, and text
  // that fits no record stays with the one before; in a value sequence a broken value runs to
  // the next line that starts with "{".
  const struct {
    // Seen holds a record's first column value, or "line N" taken from the error message for a
    // record that fails.
    const char* Name;
    QByteArray Content;
    const char* Layout;
    QStringList Seen;
  } cases[] = {
      {"broken-pretty.json",
       "{\n  \"id\": 1\n}\n{\n  \"id\": 2,\n  \"name\": \"unterminated\n}\n{\n  \"id\": 3\n}\n{\n  \"id\": 4\n}\ntrailing words\n",
       "multiple-line",
       {"1", "line 4", "3", "line 11"}},
      {"broken-sequence.json",
       "{\"id\": 1}\n{\n  \"id\": 2,\n  \"name\": \"unterminated\n}\n{\n  \"id\": 3\n}\n{\"id\": 4}\ntrailing words\n",
       "value sequence",
       {"1", "line 2", "3", "4", "line 10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString fileName = Write(c.Name, c.Content);
    EXPECT_EQ(LayoutOf(*TJsonNodeCache::GetReader(fileName)), c.Layout);
    const auto reader = OpenReader(fileName, "");
    reader->GotoIndex(1);
    QStringList seen;
    QString texts;
    for (; reader->HasNext(); reader->Next()) {
      // RecordText is taken before CheckRecord, so a broken record still adds its raw text to the
      // total.
      texts += reader->RecordText(reader->CopyRecord());
      try {
        reader->CheckRecord();
        seen.append(reader->ColumnValue(0));
      } catch (const EdwsJSONParseError& error) {
        seen.append("line " + error.Message().section("on line ", 1).section(' ', 0, 0));
      }
    }
    EXPECT_EQ(seen, c.Seen);
    // Every character of the records is in one record's text: nothing fell between them.
    EXPECT_EQ(QString(texts).remove(QRegularExpression("\\s")), QString::fromUtf8(c.Content).remove(QRegularExpression("\\s")));
  }
}

// The columns still come from the records that parse. The bad first record is one failed row, and
// reading goes on with the next.
TEST_F(JsonReaderTest, AFirstRecordThatDoesNotParseIsAFailedRowLikeAnyOther) {
  const QString fileName = Write("bad-first.jsonl", "{\"a\":}\n{\"a\":2}\n");
  const auto reader = OpenReader(fileName, "[]");
  EXPECT_EQ(reader->ColumnNames(), QStringList{"a"});
  EXPECT_THROW(reader->CheckRecord(), EdwsJSONParseError);
  EXPECT_EQ(reader->RecordText(reader->CopyRecord()), "{\"a\":}");
  reader->Next();
  EXPECT_NO_THROW(reader->CheckRecord());
  EXPECT_EQ(reader->ColumnValue(0), "2");
  // A path into that first record cannot go on.
  EXPECT_THROW(OpenReader(fileName, "{}"), EdwsJSONParseError);
}

// Columns appear in order of first appearance within the first eleven records. The blank line
// counts as no record, so "extra" comes from the sixth record and RowCount is 6.
TEST_F(JsonReaderTest, RecordsOfLineLayoutsBecomeRowsWithColumnsFromTheFirstEleven) {
  // The blank line is no record; a member the record lacks reads as null for the writer.
  const QString fileName = Write("orders.jsonl",
                                 "{\"id\":1,\"name\":\"Anna\",\"amount\":1.50}\n"
                                 "{\"id\":2,\"name\":\"José\",\"amount\":-0}\n"
                                 "{\"id\":3}\n{\"id\":4}\n{\"id\":5}\n"
                                 "\n"
                                 "{\"id\":7,\"name\":\"Zoë\",\"extra\":true}\n");
  const auto reader = OpenReader(fileName, "[]");
  EXPECT_EQ(reader->RowCount(), 6);
  EXPECT_EQ(reader->ColumnNames(), (QStringList{"id", "name", "amount", "extra"}));
  EXPECT_EQ(Rows(*reader), (QStringList{"1|Anna|1.50|null", "2|José|-0|null", "3|null|null|null", "4|null|null|null",
                                        "5|null|null|null", "7|Zoë|null|true"}));
  // Diagnostics and the samples see the missing member as empty, an empty string as empty too.
  reader->GotoIndex(3);
  EXPECT_EQ(reader->ColumnValue(1), "");

  // A member first seen in the twelfth record is a column only when the session names it.
  QByteArray late;
  // Eleven records with only "id", then a twelfth with two new members, so the new members fall
  // outside the first eleven.
  for (int i = 1; i <= 11; ++i) late += "{\"id\":" + QByteArray::number(i) + "}\n";
  late += "{\"id\":12,\"late\":\"x\",\"Other\":\"y\"}\n";
  const QString lateFile = Write("late.jsonl", late);
  EXPECT_EQ(OpenReader(lateFile, "[]")->ColumnNames(), QStringList{"id"});
  auto named = std::make_unique<TJsonReader>();
  named->SetFileName(lateFile);
  // Named columns are added even when first seen late, and the lower-case "other" picks up the
  // member "Other".
  named->RequiredColumns = {"id", "late", "other"};
  named->Open();
  EXPECT_EQ(named->ColumnNames(), (QStringList{"id", "late", "other"}));
  // mid(10) keeps the rows of records 11 and 12.
  EXPECT_EQ(Rows(*named).mid(10), (QStringList{"11|null|null", "12|x|y"}));
}

// Both readers use the file's one cached record reader. Although the first moved it to record 3,
// the second still reads from record 1 right after Open.
TEST_F(JsonReaderTest, NextWorksDirectlyAfterOpenEvenWhenTheCachedReaderWasMovedOn) {
  const QString fileName = Write("lines.jsonl", "{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n");
  const auto first = OpenReader(fileName, "");
  first->GotoIndex(3);
  const auto second = OpenReader(fileName, "");
  QStringList values;
  for (; second->HasNext(); second->Next()) values.append(second->ColumnValue(0));
  EXPECT_EQ(values, (QStringList{"1", "2", "3"}));
}

// At sublevel 1, nested values become columns holding their compact JSON; string values such as
// "a/b" are given unescaped.
TEST_F(JsonReaderTest, AWholeDocumentIsFlattenedToTheSublevel) {
  const QString fileName = Write(
      "record.json",
      "{\"id\":1,\"tags\":[\"x\",\"y\"],\"addr\":{\"city\":\"P\",\"zip\":\"1\"},"
      "\"items\":[{\"sku\":\"a\",\"qty\":2},{\"sku\":\"b\",\"price\":3}],\"url\":\"a/b\",\"none\":null}");
  const auto level1 = OpenReader(fileName, "{}");
  EXPECT_EQ(level1->ColumnNames(), (QStringList{"id", "tags", "addr", "items", "url", "none"}));
  EXPECT_EQ(Rows(*level1), QStringList{"1|[\"x\",\"y\"]|{\"city\":\"P\",\"zip\":\"1\"}|"
                                       "[{\"sku\":\"a\",\"qty\":2},{\"sku\":\"b\",\"price\":3}]|a/b|null"});

  // At sublevel 2, objects open into dotted names, and arrays of objects contribute the member
  // names of all their elements. The row takes values from the first element only, so items.price
  // is null.
  const auto level2 = OpenReader(fileName, "{}", 2);
  EXPECT_EQ(level2->ColumnNames(),
            (QStringList{"id", "tags", "addr.city", "addr.zip", "items.sku", "items.qty", "items.price", "url", "none"}));
  EXPECT_EQ(Rows(*level2), QStringList{"1|[\"x\",\"y\"]|P|1|a|2|null|a/b|null"});
}

// "{}|name" steps into a member and "^n" picks a 0-based element. A missing target gives one empty
// row with no columns and DataItemFound false. An array of numbers stays one column named after
// its member.
TEST_F(JsonReaderTest, DataItemPathsLocateRowsAndColumns) {
  const QString document = Write("doc.json",
                                 "{\"data\":[{\"a\":1},{\"a\":2,\"b\":3}],\"numbers\":[1,2,3],\"empty\":[],"
                                 "\"pick\":[{\"name\":\"a\"},{\"name\":\"b\"}]}");
  const struct {
    const char* Path;
    QStringList Columns;
    QStringList Rows;
    const char* LastElementName;
    bool Found = true;
  } cases[] = {
      {"{}|data", {"a", "b"}, {"1|null", "2|3"}, "data"},
      {"{}|numbers", {"numbers"}, {"[1,2,3]"}, "numbers"},
      {"{}|empty", {"empty"}, {"[]"}, "empty"},
      {"{}|missing", {}, {""}, "missing", false},
      {"{}|data^7", {}, {""}, "data", false},
      {"{}|pick^1|name", {"name"}, {"b"}, "name"},
      {"{}|data^1", {"a", "b"}, {"2|3"}, "data"},
  };
  // LastElementName is the last named step of the path, so "data" is reported even when its
  // element 7 does not exist.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const auto reader = OpenReader(document, c.Path);
    EXPECT_EQ(reader->ColumnNames(), c.Columns);
    EXPECT_EQ(Rows(*reader), c.Rows);
    EXPECT_EQ(reader->LastElementName(), c.LastElementName);
    EXPECT_EQ(reader->DataItemFound(), c.Found);
  }
}

// On a line layout, "[]" reads every record, "[]^2" reads the third record only (n is 2), and "{}"
// reads the first record. "[]^0|o" goes into the first record's array.
TEST_F(JsonReaderTest, PathsOnALineLayoutSelectRecords) {
  const QString fileName = Write("records.jsonl", "{\"n\":0,\"o\":[{\"q\":5}]}\n{\"n\":1}\n{\"n\":2}\n");
  EXPECT_EQ(Rows(*OpenReader(fileName, "[]^2")), QStringList{"2"});
  EXPECT_EQ(Rows(*OpenReader(fileName, "{}")), QStringList{"0|[{\"q\":5}]"});
  EXPECT_EQ(Rows(*OpenReader(fileName, "[]")).size(), 3);
  EXPECT_EQ(Rows(*OpenReader(fileName, "[]^0|o")), QStringList{"5"});
  // A non-integer index throws EConvertError and also writes the same text to the debug log.
  try {
    OpenReader(fileName, "[]^x");
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'x' is not a valid integer value");
  }
  EXPECT_TRUE(Log.Texts.contains("[debug]\tJsonReader.LocateDataItem: 'x' is not a valid integer value"));
}

// Members are matched by exact case, so "Name", "name" and "NAME" stay apart. "NAME" is in neither
// column here.
TEST_F(JsonReaderTest, MembersDifferingOnlyInCaseKeepTheirOwnValues) {
  // Looked up without regard to case, both columns would show the later member's value.
  const QString fileName = Write("case.jsonl", "{\"Name\":\"upper\",\"name\":\"lower\"}\n{\"NAME\":\"shout\"}\n{\"x\":1}\n");
  const auto reader = OpenReader(fileName, "[]");
  EXPECT_EQ(reader->ColumnNames(), (QStringList{"Name", "name", "x"}));
  EXPECT_EQ(Rows(*reader), (QStringList{"upper|lower|null", "shout|null|null", "null|null|1"}));
}

// The FileName column follows the data columns, so with one member it is column 1.
// FileNameWithoutExt takes effect without reopening and removes only the last extension.
TEST_F(JsonReaderTest, FileNameColumnAndBadFileNames) {
  const QString fileName = Write("orders.2020.json", "{\"a\":1}");
  auto reader = std::make_unique<TJsonReader>();
  reader->SetFileName(fileName);
  reader->DataItem = "{}";
  reader->AddFileNameColumn = true;
  reader->Open();
  EXPECT_EQ(reader->ColumnName(1), "FileName");
  EXPECT_EQ(reader->ColumnValue(1), "orders.2020.json");
  reader->FileNameWithoutExt = true;
  EXPECT_EQ(reader->ColumnValue(1), "orders.2020");
  EXPECT_EQ(reader->BadFileName(), Folder + "/orders.2020_bad.txt");

  // The bad-file name is the input name with "_bad" and an extension. The rows show .csv for
  // data.txt and data.xlsx and .txt otherwise, with the extension compared by case.
  const struct {
    const char* Name;
    const char* Bad;
  } cases[] = {{"data.json", "data_bad.txt"}, {"data.txt", "data_bad.csv"}, {"data.xlsx", "data_bad.csv"},
               {"data.TXT", "data_bad.txt"}, {"noext", "noext_bad.txt"}};
  for (const auto& c : cases) {
    TJsonReader other;
    other.SetFileName(Write(c.Name, "{}"));
    EXPECT_EQ(other.BadFileName(), Folder + u'/' + c.Bad);
  }
}

// SetFileName itself checks that the file exists and is not empty, and throws before any Open.
TEST_F(JsonReaderTest, FileChecksAndReadingPastTheEnd) {
  TJsonReader reader;
  const QString missing = Folder + "/missing.json";
  try {
    reader.SetFileName(missing);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Can not find file: " + missing);
  }
  const QString empty = Write("empty.json", "");
  try {
    reader.SetFileName(empty);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "The file is empty: " + empty);
  }

  // After two Next calls on a two-record file the reader is past the end, and ColumnValue throws
  // with the row index and the count.
  const auto open = OpenReader(Write("two.jsonl", "{\"a\":1}\n{\"a\":2}\n"), "");
  open->Next();
  open->Next();
  try {
    open->ColumnValue(0);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "TJsonReader.ColumnValueNoFileName row index 2 out of range, should little than 2");
  }
}

// A failing line is reported with the parser's position within the line, then the file line and
// name. The record text goes to the debug log, and the next record reads normally.
TEST_F(JsonReaderTest, ARecordThatDoesNotParseIsReportedWithItsLineAndReadingGoesOn) {
  const QString fileName = Write("broken.jsonl", "{\"a\":1}\n{\"a\":2}\n{\"a\":x}\n{\"a\":4}\n");
  const auto reader = OpenReader(fileName, "");
  reader->GotoIndex(1);
  reader->Next();
  EXPECT_EQ(reader->ColumnValue(0), "2");
  reader->Next();
  try {
    reader->CheckRecord();
    FAIL() << "no error";
  } catch (const EdwsJSONParseError& error) {
    EXPECT_EQ(error.Message(), "Invalid value start character \"x\", at line 1, col 6\r\nCan not parse JSON on line 3 in file \"" +
                                   fileName + "\"");
  }
  EXPECT_TRUE(Log.Texts.contains("[debug]\tText: {\"a\":x}"));
  reader->Next();
  EXPECT_NO_THROW(reader->CheckRecord());
  EXPECT_EQ(reader->ColumnValue(0), "4");

  // A line holding more than its one value is no record either: nothing after it is dropped.
  const QString twice = Write("twice.jsonl", "{\"a\":1}\n{\"a\":2} {\"a\":3}\n{\"a\":4},\n");
  const auto second = OpenReader(twice, "");
  second->GotoIndex(2);
  EXPECT_THROW(second->CheckRecord(), EdwsJSONParseError);
  second->Next();
  EXPECT_NO_THROW(second->CheckRecord());
}

// A whole document that fails to parse is retried after mending a JSONP wrapper, leading junk, "#"
// header lines or braces around an array. The first failure is logged as a debug line.
TEST_F(JsonReaderTest, WholeDocumentsGetASecondMendedAttempt) {
  const struct {
    const char* Name;
    QByteArray Content;
    QStringList Rows;
  } cases[] = {
      {"jsonp.json", "data({\"rows\":[{\"a\":1},{\"a\":2}]})", {"1", "2"}},
      {"junk-before.json", "var x = {\"rows\":[{\"a\":3}]}", {"3"}},
      {"hash-header.json", "# exported\n# by hand\n{\"rows\":[{\"a\":4}]}", {"4"}},
      {"braced-array.json", "{[{\"a\":5},{\"a\":6}]}", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString fileName = Write(c.Name, c.Content);
    Log.Texts.clear();
    // The braced-array case has no "rows" member, so it is read with "[]" and expected to give 5
    // and 6.
    const auto reader = OpenReader(fileName, c.Rows.isEmpty() ? "[]" : "{}|rows");
    const QStringList expected = c.Rows.isEmpty() ? QStringList{"5", "6"} : c.Rows;
    EXPECT_EQ(Rows(*reader), expected);
    EXPECT_TRUE(std::any_of(Log.Texts.begin(), Log.Texts.end(),
                            [](const QString& text) { return text.startsWith("[debug]\tParseFile Exception: "); }));
  }
}

TEST_F(JsonReaderTest, TextSpillingPastATwoLineValueIsAnErrorAtItsPlace) {
  const QString spill = Write("spill.json", "{\"a\":\n1} trailing");
  try {
    TJsonNodeCache::GetReader(spill);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Invalid immediate value, at line 2, col 6 (offset 13)");
  }
  // A valid two-line array stays valid.
  EXPECT_EQ(Rows(*OpenReader(Write("two-line-array.json", "[{\"a\":1},\n{\"a\":2}]"), "[]")), (QStringList{"1", "2"}));
}

// Repeated requests for an unchanged file return the same reader. A new modification time replaces
// the cached entry instead of adding one, so the count stays 1 and the records are counted again.
TEST_F(JsonReaderTest, TheCacheKeepsOneReaderPerFileVersionAndEvictsTheOldest) {
  const QString fileName = Write("cached.jsonl", "{\"a\":1}\n{\"a\":2}\n");
  TJsonObjectReader* first = TJsonNodeCache::GetReader(fileName);
  EXPECT_EQ(TJsonNodeCache::GetReader(fileName), first);

  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  file.close();
  TJsonObjectReader* touched = TJsonNodeCache::GetReader(fileName);
  EXPECT_EQ(TJsonNodeCache::Count(), 1);
  EXPECT_EQ(touched->RecordCount(), 2);

  // Adding 21 more files makes 22; the count of 21 shows the oldest entry, the first file, was
  // evicted.
  QStringList names{fileName};
  for (int i = 1; i < 22; ++i) {
    names.append(Write(QString("file%1.jsonl").arg(i), "{\"a\":1}\n{\"a\":2}\n"));
    TJsonNodeCache::GetReader(names.back());
  }
  EXPECT_EQ(TJsonNodeCache::Count(), 21);
  // The first file was evicted: asking for it again evicts the next oldest, the 21 others stay.
  TJsonObjectReader* second = TJsonNodeCache::GetReader(names.at(2));
  EXPECT_EQ(TJsonNodeCache::GetReader(names.at(2)), second);
  // Reading the first file again evicts the next oldest entry, and the count stays at 21.
  TJsonNodeCache::GetReader(fileName);
  EXPECT_EQ(TJsonNodeCache::Count(), 21);
}

// Each stacked filter reports its class on its own line, ending with the underlying reader's class
// and its file description.
TEST_F(JsonReaderTest, DebugInfoOfStackedFiltersOverTheJsonReader) {
  const QString fileName = Write("in.json", "{\"a\":1}");
  TJsonReader reader;
  reader.SetFileName(fileName);
  const QStringList map{"0"};
  TPartColumnDataReader columns(&reader, &map);
  TPartRowDataReader rows(&columns, 1, 10);
  EXPECT_EQ(rows.DebugInfo(), "FilterDataReader class TPartRowDataReader\r\n"
                              " FilterDataReader class TPartColumnDataReader\r\n"
                              " DataReader class TJsonReader\r\n"
                              " Desc: From File: " + fileName);
}

// Under "[]" a line layout reports one "{}" child, while "[]^0" lists the first record's member
// names. TryDataItem checks whether a path exists without opening the reader.
TEST_F(JsonReaderTest, ChildNamesForAStructureTree) {
  const QString lines = Write("tree.jsonl", "{\"a\":1,\"o\":{\"x\":1}}\n{\"a\":2}\n");
  EXPECT_EQ(OpenReader(lines, "[]")->ChildNames(), QStringList{"{}"});
  EXPECT_EQ(OpenReader(lines, "[]^0")->ChildNames(), (QStringList{"a", "o"}));
  const QString document = Write("tree.json", "{\"data\":[{\"a\":1},{\"a\":2}]}");
  TJsonReader reader;
  reader.SetFileName(document);
  EXPECT_EQ(reader.FirstChildName(), "data");
  EXPECT_TRUE(reader.TryDataItem("{}|data"));
  EXPECT_FALSE(reader.TryDataItem("{}|nothing"));
  EXPECT_EQ(OpenReader(document, "{}|data")->ChildNames(), (QStringList{"{}", "{}"}));
}

// The cache key includes the file name with its case, so two files of equal size and time still
// get their own line counts and rows.
TEST_F(JsonReaderTest, NamesDifferingOnlyInLetterCaseAreDifferentFiles) {
  // Same size and same last-write second: only the name tells them apart.
  const QString lower = Write("orders.jsonl", "{\"a\":1}\n{\"a\":2}\n");
  const QString upper = Write("ORDERS.jsonl", "{\"a\":123456789}\n");
  const QDateTime when = QDateTime::currentDateTime().addSecs(-60);
  for (const QString& name : {lower, upper}) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(TFileLineCountCache::GetLineCount(lower), 2);
  EXPECT_EQ(TFileLineCountCache::GetLineCount(upper), 1);
  EXPECT_EQ(Rows(*OpenReader(lower, "")), (QStringList{"1", "2"}));
  EXPECT_EQ(Rows(*OpenReader(upper, "")), QStringList{"123456789"});
}

namespace {

// Every record's rows of every child table, as "table: value|value|..." lines, and a record that
// fails as "record <n>: <message>".
QStringList ChildLines(TDataReader& reader) {
  // Rows are visited from index 1 and records counted from 1 in step with Next. A record failing
  // CheckRecord adds one "record n:" line, and ChildRows is skipped for it.
  QStringList lines;
  const QList<TChildTable> tables = reader.ChildTables();
  if (reader.RowCount() > 0) reader.GotoIndex(1);
  for (int record = 1; reader.HasNext(); ++record, reader.Next()) {
    try {
      reader.CheckRecord();
    } catch (const Exception& error) {
      lines.append(QString("record %1: %2").arg(record).arg(error.Message()));
      continue;
    }
    const TChildRows rows = reader.ChildRows();
    for (qsizetype table = 0; table < tables.size(); ++table)
      for (const QStringList& row : rows.Tables.at(size_t(table))) lines.append(tables.at(table).Name + ": " + row.join(u'|'));
  }
  return lines;
}

}  // namespace

// The grandchild is named before its parent, yet the tables come out parent first, with the
// grandchild's Parent index pointing at it. The child arrays are left out of the record's columns.
TEST_F(JsonReaderTest, ChildArraysBecomeRowsKeyedByTheRecordWithGrandchildrenOneLevelDown) {
  const QByteArray orders =
      R"({"id":7,"customer":{"name":"Ann"},"items":[{"sku":"a","qty":2,"discounts":[{"pct":5},{"pct":10}]},{"sku":"b","opt":{"gift":true}}]})"
      "\n"
      R"({"id":8,"customer":{"name":"Bo"},"items":[]})"
      "\n"
      R"({"id":9,"items":[{"sku":"c","qty":1,"discounts":null,"position":"top"}]})"
      "\n";
  // Named grandchild first: parents are found whatever the order.
  for (const char* dataItem : {"", "[]"}) {
    SCOPED_TRACE(dataItem);
    auto reader = std::make_unique<TJsonReader>();
    reader->SetFileName(Write("orders.jsonl", orders));
    reader->DataItem = dataItem;
    reader->Sublevel = 2;
    reader->ChildArrays = "items.discounts, items";
    reader->ParentKey = "id";
    reader->Open();
    // The arrays are no columns of the record; nested objects open to the sub-level as the record's.
    EXPECT_EQ(Rows(*reader), (QStringList{"7|Ann", "8|Bo", "9|null"}));
    // Child columns start with parent_id, named after ParentKey, then the 1-based position, then
    // members in order of first appearance. A member named "position" becomes "position_2". Record
    // 8's empty array and record 9's null discounts add no rows.
    const QList<TChildTable> tables = reader->ChildTables();
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables.at(0).Name, "items");
    EXPECT_EQ(tables.at(0).Parent, -1);
    EXPECT_EQ(tables.at(0).Columns,
              (QStringList{"parent_id", "position", "sku", "qty", "opt.gift", "position_2"}));
    EXPECT_EQ(tables.at(1).Name, "items.discounts");
    EXPECT_EQ(tables.at(1).Parent, 0);
    EXPECT_EQ(tables.at(1).Columns, (QStringList{"parent_id", "parent_position", "position", "pct"}));
    EXPECT_EQ(ChildLines(*reader), (QStringList{"items: 7|1|a|2|null|null", "items: 7|2|b|null|true|null",
                                                "items.discounts: 7|1|1|5", "items.discounts: 7|1|2|10",
                                                "items: 9|1|c|1|null|top"}));
  }
}

// Records holding a non-object element, or a non-array "items", fail with a message. Child rows
// without the key member fail too. A null or absent "items" gives no rows and no error.
TEST_F(JsonReaderTest, BadChildArraysRefuseTheirRecordAndMissingOnesGiveNoRows) {
  const QString file = Write("bad.jsonl",
                             R"({"id":1,"items":[{"sku":"a"}]})"
                             "\n"
                             R"({"id":2,"items":[{"sku":"b"},42]})"
                             "\n"
                             R"({"id":3,"items":{"sku":"c"}})"
                             "\n"
                             R"({"items":[{"sku":"d"}]})"
                             "\n"
                             R"({"id":null})"
                             "\n"
                             R"({"id":6,"items":null})"
                             "\n"
                             R"({"id":7,"items":[{"sku":"g"}]})"
                             "\n");
  auto reader = std::make_unique<TJsonReader>();
  reader->SetFileName(file);
  reader->ChildArrays = "items";
  reader->ParentKey = "id";
  reader->Open();
  EXPECT_EQ(ChildLines(*reader),
            (QStringList{"items: 1|1|a", "record 2: Element 2 of the child array \"items\" is no object: 42",
                         "record 3: The child array \"items\" is no array: {\"sku\":\"c\"}",
                         "record 4: The record has child rows but no key \"id\" for them", "items: 7|1|g"}));

  // Without a key member each record gets one of its own, in its own column and its rows.
  reader->ParentKey.clear();
  reader->Open();
  ASSERT_EQ(reader->ColumnName(reader->ColumnCount() - 1), "record_key");
  reader->GotoIndex(1);
  const QString key = reader->FilteredValue(reader->ColumnCount() - 1);
  EXPECT_EQ(QUuid::fromString(key).isNull(), false) << key.toStdString();
  EXPECT_EQ(reader->ChildRows().Tables.at(0), (QList<QStringList>{{key, "1", "a"}}));
  EXPECT_EQ(reader->ChildRows().Key, key);
  EXPECT_EQ(reader->ChildTables().at(0).Columns, (QStringList{"parent_record_key", "position", "sku"}));
  reader->Next();
  EXPECT_NE(reader->FilteredValue(reader->ColumnCount() - 1), key);

  // These three child-array lists are refused when Open is called.
  for (const char* paths : {"items,items", "items..x", "items,items.d,items.d.e"}) {
    reader->ChildArrays = paths;
    EXPECT_THROW(reader->Open(), Exception) << paths;
  }
}
