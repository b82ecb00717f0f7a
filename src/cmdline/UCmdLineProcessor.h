#pragma once
// A command-line run: name=value parameters (names found without regard to case, values
// trimmed), the run's log file named by "logfile" (every line the "cmdline" logger writes at
// info level or above goes there; standard error without one), and the exit code the process ends
// with.

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/UNameValueList.h"

class TFileLogAppender;
class TLogger;

class TCmdLineProcessor {
 public:
  // Exit codes: every item succeeded; the run finished but some item failed or was converted
  // only partly; nothing could run (no logon, a session or workspace file missing or invalid).
  static constexpr int ExitSuccess = 0;
  static constexpr int ExitPartly = 1;
  static constexpr int ExitNothingRan = 2;

  explicit TCmdLineProcessor(const QStringList& parameters);
  TCmdLineProcessor(const TCmdLineProcessor&) = delete;
  TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;
  virtual ~TCmdLineProcessor();

  // Opens the log and runs Process under a guard that logs an escaping error to "cmdline".
  // False without parameters, on a failure, or when Process says so.
  bool Execute();
  virtual bool Process() { return false; }

  // The trimmed value of a parameter; empty when it is not given.
  QString ParamValue(const QString& name) const;
  const TNameValueList& Params() const { return FParams; }
  // The "logfile" parameter, or StandardErrorLog without one.
  const QString& LogFileName() const { return FLogFileName; }
  // The parameters as given, in order.
  const QStringList& Parameters() const { return FParameters; }
  TLogger& CmdLogger() const;
  int ExitCode() const;

 protected:
  // One run of a session or a script: how it ended, for the exit code.
  void CountRun(int exitCode);

 private:
  QStringList FParameters;
  TNameValueList FParams;
  QString FLogFileName;
  std::unique_ptr<TFileLogAppender> FLogAppender;
  int FRuns = 0;          // sessions or scripts that ran
  int FPartlyRuns = 0;    // ... and ended with a failed or partly converted item
  int FNotRun = 0;        // sessions or scripts that could not run
  bool FFailed = false;   // something failed before any run (logon, an escaping error)
};
