/*
 * Drives a command-line run of the import. Process answers help and version at once and hands
 * schedule commands to RunScheduleCommand. Otherwise it picks one mode from the parameters, checks
 * that a named file exists, logs on, and runs a workspace, a session, an import at once or a SQL
 * script. Each mode reports its outcome through CountRun, which the base class turns into the exit
 * code; Process returns false only when import parameters are wrong or logon fails.
 * TConvertSessionCmdHandler is the shared step that runs one session file.
 */
#include "cmdline/UDBConvertCmdLineProcessor.h"

#include <QFile>
#include <cstdio>
#include <unistd.h>

#include "access/UUniSqlExecutor.h"
#include "cmdline/UImportCommand.h"
#include "cmdline/UScheduleCommand.h"
#include "cmdline/UTerminalFeedback.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "connection/USSHConnection.h"
#include "destination/UTableDestOptions.h"
#include "engine/UConvertOutputer.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/UStringUtils.h"
#include "platform/UTextCodec.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionExecutor.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

// The section name used both to decide whether a session file can log on and to read its DBType.
const QString TargetDB = QStringLiteral("TargetDB");

// The kinds a destination can be; anything else would only end in an unknown class's name.
const QStringList KnownKinds{QStringLiteral("MsSql"), QStringLiteral("Sqlite"), QStringLiteral("Postgres")};

// Nothing derives this text from the parameters read below or by TImportCommand, so each new
// parameter needs its line here.
const char* const Usage =
    "Quillmarrow imports JSON files into SQL tables.\n"
    "\n"
    "Usage:\n"
    "  quillmarrow                                   the main window\n"
    "  quillmarrow source=<file|folder> table=<name> [options] [logon]\n"
    "                                                import at once\n"
    "  quillmarrow session=<file.jif|file.jin> [create_table=1] [logon]\n"
    "                                                run a saved session\n"
    "  quillmarrow workspace=<file> [logon]          run every session the file lists, one a line\n"
    "  quillmarrow dest_sql=<file.sql> [logon]       run a SQL script on the database\n"
    "  quillmarrow schedule=list                     the scheduled runs in the crontab: id, schedule,\n"
    "                                                batch file\n"
    "  quillmarrow schedule=add batch=<file.sh> at=<schedule>\n"
    "                                                run a batch file on a schedule\n"
    "  quillmarrow schedule=change id=<n> at=<schedule>\n"
    "  quillmarrow schedule=delete id=<n>\n"
    "  quillmarrow --help | -h | help=1              this text\n"
    "  quillmarrow --version                         the version\n"
    "\n"
    "Logon (without it a session's TargetDB section logs on):\n"
    "  dbtype=SQL Server|SQLite|PostgreSQL           the kind of database (default SQL Server)\n"
    "  database=<name, or the SQLite file>           server=<host>  port=<port>\n"
    "  username=<user>  password=<password>          auth=server|windows (SQL Server)\n"
    "  ssh_hostkey=SHA256:<fingerprint>              accept the SSH server's key when it is new\n"
    "                                                and has this fingerprint (a TargetDB section\n"
    "                                                with UseSSH=1)\n"
    "\n"
    "Options of an import at once:\n"
    "  dataitem=<path>         the node that holds the records (default: the records of a file of\n"
    "                          records, or the one member of a one-member document)\n"
    "  sublevel=<n>            levels of nested objects opened into columns (default 1)\n"
    "  loadtype=append|replace|update|upsert      (default append)\n"
    "  updatekey=<column>      the key of update and upsert\n"
    "  mask=<mask>             the files of a folder (default *.json)\n"
    "  schema=<name>           the table's schema (default the database's)\n"
    "  create_table=0|1        make a table that does not exist from the data (default 1)\n"
    "  save_session=<file.jif|file.jin>           keep the session, to run it again or open it\n"
    "  write_strategy=one_by_one|bulk             a statement per record, or batches through\n"
    "                                             PostgreSQL's copy protocol (the default there)\n"
    "  children=<array,...>    arrays of each record whose elements go to child tables\n"
    "                          <table>_<array> (\"items,items.discounts\"; the tables must exist)\n"
    "  parent_key=<member>     the record member that keys the child rows (default: a generated\n"
    "                          record_key)\n"
    "\n"
    "Schedules (at=):\n"
    "  daily HH:MM | weekly <mon..sun> HH:MM | hourly MM | a cron expression of five fields\n"
    "  (\"30 2 * * 1-5\") | @daily, @hourly, @weekly, @monthly, @yearly\n"
    "  crontab_user=<user>     another user's crontab (root only)\n"
    "\n"
    "Any run:\n"
    "  logfile=<file>          the run's log (default standard error)\n"
    "\n"
    "Exit codes: 0 every item loaded; 1 some item failed or loaded only partly, or a converted\n"
    "file could not be moved; 2 nothing could run.\n"
    "\n"
    "Examples:\n"
    "  quillmarrow source=orders.jsonl table=orders dbtype=SQLite database=shop.db\n"
    "  quillmarrow source=in mask=*.json table=orders loadtype=upsert updatekey=id dbtype=PostgreSQL\n"
    "              server=localhost database=shop username=shop password=secret logfile=import.log\n"
    "  quillmarrow session=orders.jif logfile=orders.log\n";

