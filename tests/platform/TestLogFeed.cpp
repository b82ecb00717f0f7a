// The feed under "Show Log": what the debug memory log held, then what is logged while the window
// is open, handed over in batches, filtered, cleared.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/ULogFeed.h"

namespace {

class LogFeedTest : public ::testing::Test {
 protected:
  void SetUp() override { TDebugHelper::Initialize(); }
  void TearDown() override {
    TDebugHelper::Finalize();
    TLog::Finalize();
  }
};

// The messages of entries, without their time stamps and level texts.
QStringList Messages(const QStringList& entries) {
  QStringList messages;
  for (const QString& entry : entries) messages.append(entry.section(u'\t', 2));
  return messages;
}

}  // namespace

TEST_F(LogFeedTest, StartsWithTheDebugLogThenHandsOverWhatArrivesInBatches) {
  TLog::GetLogger().Debug("before the window");
  TLogFeed feed;
  EXPECT_EQ(Messages(feed.Shown()), QStringList{"before the window"});
  EXPECT_FALSE(feed.HasNew());

  TLog::GetLogger().Info("first");
  TLog::GetLogger().Error("second");
  TLog::GetLogger("cmdline").Info("another logger");  // not "Global": not shown
  EXPECT_TRUE(feed.HasNew());
  // New entries are not in Shown until taken, so a view drawn from Shown and then from TakeNew
  // shows each entry once.
  EXPECT_EQ(Messages(feed.Shown()), QStringList{"before the window"});
  const QStringList batch = feed.TakeNew();
  EXPECT_EQ(Messages(batch), (QStringList{"first", "second"}));
  EXPECT_TRUE(batch[1].contains("\t[error]\tsecond"));
  EXPECT_FALSE(feed.HasNew());
  EXPECT_EQ(Messages(feed.Shown()), (QStringList{"before the window", "first", "second"}));
}

TEST_F(LogFeedTest, TheFilterIgnoresLetterCaseAndAppliesToNewEntries) {
  TLogFeed feed;
  TLog::GetLogger().Debug("SourceOptions.PrepareConvert");
  TLog::GetLogger().Debug("DestOptions.Prepare");
  feed.TakeNew();
  feed.SetFilter("sourceoptions");
  EXPECT_EQ(Messages(feed.Shown()), QStringList{"SourceOptions.PrepareConvert"});
  TLog::GetLogger().Debug("SourceOptions.Done");
  TLog::GetLogger().Debug("Writer.Commit");
  EXPECT_EQ(Messages(feed.TakeNew()), QStringList{"SourceOptions.Done"});
  feed.SetFilter(QString());
  EXPECT_EQ(feed.Shown().size(), 4);
}

TEST_F(LogFeedTest, ClearEmptiesTheFeedAndTheDebugLogAndItsOnceOnlyKeys) {
  TLogFeed feed;
  TDebugHelper::MarkLogged("orders.json");
  TLog::GetLogger().Debug("kept until cleared");
  feed.Clear();
  EXPECT_TRUE(feed.Shown().isEmpty());
  EXPECT_FALSE(feed.HasNew());
  EXPECT_EQ(TDebugHelper::GetDebugLog(), "");
  EXPECT_FALSE(TDebugHelper::IsLogged("orders.json"));
}

TEST_F(LogFeedTest, AFeedDetachesItselfAndKeepsAtMostMaxEntries) {
  {
    TLogFeed feed;
    for (int i = 0; i < TLogFeed::MaxEntries + 5; ++i) TLog::GetLogger().Debug(QString::number(i));
    feed.TakeNew();
    const QStringList shown = feed.Shown();
    ASSERT_EQ(shown.size(), TLogFeed::MaxEntries);
    EXPECT_EQ(Messages({shown.first()}), QStringList{"5"});
  }
  // Only the debug memory log is left on "Global".
  EXPECT_EQ(TLog::GetLogger().Appenders().size(), 1u);
}
