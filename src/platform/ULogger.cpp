/*
 * Implements the logging chain: TLog keeps named loggers, and each TLogger formats a text with its
 * level and passes it to its attached appenders, which write it to a file, to standard error or to
 * memory. A thread that owns a TLogHoldBack diverts its lines into that object instead, to be
 * replayed later through the same loggers. The debug memory log and its once-only keys live in one
 * static state that TDebugHelper initializes, clears and releases.
 */
#include "platform/ULogger.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/UException.h"
#include "platform/ULogFileLock.h"
#include "platform/UStringUtils.h"
#include "platform/UTextCodec.h"
#include "platform/UWholeWrite.h"

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz");
const QString LineBreak = QStringLiteral("\r\n");

struct TNamedLogger {
  QString Name;
  // Held by pointer so that references returned by GetLogger stay valid when the vector grows.
  std::unique_ptr<TLogger> Logger;
};

std::vector<TNamedLogger>& Loggers() {
  static std::vector<TNamedLogger> loggers;
  return loggers;
}

struct TDebugState {
  std::unique_ptr<TMemoryLogAppender> Log;
  QSet<QString> LoggedKeys;
};

TDebugState& DebugState() {
  static TDebugState state;
  return state;
}

}  // namespace

QString LogLevelText(TLogLevel level) {
  switch (level) {
    case llFatal: return QStringLiteral("[fatal]");
    case llError: return QStringLiteral("[error]");
    case llWarn: return QStringLiteral("[warn]");
    case llInfo: return QStringLiteral("[info]");
    default: return QStringLiteral("[debug]");
  }
}

void AppendLogLine(const QString& fileName, const QString& text) {
  // The time stamp is taken before waiting for the lock, so it records when the line was logged.
  const QString line =
      u'[' + QDateTime::currentDateTime().toString(TimeFormat) + QStringLiteral("] ") + LogSafeText(text) + LineBreak;
  std::lock_guard<std::mutex> guard(LogFileLock());
  if (fileName == StandardErrorLog) {
    QByteArray bytes = TTextCodec::EncodeAnsi(line);
    bytes.replace("\r\n", "\n");
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    return;
  }
  const QByteArray bytes = TTextCodec::EncodeAnsi(line);
  QFile file(fileName);
  // Unbuffered: a full disk must fail this call, not the close that follows it.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
    throw EInOutError(QStringLiteral("Cannot open log file \"%1\": %2").arg(fileName, file.errorString()));
  // The part of a line that fitted would run into the next line written: the log keeps whole lines.
  const QString reason = WriteWhole(file, bytes);
  if (!reason.isEmpty()) throw EInOutError(QStringLiteral("Cannot write log file \"%1\": %2").arg(fileName, reason));
}

TLogAppender::~TLogAppender() = default;

void TFileLogAppender::Append(const QString& text) {
  if (!FileName.isEmpty()) AppendLogLine(FileName, text);
}

void TMemoryLogAppender::Append(const QString& text) {
  Lines.append(QDateTime::currentDateTime().toString(TimeFormat) + u'\t' + text);
  if (MaxLength == 0) return;
  // A line longer than the whole log (the head of a file of huge records) is cut at once rather
  // than kept until the next check.
  if (AppendCount < 1000 && Lines.back().size() <= MaxLength) {
    ++AppendCount;
    return;
  }
  AppendCount = 0;
  TrimToMaxLength();
}

void TMemoryLogAppender::TrimToMaxLength() {
  const QString text = GetText();
  if (text.size() <= MaxLength) return;
  // Example: with MaxLength 524288, the text keeps its last 524282 characters after six dots,
  // 524288 in all; std::max keeps the count from going negative when MaxLength is below 6.
  const QString kept = QStringLiteral("......") + text.right(std::max(MaxLength - 6, 0));
  // Split at CR LF only: the cut may leave a lone LF at the front, which must stay part of the
  // first line for the text to keep exactly MaxLength characters.
  Lines = kept.split(LineBreak);
  // The text ends with CR LF, so splitting leaves an empty last element, which is dropped.
  if (!Lines.isEmpty() && Lines.back().isEmpty()) Lines.removeLast();
}

