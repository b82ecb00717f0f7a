#include "cmdline/UDBConvertCmdLineProcessor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

#include "app/UDBConvertApp.h"
#include "app/UDBObjectFactory.h"
#include "app/ULogger.h"
#include "connection/UDBLogon.h"
#include "connection/UUniSqlExecutor.h"
#include "engine/UConvertOutputer.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UIterativeConverter.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/UTextCodec.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "platform/UStringUtils.h"

namespace {

const QString TargetDB = QStringLiteral("TargetDB");

// One line on standard error, redrawn at most ten times a second: records, rate and file.
class TTerminalProgress {
 public:
  void SetItem(const QString& item) { FItem = EscapeControlChars(QFileInfo(item).fileName()); }
  void Show(const TConvertStatus& status, bool finished) {
    if (!finished && FTimer.isValid() && FTimer.elapsed() < 100) return;
    FTimer.start();
    const double seconds = status.Elapsed() / 1000.0;
    const int done = status.SucceededRows + status.FailedRows;
    const QString line = QStringLiteral("\r%1 records  %2 records/s  %3\033[K")
                             .arg(done)
                             .arg(seconds > 0 ? static_cast<long long>(done / seconds) : 0)
                             .arg(FItem);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    if (finished) std::fputs("\n", stderr);
    std::fflush(stderr);
  }

 private:
  QString FItem;
  QElapsedTimer FTimer;
};

}  // namespace

int TConvertSessionCmdHandler::Execute(const QString& sessionFile, const QString& logFile) {
  std::unique_ptr<TConvertSession> session = FFactory.LoadSession(sessionFile);
  std::unique_ptr<TOutputer> outputer = FFactory.CreateOutputer(sessionFile, logFile);
  std::unique_ptr<TSessionExecutor> executor = FFactory.CreateExecutor(sessionFile);
  TTerminalProgress progress;
  auto* convertExecutor = dynamic_cast<TConvertSessionExecutor*>(executor.get());
  if (isatty(STDERR_FILENO)) {
    if (auto* logOutputer = dynamic_cast<TLogConvertOutputer*>(outputer.get()))
      logOutputer->ProgressSink = [&progress](const TConvertStatus& status, bool finished) { progress.Show(status, finished); };
    if (convertExecutor) convertExecutor->OnItemStarted = [&progress](const QString& item) { progress.SetItem(item); };
  }
  executor->SetSession(session.get());
  executor->SetOutputer(outputer.get());
  const bool ran = executor->Execute();
  int exitCode = TCmdLineProcessor::ExitSuccess;
  if (!ran)
    exitCode = TCmdLineProcessor::ExitNothingRan;
  else if (convertExecutor && (!convertExecutor->FailedItems().isEmpty() || !convertExecutor->AfterRunFailures().isEmpty()))
    exitCode = TCmdLineProcessor::ExitPartly;
  executor.reset();
  outputer.reset();
  session.reset();
  return exitCode;
}

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(const QStringList& parameters, TDBConvertApp& app,
                                                       TSessionObjectFactory* sessionFactory)
    : TCmdLineProcessor(parameters), FApp(app), FSessionFactory(sessionFactory) {}

bool TDBConvertCmdLineProcessor::Process() {
  FSessionFileName = ParamValue(QStringLiteral("session"));
  if (!Logon()) return false;
  FWorkspaceFileName = ParamValue(QStringLiteral("workspace"));
  if (!FWorkspaceFileName.isEmpty()) {
    RunWorkspace();
  } else if (!FSessionFileName.isEmpty()) {
    RunSessionFile();
  } else {
    const struct {
      const char* Name;
      const char* Target;
    } scripts[] = {{"source_sql", "source"}, {"dest_sql", "dest"}, {"sql", "check"}};
    for (const auto& script : scripts) {
      FSqlFileName = ParamValue(QLatin1String(script.Name));
      if (FSqlFileName.isEmpty()) continue;
      FSqlTarget = QLatin1String(script.Target);
      RunSqlFile();
      break;
    }
  }
  return true;
}

bool TDBConvertCmdLineProcessor::SessionHasSection(const QString& section) const {
  if (FSessionFileName.isEmpty()) return false;
  return TIniFile(FSessionFileName).ReadSections().contains(section);
}

