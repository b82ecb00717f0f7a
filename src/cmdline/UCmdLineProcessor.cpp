/*
 * Keeps a run's parameters and log, and turns the outcomes of runs into the process exit code.
 * Execute loads the parameters into FParams and attaches a file appender to the "cmdline" logger.
 * It then calls the overridable Process. Subclasses report each session or script through
 * CountRun, and ExitCode combines those counts with FFailed afterwards.
 */
#include "cmdline/UCmdLineProcessor.h"

#include <cstdio>

#include "platform/UException.h"
#include "platform/ULogger.h"

TCmdLineProcessor::TCmdLineProcessor(const QStringList& parameters) : FParameters(parameters) {}

TCmdLineProcessor::~TCmdLineProcessor() {
  // The logger was handed the raw pointer, so it is detached before the unique_ptr frees the
  // appender.
  if (FLogAppender) CmdLogger().RemoveAppender(FLogAppender.get());
}

TLogger& TCmdLineProcessor::CmdLogger() const { return TLog::GetLogger(QStringLiteral("cmdline")); }

QString TCmdLineProcessor::ParamValue(const QString& name) const { return FParams.Value(name).trimmed(); }

bool TCmdLineProcessor::Execute() {
  if (FParameters.isEmpty()) return false;
  for (const QString& parameter : std::as_const(FParameters)) FParams.Add(parameter);
  // Without a log file the run's lines go to standard error rather than nowhere.
  FLogFileName = ParamValue(QStringLiteral("logfile"));
  if (FLogFileName.isEmpty()) FLogFileName = StandardErrorLog;
  FLogAppender = std::make_unique<TFileLogAppender>(FLogFileName);
  FLogAppender->Level = llInfo;
  CmdLogger().AddAppender(FLogAppender.get());
  bool result = false;
  try {
    result = Process();
  } catch (const std::exception& error) {
    FFailed = true;
    try {
      CmdLogger().Error(ExceptionMessage(error));
    } catch (const std::exception&) {
      // The log file itself cannot be written: standard error is the one place left to say why.
      std::fprintf(stderr, "quillmarrow: %s\n", ExceptionMessage(error).toLocal8Bit().constData());
    }
    return false;
  }
  // A false result from Process, like an escaping error, marks the run failed for ExitCode.
  if (!result) FFailed = true;
  return result;
}

void TCmdLineProcessor::CountRun(int exitCode) {
  if (exitCode == ExitNothingRan) {
    ++FNotRun;
    return;
  }
  ++FRuns;
  if (exitCode != ExitSuccess) ++FPartlyRuns;
}

int TCmdLineProcessor::ExitCode() const {
  // With no runs, any failure or unrunnable item gives 2, e.g. FRuns 0, FNotRun 1 → 2. Once
  // something ran, any trouble gives 1, e.g. FRuns 1, FNotRun 1 → 1.
  if (FRuns == 0) return FFailed || FNotRun > 0 ? ExitNothingRan : ExitSuccess;
  return FFailed || FNotRun > 0 || FPartlyRuns > 0 ? ExitPartly : ExitSuccess;
}