QString TMemoryLogAppender::GetText() const {
  QString text;
  qsizetype size = 0;
  // Two characters per line for the CR LF, so the text is built in one allocation.
  for (const QString& line : Lines) size += line.size() + 2;
  text.reserve(size);
  for (const QString& line : Lines) text += line + LineBreak;
  return text;
}

void TMemoryLogAppender::Clear() { Lines.clear(); }

void TLogger::RemoveAppender(TLogAppender* appender) {
  std::erase(FAppenders, appender);
}

namespace {
thread_local TLogHoldBack* HeldBack = nullptr;
}

TLogHoldBack::TLogHoldBack() {
  // Only one hold-back per thread: a second would replace the thread's pointer, and its destructor
  // would clear it under the first.
  Q_ASSERT(!HeldBack);
  HeldBack = this;
}

TLogHoldBack::~TLogHoldBack() { HeldBack = nullptr; }

void TLogHoldBack::Replay(const std::vector<THeldLogLine>& lines) {
  // Each line goes back through its own logger's Log, so formatting and level filtering happen
  // now, on the replaying thread.
  for (const THeldLogLine& line : lines) line.Logger->Log(line.Level, line.Text);
}

void TLogger::Log(TLogLevel level, const QString& text) {
  if (HeldBack) {
    // The level and the raw text are kept, so the appenders and their levels are consulted only at
    // replay.
    HeldBack->FLines.push_back({this, level, text});
    return;
  }
  if (FAppenders.empty()) return;
  const QString formatted = LogLevelText(level) + u'\t' + LogSafeText(text);
  // An appender gets a line when the line's level is at least the appender's; for example, llInfo
  // (1) does not reach an appender at llWarn (2).
  for (TLogAppender* appender : FAppenders)
    if (static_cast<quint8>(level) >= static_cast<quint8>(appender->Level)) appender->Append(formatted);
}

TLogger& TLog::GetLogger(const QString& name) {
  static std::mutex lock;
  // GetLogger may be called from any thread, so the search and the creation are serialized.
  const std::lock_guard<std::mutex> guard(lock);
  auto& loggers = Loggers();
  for (TNamedLogger& named : loggers)
    if (named.Name.compare(name, Qt::CaseInsensitive) == 0) return *named.Logger;
  loggers.push_back({name, std::make_unique<TLogger>()});
  return *loggers.back().Logger;
}

void TLog::Finalize() { Loggers().clear(); }

void TDebugHelper::Initialize() {
  TDebugState& state = DebugState();
  // Repeated calls do nothing, so the debug log is attached only once.
  if (state.Log) return;
  state.Log = std::make_unique<TMemoryLogAppender>();
  state.Log->Level = llDebug;
  state.Log->MaxLength = DebugLogMaxLength;
  TLog::GetLogger().AddAppender(state.Log.get());
}

void TDebugHelper::Finalize() {
  TDebugState& state = DebugState();
  // Detached before it is released, so the logger keeps no dangling pointer.
  if (state.Log) TLog::GetLogger().RemoveAppender(state.Log.get());
  state.Log.reset();
  state.LoggedKeys.clear();
}

TMemoryLogAppender* TDebugHelper::DebugLog() { return DebugState().Log.get(); }

QString TDebugHelper::GetDebugLog() {
  const TMemoryLogAppender* log = DebugLog();
  return log ? log->GetText() : QString();
}

void TDebugHelper::ClearDebugLog() {
  if (TMemoryLogAppender* log = DebugLog()) log->Clear();
  DebugState().LoggedKeys.clear();
}

void TDebugHelper::MarkLogged(const QString& key) { DebugState().LoggedKeys.insert(key); }

bool TDebugHelper::IsLogged(const QString& key) { return DebugState().LoggedKeys.contains(key); }
