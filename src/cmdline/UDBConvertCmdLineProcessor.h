#pragma once
// The command line of the database import: logs on to the destination database (from logon
// parameters, or from the "TargetDB" section of the session file), then runs every session of a
// workspace file, one session file, or one SQL script file — the first of "workspace", "session",
// "source_sql", "dest_sql", "sql" that is given — or, with none of them, imports "source" into
// "table" at once. create_table=1 (the default of the import at once) makes missing tables from
// the data.

#include "cmdline/UCmdLineProcessor.h"

class TDBObjectFactory;
class TSessionObjectFactory;

// What the command line needs of the application it runs in: its database factories (either may
// be absent) and the switch of the destination to the kind a logon asks for.
class TCmdLineHost {
 public:
  virtual ~TCmdLineHost() = default;
  virtual TDBObjectFactory* SourceDBObjectFactory() const = 0;
  virtual TDBObjectFactory* DestDBObjectFactory() const = 0;
  virtual const QString& DestDBType() const = 0;
  // Makes kind the destination's; nothing happens when it is already. Throws the registry's errors.
  virtual void SetDestDBType(const QString& kind) = 0;
};

// Runs one session file: load, executor, log outputer, execute, with a terminal feedback. When
// standard error is a terminal a single updating line there shows records done, records per
// second and the current file.
class TConvertSessionCmdHandler {
 public:
  explicit TConvertSessionCmdHandler(TSessionObjectFactory& factory) : FFactory(factory) {}
  // The exit code of the run (TCmdLineProcessor's codes). Throws what loading the session throws.
  int Execute(const QString& sessionFile, const QString& logFile);

 private:
  TSessionObjectFactory& FFactory;
};

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
 public:
  // host: whose destination factory is used (and switched to the logon's database kind).
  TDBConvertCmdLineProcessor(const QStringList& parameters, TCmdLineHost& host, TSessionObjectFactory* sessionFactory);

  // --help, -h or help=1 print the usage text, --version the version, on standard output. A
  // workspace or session file that does not exist is said before the logon. Without workspace,
  // session and script, source= and table= import at once (TImportCommand); any parameter that
  // mode does not know is named on standard error with the usage text, and nothing runs.
  bool Process() override;
  // The usage text of every parameter, with examples.
  static QString UsageText();

  const QString& SessionFileName() const { return FSessionFileName; }

 private:
  bool Logon();
  bool LogonDestination(TDBObjectFactory& factory, bool givenOnCommandLine);
  bool SessionHasSection(const QString& section) const;
  void RunWorkspace();
  void RunSessionFile();
  void RunSqlFile();
  bool CheckImportParameters();
  void RunImport();

  TCmdLineHost& FHost;
  TSessionObjectFactory* FSessionFactory;  // not owned
  QString FWorkspaceFileName;
  QString FSessionFileName;
  QString FSqlFileName;
  QString FSqlTarget;
};
