// The reader that reads records on a thread of its own shows the conversion loop exactly what the
// reader it wraps shows, record by record, on JSON files with records that do not parse, members
// that are missing, a row window and a file that ends before its counted rows.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonReader.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "reading/UBlockTextReader.h"
#include "reading/UReadAheadDataReader.h"

namespace {

class ReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = MakeTestFolder("readahead");
    Log.Level = llDebug;
    TLog::GetLogger().AddAppender(&Log);
  }
  void TearDown() override {
    TLog::GetLogger().RemoveAppender(&Log);
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
  }

  std::unique_ptr<TJsonReader> OpenReader(const QByteArray& content, const QString& dataItem = QStringLiteral("[]")) {
    const QString fileName = Folder + QStringLiteral("/in.json");
    WriteBytes(fileName, content);
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    auto reader = std::make_unique<TJsonReader>();
    reader->SetFileName(fileName);
    reader->DataItem = dataItem;
    reader->Open();
    return reader;
  }

  // Everything the loop asks of a record, and the lines logged on the way to it, one text per
  // record, read as the conversion loop reads.
  QStringList Observe(TDataReader& reader) {
    QStringList seen;
    const auto attempt = [](const auto& call) {
      try {
        return call();
      } catch (const std::exception& error) {
        return QStringLiteral("!") + ExceptionMessage(error);
      }
    };
    Log.Lines.clear();
    reader.GotoIndex(1);
    while (reader.HasNext() && reader.RecordIndex() <= reader.RowCount()) {
      QStringList parts{QString::number(reader.RecordIndex()), QString::number(reader.RowCount()),
                        reader.PositionText(), attempt([&] {
                          reader.CheckRecord();
                          return QStringLiteral("ok");
                        })};
      for (int column = 0; column < reader.ColumnCount(); ++column) {
        parts.append(attempt([&] { return reader.FilteredValue(column); }));
        parts.append(attempt([&] { return reader.ColumnValue(column); }));
      }
      parts.append(attempt([&] { return reader.RecordText(reader.CopyRecord()); }));
      // Without the time of day.
      for (const QString& line : std::as_const(Log.Lines)) parts.append(line.section(u'\t', 1));
      Log.Lines.clear();
      seen.append(parts.join(u'|'));
      reader.Next();
    }
    seen.append(QStringLiteral("end %1 %2").arg(reader.RecordIndex()).arg(reader.RowCount()));
    return seen;
  }

  QString Folder;
  TMemoryLogAppender Log;
};

QByteArray Lines(int count) {
  QByteArray text;
  for (int i = 1; i <= count; ++i) {
    if (i % 7 == 0)
      text += "{\"id\": " + QByteArray::number(i) + ", \"name\": broken\n";  // does not parse
    else if (i % 5 == 0)
      text += "{\"id\": " + QByteArray::number(i) + "}\n";  // no name
    else
      text += "{\"id\": " + QByteArray::number(i) + ", \"name\": \"n\\t" + QByteArray::number(i) +
              "\", \"tags\": [1, {\"a\": null}]}\n";
  }
  return text;
}

}  // namespace

TEST_F(ReadAheadTest, TheLoopSeesWhatTheInnerReaderShowsRecordByRecord) {
  const struct {
    const char* Name;
    QByteArray Content;
    const char* DataItem;
    int RowsAhead;  // a few: the reading thread waits for the loop again and again
  } cases[] = {
      {"JSON Lines", Lines(300), "[]", 4},
      {"JSON Lines, far ahead", Lines(300), "[]", 100000},
      {"one document", "{\"data\": [" + Lines(40).replace("broken", "1}").replace("\n", ",").chopped(1) + "]}",
       "{}|data", 4},
      {"one record", "{\"id\": 1}", "[]", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TJsonReader> bare = OpenReader(c.Content, QString::fromLatin1(c.DataItem));
    const QStringList expected = Observe(*bare);
    std::unique_ptr<TJsonReader> inner = OpenReader(c.Content, QString::fromLatin1(c.DataItem));
    TReadAheadDataReader ahead(inner.get(), c.RowsAhead);
    const QStringList seen = Observe(ahead);
    EXPECT_EQ(seen, expected);
    ASSERT_GT(expected.size(), 1);
  }
  // The cases show what they claim: a record that does not parse, with its debug lines on the way
  // to it, and a missing member.
  std::unique_ptr<TJsonReader> bare = OpenReader(Lines(10));
  const QStringList rows = Observe(*bare);
  EXPECT_TRUE(rows[6].contains("|!")) << rows[6].toStdString();
  EXPECT_TRUE(rows[6].contains("TJsonReader.Next")) << rows[6].toStdString();
  EXPECT_TRUE(rows[4].contains("|null|")) << rows[4].toStdString();
}

TEST_F(ReadAheadTest, ARowWindowAndAStopEndTheReadingWherever) {
  std::unique_ptr<TJsonReader> inner = OpenReader(Lines(2000));
  TPartRowDataReader window(inner.get(), 101, 50);
  {
    TReadAheadDataReader ahead(&window, 8);
    ahead.GotoIndex(1);
    EXPECT_EQ(ahead.RecordIndex(), 1);
    EXPECT_EQ(ahead.PositionText(), " Row 101");
    int read = 0;
    while (ahead.HasNext() && ahead.RecordIndex() <= ahead.RowCount()) {
      ++read;
      ahead.Next();
    }
    EXPECT_EQ(read, 50);
    // Records read ahead past the window are dropped with the reader, which stops its thread
    // although the queue is full.
  }
  // Stopped in the middle, then positioned again: reading starts over from there.
  TReadAheadDataReader ahead(inner.get(), 8);
  ahead.GotoIndex(1);
  for (int i = 0; i < 20; ++i) ahead.Next();
  EXPECT_EQ(ahead.RecordIndex(), 21);
  ahead.GotoIndex(1500);
  EXPECT_EQ(ahead.RecordIndex(), 1500);
  EXPECT_EQ(ahead.FilteredValue(0), "1500");
  ahead.Close();
  // Closed, it is the inner reader again.
  EXPECT_EQ(ahead.RecordIndex(), inner->RecordIndex());
}