// Converts to the local 8-bit encoding for the C stream and flushes at once, so the text is not
// held back behind later output on the same stream.
void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

}  // namespace

// Maps the outcome to an exit code: ExitNothingRan when Execute reports false, ExitPartly when a
// convert executor lists failed items or after-run failures, ExitSuccess otherwise.
int TConvertSessionCmdHandler::Execute(const QString& sessionFile, const QString& logFile) {
  std::unique_ptr<TConvertSession> session = FFactory.LoadSession(sessionFile);
  std::unique_ptr<TOutputer> outputer = FFactory.CreateOutputer(sessionFile, logFile);
  std::unique_ptr<TSessionExecutor> executor = FFactory.CreateExecutor(sessionFile);
  // Null for any other executor type; then only ran or not ran decides the code.
  auto* convertExecutor = dynamic_cast<TConvertSessionExecutor*>(executor.get());
  // The progress line shares standard error only with nothing else: the log going there has its own lines.
  TTerminalFeedback feedback(isatty(STDERR_FILENO) && logFile != StandardErrorLog);
  // Feedback, session and outputer are passed as raw pointers and stay owned here, so they must
  // outlive the executor's use of them.
  executor->SetFeedback(&feedback);
  executor->SetSession(session.get());
  executor->SetOutputer(outputer.get());
  const bool ran = executor->Execute();
  int exitCode = TCmdLineProcessor::ExitSuccess;
  if (!ran)
    exitCode = TCmdLineProcessor::ExitNothingRan;
  else if (convertExecutor && (!convertExecutor->FailedItems().isEmpty() || !convertExecutor->AfterRunFailures().isEmpty()))
    exitCode = TCmdLineProcessor::ExitPartly;
  // Releases the executor first, since it holds pointers to the outputer and session freed after
  // it.
  executor.reset();
  outputer.reset();
  session.reset();
  return exitCode;
}

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(const QStringList& parameters, TCmdLineHost& host,
                                                       TSessionObjectFactory* sessionFactory)
    : TCmdLineProcessor(parameters), FHost(host), FSessionFactory(sessionFactory) {}

QString TDBConvertCmdLineProcessor::UsageText() { return QString::fromLatin1(Usage); }