bool TDBConvertCmdLineProcessor::Logon() {
  if (!FApp.SourceDBObjectFactory() && !FApp.DestDBObjectFactory()) return true;
  bool givenOnCommandLine = false;
  for (const QString& name : Params().Names()) {
    const QString lower = name.toLower();
    givenOnCommandLine = givenOnCommandLine || lower.contains(QStringLiteral("database")) || lower.contains(QStringLiteral("server"));
  }
  try {
    // The destination kind follows the logon: "dbtype" on the command line, or "DBType" in the
    // session's logon section.
    const QString kind = givenOnCommandLine ? TDBLogon::KindOfParams(Params())
                         : SessionHasSection(TargetDB) ? TDBLogon::KindOfSection(FSessionFileName, TargetDB)
                                                       : FApp.DestDBType();
    FApp.SetDestDBType(kind);
    TDBObjectFactory* dest = FApp.DestDBObjectFactory();
    return !dest || LogonDestination(*dest, givenOnCommandLine);
  } catch (const std::exception& error) {
    CmdLogger().Error(ExceptionMessage(error));
    return false;
  }
}

bool TDBConvertCmdLineProcessor::LogonDestination(TDBObjectFactory& factory, bool givenOnCommandLine) {
  if (givenOnCommandLine) return factory.GetLogon()->LogonFromParams(Params());
  if (SessionHasSection(TargetDB)) return factory.GetLogon()->LogonFromFile(FSessionFileName, TargetDB);
  CmdLogger().Error(QStringLiteral("Can not logon Target DB, no cmd params, no ini values."));
  return false;
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
  if (!QFile::exists(FWorkspaceFileName)) {
    CmdLogger().Error(QStringLiteral("workspace file: ") + EscapeControlChars(FWorkspaceFileName) + QStringLiteral(" not exists."));
    CountRun(ExitNothingRan);
    return;
  }
  CmdLogger().Info(EscapeControlChars(FWorkspaceFileName));
  QFile file(FWorkspaceFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    CmdLogger().Error(QStringLiteral("workspace file: ") + EscapeControlChars(FWorkspaceFileName) + QStringLiteral(" can not be read: ") + file.errorString());
    CountRun(ExitNothingRan);
    return;
  }
  const QStringList lines = TTextCodec::DecodeWithBom(file.readAll()).split(u'\n');
  for (QString line : lines) {
    line = line.trimmed();
    if (line.isEmpty()) continue;
    FSessionFileName = line;
    RunSessionFile();
  }
}

void TDBConvertCmdLineProcessor::RunSessionFile() {
  if (!QFile::exists(FSessionFileName)) {
    CmdLogger().Error(QStringLiteral("session file: ") + EscapeControlChars(FSessionFileName) + QStringLiteral(" not exists."));
    CountRun(ExitNothingRan);
    return;
  }
  CmdLogger().Info(EscapeControlChars(FSessionFileName));
  if (!FSessionFactory || !FSessionFactory->IsSessionFile(FSessionFileName)) {
    CmdLogger().Error(QStringLiteral("invalid session file: ") + EscapeControlChars(FSessionFileName));
    CountRun(ExitNothingRan);
    return;
  }
  try {
    CountRun(TConvertSessionCmdHandler(*FSessionFactory).Execute(FSessionFileName, LogFileName()));
  } catch (...) {
    CountRun(ExitNothingRan);
    throw;
  }
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
  TDBObjectFactory* factory = nullptr;
  if (FSqlTarget == u"source")
    factory = FApp.SourceDBObjectFactory();
  else if (FSqlTarget == u"dest")
    factory = FApp.DestDBObjectFactory();
  else
    factory = FApp.SourceDBObjectFactory() ? FApp.SourceDBObjectFactory() : FApp.DestDBObjectFactory();
  if (!factory) {
    CmdLogger().Error(QStringLiteral("can not execute sql file, check your parameter sql/source_sql/dest_sql."));
    CountRun(ExitNothingRan);
    return;
  }
  CmdLogger().Info(QStringLiteral("start execute sql."));
  QFile file(FSqlFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    CmdLogger().Error(QStringLiteral("exception: Cannot open file \"%1\": %2").arg(EscapeControlChars(FSqlFileName), file.errorString()));
    CountRun(ExitNothingRan);
  } else {
    const QString text = TTextCodec::DecodeWithBom(file.readAll());
    CmdLogger().Info(text);
    try {
      factory->GetSqlExecutor()->Execute(text);
      CountRun(ExitSuccess);
    } catch (const std::exception& error) {
      CmdLogger().Error(QStringLiteral("exception: ") + ExceptionMessage(error));
      CountRun(ExitPartly);
    }
  }
  CmdLogger().Info(QStringLiteral("end execute sql."));
}
