// Batch files made by the engine: names derived from the session, the logon stored in the
// session file, scripts that run their session through sh whatever the names hold, and the
// password in neither the script nor the displayed text.

#include <QFileInfo>
#include <QProcess>

#include "CommandLineFixture.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "connection/UPostgresDBLogonOption.h"
#include "connection/USqliteDBLogonOption.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"

namespace {

// Adds the helpers the batch-file cases share: a session with no logon of its own, creator options
// for a given logon, and a runner for the script that Create writes.
class BatchFileTest : public CommandLineTest {
 protected:
  // A session into Db without a logon section, in folder (made) under the test folder.
  QString SessionIn(const QString& folder, const QString& name) {
    // Writes the three JSON rows the session loads (ids 1 to 3, names n1 to n3). Write makes the
    // folder, so SessionIn needs no mkpath of its own.
    Write(folder + "/orders.json", Lines(1, 3));
    // withTarget false leaves out [TargetDB], so any logon section found later in the session file
    // can only have come from Create.
    return Session(folder + '/' + name, {{"SourceFile", Folder + '/' + folder + "/orders.json"}}, false);
  }

  // The options come from a creator holding the logon. Names are then derived from the session
  // file, and the executable is set to the built program.
  TLogonBatchOptions Options(TDBLogonOption& logon, const QString& sessionFile) {
    TLogonBatchFileCreator creator;
    creator.DestLogonOption = &logon;
    TLogonBatchOptions options = creator.NewOptions();
    options.DeriveNames(sessionFile);
    options.Executable = QuillmarrowExecutable();
    return options;
  }