// Every parameter is scanned for help and version before anything else, so they win even among
// other parameters. The first one found decides which text is printed.
bool TDBConvertCmdLineProcessor::Process() {
  for (const QString& parameter : Parameters()) {
    const QString trimmed = parameter.trimmed();
    if (trimmed == u"--help" || trimmed == u"-h" || trimmed.compare(QStringLiteral("help=1"), Qt::CaseInsensitive) == 0) {
      Print(stdout, UsageText());
      return true;
    }
    if (trimmed == u"--version") {
      Print(stdout, QStringLiteral("quillmarrow %1\n").arg(QStringLiteral(QUILLMARROW_VERSION)));
      return true;
    }
  }
  // Scheduling needs no database: it only edits the crontab.
  if (!ParamValue(QStringLiteral("schedule")).isEmpty()) {
    RunScheduleCommand(*this);
    return true;
  }
  FSessionFileName = ParamValue(QStringLiteral("session"));
  FWorkspaceFileName = ParamValue(QStringLiteral("workspace"));
  // Any of the three script parameters turns off the import at once, though only one script is run
  // below.
  const bool scripts = !ParamValue(QStringLiteral("source_sql")).isEmpty() || !ParamValue(QStringLiteral("dest_sql")).isEmpty() ||
                       !ParamValue(QStringLiteral("sql")).isEmpty();
  // The import at once is the fallback mode, taken only when no workspace, session or script is
  // named.
  const bool import = FWorkspaceFileName.isEmpty() && FSessionFileName.isEmpty() && !scripts;
  // False makes Execute set FFailed, so ExitCode gives 2 with nothing counted.
  if (import && !CheckImportParameters()) return false;
  // A file that is not there is said before anything else: logging on first would only hide it
  // behind a logon failure.
  if (!FWorkspaceFileName.isEmpty() || !FSessionFileName.isEmpty()) {
    // With both given, the workspace is checked, matching the order in which modes run below.
    const QString file = FWorkspaceFileName.isEmpty() ? FSessionFileName : FWorkspaceFileName;
    if (!QFile::exists(file)) {
      CmdLogger().Error((FWorkspaceFileName.isEmpty() ? QStringLiteral("session file: ") : QStringLiteral("workspace file: ")) +
                        EscapeControlChars(file) + QStringLiteral(" not exists."));
      CountRun(ExitNothingRan);
      // Returning true keeps Process from failing, but the counted non-run still makes ExitCode
      // give 2.
      return true;
    }
  }
  // A failed logon stops every mode; Execute then marks the run failed.
  if (!Logon()) return false;
  if (!FWorkspaceFileName.isEmpty()) {
    RunWorkspace();
  } else if (!FSessionFileName.isEmpty()) {
    RunSessionFile();
  } else if (import) {
    RunImport();
  } else {
    // Only the first script given runs, in this order. For example, dest_sql=a.sql sql=b.sql runs
    // a.sql on the destination and ignores b.sql.
    const struct {
      const char* Name;
      const char* Target;
    } scripts[] = {{"source_sql", "source"}, {"dest_sql", "dest"}, {"sql", "check"}};
    for (const auto& script : scripts) {
      FSqlFileName = ParamValue(QLatin1String(script.Name));
      if (FSqlFileName.isEmpty()) continue;
      // The target picks RunSqlFile's factory; "check" takes whichever exists, source first.
      FSqlTarget = QLatin1String(script.Target);
      RunSqlFile();
      break;
    }
  }
  return true;
}

// Reads the file's section list on every call; false when no session file is set.
bool TDBConvertCmdLineProcessor::SessionHasSection(const QString& section) const {
  if (FSessionFileName.isEmpty()) return false;
  return TIniFile(FSessionFileName).ReadSections().contains(section);
}

