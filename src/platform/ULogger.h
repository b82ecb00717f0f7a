#pragma once
// Named loggers and their appenders. A logger hands each text, prefixed by its level text and a
// TAB, to every attached appender whose level the text reaches. Loggers belong to the registry
// (TLog) and live until Finalize; appenders belong to whoever created them, who must detach them
// before releasing them. Everything here runs on the main thread except AppendLogLine,
// TLog::GetLogger and the logging of a thread that holds its lines back (TLogHoldBack).

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

enum TLogLevel : quint8 { llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llFatal = 4 };

// "[debug]", "[info]", "[warn]", "[error]", "[fatal]"; any unknown value is "[debug]".
QString LogLevelText(TLogLevel level);

// The log file name that stands for standard error (a command-line run without "logfile").
inline const QString StandardErrorLog = QStringLiteral("-");

// Appends "[yyyy-mm-dd hh:mm:ss:zzz] " + text + CR LF to the file (created when missing) in the
// ANSI code page, under the process-wide log file lock; the file is closed again at once. The
// name StandardErrorLog writes the line to standard error instead (with LF alone). Throws
// EInOutError naming the file when it cannot be opened or written.
void AppendLogLine(const QString& fileName, const QString& text);

class TLogAppender {
 public:
  virtual ~TLogAppender();
  // Receives the formatted text: level text, TAB, message.
  virtual void Append(const QString& text) = 0;

  TLogLevel Level = llDebug;
};

class TFileLogAppender : public TLogAppender {
 public:
  explicit TFileLogAppender(QString fileName = QString()) : FileName(std::move(fileName)) {}
  // Writes nothing while FileName is empty; may throw what AppendLogLine throws.
  void Append(const QString& text) override;

  QString FileName;
};

class TMemoryLogAppender : public TLogAppender {
 public:
  // Each line is "yyyy-mm-dd hh:mm:ss:zzz" + TAB + text. With MaxLength set, the length is
  // checked only every 1000 appends (joining the whole text on every line would make logging
  // quadratic), so the text may grow past MaxLength between checks.
  void Append(const QString& text) override;
  // All lines, each ended by CR LF.
  QString GetText() const;
  void Clear();

  QStringList Lines;
  int MaxLength = 0;   // characters; 0 keeps everything
  int AppendCount = 0; // appends since the last length check

 private:
  void TrimToMaxLength();
};

class TLogger {
 public:
  void AddAppender(TLogAppender* appender) { FAppenders.push_back(appender); }
  // Detaches every attachment of the appender.
  void RemoveAppender(TLogAppender* appender);
  const std::vector<TLogAppender*>& Appenders() const { return FAppenders; }

  void Log(TLogLevel level, const QString& text);
  void Debug(const QString& text) { Log(llDebug, text); }
  void Info(const QString& text) { Log(llInfo, text); }
  void Error(const QString& text) { Log(llError, text); }

 private:
  std::vector<TLogAppender*> FAppenders;  // not owned
};

// A line a thread held back (TLogHoldBack), to be logged later by the thread that owns its work.
struct THeldLogLine {
  TLogger* Logger;
  TLogLevel Level;
  QString Text;
};

// While it lives, lines logged on the thread that made it are kept instead of reaching the
// appenders: a worker thread's lines then reach the log through Replay on the owning thread, in
// the places the work would have logged them there. One per thread at a time.
class TLogHoldBack {
 public:
  TLogHoldBack();
  ~TLogHoldBack();
  TLogHoldBack(const TLogHoldBack&) = delete;
  TLogHoldBack& operator=(const TLogHoldBack&) = delete;

  // The lines held since the last Take.
  std::vector<THeldLogLine> Take() { return std::exchange(FLines, {}); }
  static void Replay(const std::vector<THeldLogLine>& lines);

 private:
  friend class TLogger;
  std::vector<THeldLogLine> FLines;
};

class TLog {
 public:
  // The logger of that name (letter case ignored), created on first use. Any thread.
  static TLogger& GetLogger(const QString& name = QStringLiteral("Global"));
  // Releases every logger; references obtained earlier become invalid.
  static void Finalize();
};

// The debug memory log shown by "Show Log" and sent with error reports, and the once-only keys
// that keep a file's description from being logged more than once per process.
class TDebugHelper {
 public:
  static constexpr int DebugLogMaxLength = 524288;

  // Attaches the debug memory log to "Global"; Finalize detaches and releases it.
  static void Initialize();
  static void Finalize();
  static TMemoryLogAppender* DebugLog();

  static QString GetDebugLog();
  // Clears the debug memory log and every once-only key.
  static void ClearDebugLog();
  static void MarkLogged(const QString& key);
  static bool IsLogged(const QString& key);
};