  // Runs the script through sh rather than executing it directly. Finished stays false when the
  // two-minute limit is reached.
  static TProcessResult RunScript(const QString& script) {
    QProcess process;
    process.start("sh", {script});
    TProcessResult result;
    result.Finished = process.waitForFinished(120000);
    result.ExitCode = process.exitCode();
    result.Out = process.readAllStandardOutput();
    result.Err = process.readAllStandardError();
    return result;
  }
};

// Each case fixes the names DeriveNames takes from the session name. The extension is replaced by
// .log and .sh, or these are appended when there is none.
TEST(BatchNames, DerivedFromTheSessionFile) {
  struct TCase {
    QString Session, Log, Batch;
  } cases[] = {
      {"/data/run.jif", "/data/run.log", "/data/run.sh"},
      {"/data/set.jin", "/data/set.log", "/data/set.sh"},
      // Only the extension at the end is replaced, not the same text in a folder name.
      {"/x.jif.d/run.jif", "/x.jif.d/run.log", "/x.jif.d/run.sh"},
      {"/data/run", "/data/run.log", "/data/run.sh"},
  };
  for (const TCase& c : cases) {
    TBatchOptions options;
    options.DeriveNames(c.Session);
    EXPECT_EQ(options.SessionFile, c.Session);
    EXPECT_EQ(options.LogFile, c.Log);
    EXPECT_EQ(options.BatchFile, c.Batch);
  }
}

// Each name is single-quoted and exec replaces the shell, so the script's exit status is the
// program's own.
TEST(BatchNames, ScriptIsOneExecLineOfQuotedNames) {
  TBatchOptions options;
  options.DeriveNames("/data/run.jif");
  EXPECT_EQ(options.ScriptText("/opt/q/quillmarrow"),
            "#!/bin/sh\n# Runs the Quillmarrow session /data/run.jif unattended.\n"
            "exec '/opt/q/quillmarrow' 'session=/data/run.jif' 'logfile=/data/run.log'\n");
}

// Validate checks the logon before the names, and the names in the order session, log, batch. Each
// case empties just one name, so its message is the one expected.
TEST(BatchValidate, LogonFirstThenEachName) {
  TPostgresDBLogonOption logon;
  TLogonBatchOptions options;
  options.DestLogonOption = &logon;
  EXPECT_FALSE(options.Validate());
  EXPECT_EQ(options.ErrorMessage, "Please choose Server.");  // before any file name is checked

  // Server and database are set so the logon passes and the name checks are reached.
  logon.Server = "db";
  logon.Database = "sales";
  const struct {
    QString Session, Log, Batch, Message;
  } cases[] = {
      {"", "a.log", "a.sh", "Please enter sessoin file name."},
      {"a.jif", "", "a.sh", "Please enter log file name."},
      {"a.jif", "a.log", "", "Please enter batch file name."},
  };
  for (const auto& c : cases) {
    options.SessionFile = c.Session, options.LogFile = c.Log, options.BatchFile = c.Batch;
    EXPECT_FALSE(options.Validate());
    EXPECT_EQ(options.ErrorMessage, c.Message);
  }
  // With every name filled and the logon set, nothing is left to reject.
  options.SessionFile = "a.jif", options.LogFile = "a.log", options.BatchFile = "a.sh";
  EXPECT_TRUE(options.Validate());
}

// What Validate lets through but would leave a script that cannot run, or a Create in vain.
TEST_F(BatchFileTest, CheckFilesNamesTheMissingFileOrFolder) {
  // This is the only real session file. The other cases use a missing file, a folder in its place,
  // or log and batch names under a folder that does not exist.
  const QString sessionFile = SessionIn("ok", "run.jif");
  const QString missing = Folder + "/no such folder";
  const struct {
    QString Session, Log, Batch, Message;
  } cases[] = {
      {Folder + "/ok/gone.jif", Folder + "/a.log", Folder + "/a.sh", "Session file \"" + Folder + "/ok/gone.jif\" not found."},
      {Folder + "/ok", Folder + "/a.log", Folder + "/a.sh", "Session file \"" + Folder + "/ok\" not found."},
      {sessionFile, missing + "/a.log", Folder + "/a.sh", "The folder \"" + missing + "\" of the log file does not exist."},
      {sessionFile, Folder + "/a.log", missing + "/a.sh", "The folder \"" + missing + "\" of the batch file does not exist."},
      {sessionFile, Folder + "/a.log", Folder + "/a.sh", ""},
  };
  for (const auto& c : cases) {
    TBatchOptions options;
    options.SessionFile = c.Session, options.LogFile = c.Log, options.BatchFile = c.Batch;
    // CheckFiles returns true exactly when it leaves ErrorMessage empty, as the last case, with
    // every file in place, expects.
    EXPECT_EQ(options.CheckFiles(), c.Message.isEmpty());
    EXPECT_EQ(options.ErrorMessage, c.Message);
  }
}

TEST(BatchMask, PasswordShownAsSixAsterisks) {
  const struct {
    QString Text, Shown;
  } cases[] = {
      {R"( mssql_username="sa" mssql_password="p w" mssql_server="db")",
       R"( mssql_username="sa" mssql_password="******" mssql_server="db")"},
      {R"( password="x")", R"( password="******")"},
      {R"( password="")", R"( password="******")"},
      {R"( dbtype="SQLite" sqlite_database="/a.db")", R"( dbtype="SQLite" sqlite_database="/a.db")"},
  };
  // Whatever stands between the quotes after password, even nothing, becomes six asterisks, so the
  // password's length is not shown. Text with no password is unchanged.
  for (const auto& c : cases) EXPECT_EQ(MaskPassword(c.Text), c.Shown) << c.Text.toStdString();

  TPostgresDBLogonOption logon;
  logon.Password = "s3cret";
  // The caption is the database kind followed by the label in brackets. The info text is only
  // checked for leaving out the password.
  EXPECT_EQ(LogonCaption(logon, "Target DB"), "PostgreSQL (Target DB)");
  EXPECT_FALSE(LogonInfoText(logon).contains("s3cret"));
}

// Names with blanks, quotes, "$", backticks and a backslash: sh must hand them over exactly.
TEST_F(BatchFileTest, ScriptRunsItsSessionWhateverTheNames) {
  // In this raw string the backslash and the n stay two characters, not a line break.
  const QString hostile = QString::fromUtf8(R"(it's "$HOME" `id` \n & ;x)");
  QDir().mkpath(Folder + '/' + hostile);
  const QString sessionFile = SessionIn(hostile, hostile + ".jif");
  // The table is made first so the session's load into orders runs against it.
  Exec("create table orders(id integer, name text)");
  TSqliteDBLogonOption logon;
  logon.Database = Db;
  TLogonBatchOptions options = Options(logon, sessionFile);
  ASSERT_TRUE(options.Validate()) << options.ErrorMessage.toStdString();
  // Create writes the batch file and stores the logon in the session file, as the [TargetDB] read
  // below shows.
  options.Create();

  EXPECT_EQ(options.BatchFile, Folder + '/' + hostile + '/' + hostile + ".sh");
  EXPECT_TRUE(QFileInfo(options.BatchFile).isExecutable());
  EXPECT_TRUE(ReadBytes(options.BatchFile).startsWith("#!/bin/sh\n"));
  TIniFile ini(sessionFile);
  EXPECT_EQ(ini.ReadString("TargetDB", "DBType"), "SQLite");

  // Success is judged by the loaded rows as well as the exit code, so a name altered by sh would
  // show up as missing rows.
  const TProcessResult run = RunScript(options.BatchFile);
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(Rows("select id, name from orders order by id"), QStringList({"1|n1", "2|n2", "3|n3"}));
  EXPECT_TRUE(QFileInfo::exists(options.LogFile));
}

// The script ends with the program's exit code, so a scheduler sees a failed run.
TEST_F(BatchFileTest, ScriptPassesTheExitCodeOn) {
  const QString sessionFile = SessionIn("gone", "run.jif");
  TSqliteDBLogonOption logon;
  logon.Database = Db;
  TLogonBatchOptions options = Options(logon, sessionFile);
  options.Create();
  // The source is removed after Create, so the batch file exists but the session fails when run.
  QFile::remove(Folder + "/gone/orders.json");

  // Running the program directly gives the exit code that the script must pass on unchanged.
  const TProcessResult direct = RunQuillmarrow({"session=" + sessionFile, "logfile=" + Log});
  const TProcessResult script = RunScript(options.BatchFile);
  ASSERT_TRUE(script.Finished);
  EXPECT_NE(direct.ExitCode, 0);
  EXPECT_EQ(script.ExitCode, direct.ExitCode);
}

// Create must write the password into the session only in enciphered form, and LoadFromFile must
// give it back as entered.
TEST_F(BatchFileTest, PasswordStoredEncipheredAndNeverInTheScript) {
  const QString sessionFile = SessionIn("pg", "run.jif");
  TPostgresDBLogonOption logon;
  logon.Server = "dbhost", logon.Database = "sales", logon.Username = "loader", logon.Password = "s3cret-pw";
  TLogonBatchOptions options = Options(logon, sessionFile);
  options.Create();

  // Neither file may hold the password text; instead, the session carries PasswordEncrypted=1.
  EXPECT_FALSE(ReadBytes(options.BatchFile).contains("s3cret"));
  const QByteArray session = ReadBytes(sessionFile);
  EXPECT_FALSE(session.contains("s3cret"));
  EXPECT_TRUE(session.contains("PasswordEncrypted=1"));
  // Reading the file back into a fresh logon shows that the stored form yields the same password
  // and server.
  TPostgresDBLogonOption back;
  back.LoadFromFile(sessionFile, "TargetDB");
  EXPECT_EQ(back.Password, "s3cret-pw");
  EXPECT_EQ(back.Server, "dbhost");
}

// A batch file that cannot be written is named, and the session file is left as it was.
TEST_F(BatchFileTest, UnwritableBatchFileNamedAndSessionUntouched) {
  const QString sessionFile = SessionIn("ro", "run.jif");
  // The session bytes are kept to show afterwards that the failed Create did not write the logon
  // into the file.
  const QByteArray before = ReadBytes(sessionFile);
  TSqliteDBLogonOption logon;
  logon.Database = Db;
  TLogonBatchOptions options = Options(logon, sessionFile);
  options.BatchFile = Folder + "/no such folder/run.sh";
  // Create reports the failure by throwing EInOutError, so reaching FAIL means it returned without
  // an error.
  try {
    options.Create();
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    // Only the start of the message is fixed, because the reason after the colon comes from the
    // system.
    EXPECT_TRUE(error.Message().startsWith("Can not create batch file \"" + options.BatchFile + "\": "))
        << error.Message().toStdString();
  }
  EXPECT_EQ(ReadBytes(sessionFile), before);
}

}  // namespace