bool TDBConvertCmdLineProcessor::Logon() {
  // With neither factory there is nothing to log on to, and that counts as success.
  if (!FHost.SourceDBObjectFactory() && !FHost.DestDBObjectFactory()) return true;
  bool givenOnCommandLine = false;
  // Any parameter whose name contains "database" or "server" in any case makes the command line
  // the logon source. Examples are database= or dbserver=. The session's TargetDB section is then
  // ignored.
  for (const QString& name : Params().Names()) {
    const QString lower = name.toLower();
    givenOnCommandLine = givenOnCommandLine || lower.contains(QStringLiteral("database")) || lower.contains(QStringLiteral("server"));
  }
  try {
    // The destination kind follows the logon: "dbtype" on the command line, or "DBType" in the
    // session's logon section.
    const QString kind = givenOnCommandLine ? TDBLogon::KindOfParams(Params())
                         : SessionHasSection(TargetDB) ? TDBLogon::KindOfSection(FSessionFileName, TargetDB)
                                                       : FHost.DestDBType();
    // Checked before SetDestDBType, so an unknown kind is reported here with the list of valid
    // names instead of as a registry error.
    if (!KnownKinds.contains(kind)) {
      // Quotes the raw dbtype or DBType value when there is one, and the derived kind otherwise.
      const QString given = givenOnCommandLine ? ParamValue(QStringLiteral("dbtype"))
                                               : TIniFile(FSessionFileName).ReadString(TargetDB, QStringLiteral("DBType"));
      CmdLogger().Error(QStringLiteral("Unknown database kind \"%1\": dbtype is one of \"SQL Server\", \"SQLite\", "
                                       "\"PostgreSQL\".")
                            .arg(EscapeControlChars(given.isEmpty() ? kind : given)));
      return false;
    }
    FHost.SetDestDBType(kind);
    TDBObjectFactory* dest = FHost.DestDBObjectFactory();
    // The destination factory is looked up after the switch, so it is the chosen kind's; a host
    // without one skips the logon and succeeds.
    return !dest || LogonDestination(*dest, givenOnCommandLine);
  } catch (const std::exception& error) {
    CmdLogger().Error(ExceptionMessage(error));
    return false;
  }
}

bool TDBConvertCmdLineProcessor::LogonDestination(TDBObjectFactory& factory, bool givenOnCommandLine) {
  // A command-line logon takes precedence over any TargetDB section, and ssh_hostkey is not
  // applied on this path.
  if (givenOnCommandLine) return factory.GetLogon()->LogonFromParams(Params());
  if (SessionHasSection(TargetDB)) {
    // A command-line run has nobody to ask about an SSH server's new key: only the fingerprint
    // named here accepts one.
    factory.GetLogon()->SSHConnection()->AcceptedFingerprint = ParamValue(QStringLiteral("ssh_hostkey"));
    return factory.GetLogon()->LogonFromFile(FSessionFileName, TargetDB);
  }
  // Reached only when the command line names no logon and the session has no TargetDB section.
  CmdLogger().Error(QStringLiteral("Can not logon Target DB, no cmd params, no ini values."));
  return false;
}

// Runs each trimmed, non-empty line as a session file, in file order. FSessionFileName is
// overwritten per line, so afterwards it names the last session.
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
  // DecodeWithBom chooses the encoding from a byte-order mark. Splitting on '\n' alone leaves any
  // '\r', which the trim below removes.
  const QStringList lines = TTextCodec::DecodeWithBom(file.readAll()).split(u'\n');
  for (QString line : lines) {
    line = line.trimmed();
    if (line.isEmpty()) continue;
    FSessionFileName = line;
    // A missing or invalid session is only counted and the next line follows. An exception escapes
    // and skips the remaining lines.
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
  const QString create = ParamValue(QStringLiteral("create_table"));
  // Any value but empty or "0" turns creation on, e.g. create_table=yes. The static switch is set
  // again from the same parameter before each session.
  TTableDestOptions::CreateMissingTables = !create.isEmpty() && create != u"0";
  // A null session factory is reported like a file the factory does not recognize.
  if (!FSessionFactory || !FSessionFactory->IsSessionFile(FSessionFileName)) {
    CmdLogger().Error(QStringLiteral("invalid session file: ") + EscapeControlChars(FSessionFileName));
    CountRun(ExitNothingRan);
    return;
  }
  try {
    CountRun(TConvertSessionCmdHandler(*FSessionFactory).Execute(FSessionFileName, LogFileName()));
  } catch (...) {
    // Counted before rethrowing, so the session still appears in the counts behind the exit code.
    CountRun(ExitNothingRan);
    throw;
  }
}

