/*
 * These tests cover the logging layer. Loggers come from TLog::GetLogger by a case-insensitive
 * name, and each appender receives only texts at or above its Level, formatted as "[level]" TAB
 * text. File appenders and AppendLogLine add time-stamped CR LF lines to a file.
 * TMemoryLogAppender trims to MaxLength only every 1000 appends. TDebugHelper keeps a memory log
 * of "Global" texts together with once-only keys that are cleared along with it. TearDown
 * finalizes the debug helper and the loggers so no appender carries over between tests.
 */
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UException.h"
#include "platform/ULogger.h"

namespace {

// Keeps each formatted text it receives. The tests add it to a logger and remove it before it
// leaves scope.
class TRecordingAppender : public TLogAppender {
 public:
  void Append(const QString& text) override { Texts.append(text); }
  QStringList Texts;
};

class LoggerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TDebugHelper::Finalize();
    TLog::Finalize();
  }
};

}  // namespace

TEST_F(LoggerTest, AppendersReceiveTextsAtOrAboveTheirLevelWithLevelTextAndTab) {
  TRecordingAppender all, errors;
  errors.Level = llError;
  TLogger& logger = TLog::GetLogger("cmdline");
  logger.AddAppender(&all);
  logger.AddAppender(&errors);
  logger.Debug("d");
  logger.Info("i");
  logger.Log(llWarn, "w");
  logger.Error("e");
  logger.Log(llFatal, "f");
  // A level outside the known ones is labelled "[debug]", yet it still passes the appender set to
  // llError.
  logger.Log(static_cast<TLogLevel>(200), "odd");
  EXPECT_EQ(all.Texts, (QStringList{"[debug]\td", "[info]\ti", "[warn]\tw", "[error]\te", "[fatal]\tf", "[debug]\todd"}));
  EXPECT_EQ(errors.Texts, (QStringList{"[error]\te", "[fatal]\tf", "[debug]\todd"}));
  logger.RemoveAppender(&all);
  logger.RemoveAppender(&errors);
}

TEST_F(LoggerTest, LoggersAreFoundByNameWithoutRegardToCase) {
  TLogger& cmdline = TLog::GetLogger("cmdline");
  EXPECT_EQ(&TLog::GetLogger("cmdline"), &cmdline);
  EXPECT_EQ(&TLog::GetLogger("CMDLINE"), &cmdline);
  EXPECT_EQ(&TLog::GetLogger(), &TLog::GetLogger("global"));
  EXPECT_NE(&TLog::GetLogger(), &cmdline);
}

TEST_F(LoggerTest, FileLinesCarryTheTimeStampLevelAndTabAndAreAppended) {
  const QString fileName = MakeTestFolder("logs") + "/run.log";
  TFileLogAppender file(fileName);
  // Without a file name it accepts texts and writes nothing.
  TFileLogAppender silent;
  file.Level = llInfo;
  TLogger& logger = TLog::GetLogger("cmdline");
  logger.AddAppender(&file);
  logger.AddAppender(&silent);
  logger.Info("message");
  logger.Debug("not written");
  logger.Error(QString::fromUtf8("second line é"));
  logger.RemoveAppender(&file);
  logger.RemoveAppender(&silent);

  const QString text = QString::fromUtf8(ReadBytes(fileName));
  // Each line is "[YYYY-MM-DD hh:mm:ss:zzz] [level]" TAB text CR LF. Debug is below llInfo and is
  // left out, and 'é' is read back intact from UTF-8.
  static const QRegularExpression expected(
      "^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\] \\[info\\]\tmessage\r\n"
      "\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\] \\[error\\]\tsecond line é\r\n$");
  EXPECT_TRUE(expected.match(text).hasMatch()) << text.toStdString();
}

TEST_F(LoggerTest, AnUnwritableLogFileRaisesAndReleasesTheLock) {
  const QString folder = MakeTestFolder("logs");
  const QString badName = folder + "/missing-folder/run.log";
  // The folder does not exist, so the append throws EInOutError.
  EXPECT_THROW(AppendLogLine(badName, "x"), EInOutError);
  // The lock was released: a second line (on the same thread) goes through.
  AppendLogLine(folder + "/good.log", "[info]\ty");
  EXPECT_TRUE(QFile::exists(folder + "/good.log"));
}

TEST_F(LoggerTest, MemoryLogIsTrimmedToMaxLengthOnlyAtTheCheckEvery1000Appends) {
  TMemoryLogAppender log;
  log.MaxLength = 1024;
  // Each line is 23 (time) + 1 (TAB) + 1 + 2 (CR LF) = 27 characters: after 1000 appends the text is
  // far above the limit but still whole.
  for (int i = 0; i < 1000; ++i) log.Append("x");
  // 1000 lines of 27 characters each makes 27000, because no trimming happens before the check.
  EXPECT_EQ(log.GetText().size(), 27000);
  EXPECT_EQ(log.AppendCount, 1000);
  // The 1001st append triggers the check: the text is cut to 1024 characters starting with
  // "......", and AppendCount goes back to 0.
  log.Append("x");
  const QString text = log.GetText();
  EXPECT_EQ(text.size(), 1024);
  EXPECT_TRUE(text.startsWith("......"));
  EXPECT_TRUE(text.endsWith("\tx\r\n"));
  EXPECT_EQ(log.AppendCount, 0);
}

TEST_F(LoggerTest, MemoryLogWithoutMaxLengthNeverTrims) {
  TMemoryLogAppender log;
  for (int i = 0; i < 2500; ++i) log.Append("line");
  EXPECT_EQ(log.Lines.size(), 2500);
  // With no MaxLength, AppendCount never advances, and the 2500 lines are kept whole, each "time"
  // TAB text without CR LF.
  EXPECT_EQ(log.AppendCount, 0);
  static const QRegularExpression line("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\tline$");
  EXPECT_TRUE(line.match(log.Lines.first()).hasMatch()) << log.Lines.first().toStdString();
}

TEST_F(LoggerTest, DebugLogCollectsGlobalTextsAndOnceOnlyKeysClearWithIt) {
  TDebugHelper::Initialize();
  TLog::GetLogger().Debug("SourceOptions.PrepareConvert");
  EXPECT_TRUE(TDebugHelper::GetDebugLog().contains("[debug]\tSourceOptions.PrepareConvert\r\n"));
  // The debug memory log is limited to 524288 characters.
  EXPECT_EQ(TDebugHelper::DebugLog()->MaxLength, 524288);
  EXPECT_FALSE(TDebugHelper::IsLogged("/data/orders.json"));
  TDebugHelper::MarkLogged("/data/orders.json");
  EXPECT_TRUE(TDebugHelper::IsLogged("/data/orders.json"));
  // Clearing the log also forgets the once-only keys.
  TDebugHelper::ClearDebugLog();
  EXPECT_FALSE(TDebugHelper::IsLogged("/data/orders.json"));
  EXPECT_EQ(TDebugHelper::GetDebugLog(), "");
}