// Names unknown to TImportCommand are an error. Missing input is reported only when source and
// table are both absent; either one alone passes here.
bool TDBConvertCmdLineProcessor::CheckImportParameters() {
  const QStringList unknown = TImportCommand::UnknownNames(Params());
  QString message;
  if (ParamValue(QStringLiteral("source")).isEmpty() && ParamValue(QStringLiteral("table")).isEmpty())
    message = QStringLiteral("Nothing to run: give session=, workspace=, dest_sql=, or source= and table=") +
              (unknown.isEmpty() ? QString() : QStringLiteral(" (unknown parameters: ") + EscapeControlChars(unknown.join(QStringLiteral(", "))) + u')') +
              u'.';
  else if (!unknown.isEmpty())
    message = QStringLiteral("Unknown parameter: ") + EscapeControlChars(unknown.join(QStringLiteral(", ")));
  if (message.isEmpty()) return true;
  CmdLogger().Error(message);
  // When the log already goes to standard error the message is there once; otherwise it is printed
  // there too. The usage text follows on standard error either way.
  if (LogFileName() != StandardErrorLog) Print(stderr, QStringLiteral("quillmarrow: ") + message + u'\n');
  Print(stderr, u'\n' + UsageText());
  return false;
}

// Writes a session file from the parameters through TImportCommand, then runs it like a saved
// session.
void TDBConvertCmdLineProcessor::RunImport() {
  TDBObjectFactory* dest = FHost.DestDBObjectFactory();
  if (!dest || !FSessionFactory) {
    CmdLogger().Error(QStringLiteral("can not import: no destination database."));
    CountRun(ExitNothingRan);
    return;
  }
  TImportCommand command(Params(), *dest, *FSessionFactory);
  // The switch comes from the command rather than from the raw create_table test used for saved
  // sessions.
  TTableDestOptions::CreateMissingTables = command.CreatesTables();
  QString sessionFile;
  try {
    // If the session cannot be written, the import counts as not run and nothing executes.
    sessionFile = command.WriteSession();
  } catch (const std::exception& error) {
    CmdLogger().Error(ExceptionMessage(error));
    CountRun(ExitNothingRan);
    return;
  }
  CmdLogger().Info(QStringLiteral("Import ") + EscapeControlChars(ParamValue(QStringLiteral("source"))) +
                   QStringLiteral(" into ") + EscapeControlChars(ParamValue(QStringLiteral("table"))));
  try {
    CountRun(TConvertSessionCmdHandler(*FSessionFactory).Execute(sessionFile, LogFileName()));
  } catch (...) {
    // Finish is reached on the throwing path as well as after a normal run.
    command.Finish();
    CountRun(ExitNothingRan);
    throw;
  }
  command.Finish();
}

// Reads the script named by FSqlFileName and hands its whole text to the chosen factory's SQL
// executor in one call.
void TDBConvertCmdLineProcessor::RunSqlFile() {
  TDBObjectFactory* factory = nullptr;
  if (FSqlTarget == u"source")
    factory = FHost.SourceDBObjectFactory();
  else if (FSqlTarget == u"dest")
    factory = FHost.DestDBObjectFactory();
  else
    factory = FHost.SourceDBObjectFactory() ? FHost.SourceDBObjectFactory() : FHost.DestDBObjectFactory();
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
    // The script's full text goes to the log at info level before it runs.
    CmdLogger().Info(text);
    try {
      factory->GetSqlExecutor()->Execute(text);
      // A script counts as one run: success when Execute returns, ExitPartly when it throws. A
      // single failing script therefore ends with exit code 1.
      CountRun(ExitSuccess);
    } catch (const std::exception& error) {
      CmdLogger().Error(QStringLiteral("exception: ") + ExceptionMessage(error));
      CountRun(ExitPartly);
    }
  }
  CmdLogger().Info(QStringLiteral("end execute sql."));
}
