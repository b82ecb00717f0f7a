// Logging on for real: the PostgreSQL test server, SQLite files and the FreeTDS driver against a
// loopback port where nothing listens; and the SQL executor.

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "access/UUniSqlExecutor.h"
#include "app/UQuillmarrow.h"
#include "catalogue/UPostgresDBDictionary.h"
#include "connection/UDBFacade.h"
#include "connection/UDBLogon.h"
#include "connection/UDBLogonForm.h"
#include "connection/UDBObjectFactory.h"
#include "connection/UPostgresDBLogonOption.h"
#include "connection/USqliteDBLogonOption.h"
#include "platform/ULogger.h"
#include "platform/UNameValueList.h"
#include "platform/URegistryStore.h"
#include "platform/URttiUtil.h"

namespace {

class TRecordingAppender : public TLogAppender {
 public:
  // Keeps each logged text in arrival order, so tests can look for an exact debug line or check
  // that a password never reached the log.
  void Append(const QString& text) override { Texts.append(text); }
  QStringList Texts;
};

// SetUp empties the class registry and registers the program's classes again, so each test finds
// classes by qualified name from a known start, then hands Log by address to the default and
// "cmdline" loggers. TearDown clears the error notifier, because a test installs one that captures
// a local list by reference and it must not outlive that list.
class DBLogonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    TLog::GetLogger().AddAppender(&Log);
    TLog::GetLogger("cmdline").AddAppender(&Log);
  }
  void TearDown() override {
    TDBLogon::SetErrorNotifier(nullptr);
    // The loggers are finalized here, while Log still exists, since they were given its address
    // and outlive the fixture.
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // A loopback port where nothing listens.
  static int ClosedPort() {
    // The system picks a free loopback port; probe closes it when it is destroyed on return, so
    // the number names a port where most likely nothing listens.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
  }

  // Turns a thrown Exception into its message and a normal return into "no error", so a test can
  // compare a text even when the expected failure never came. Other exception types pass through.
  QString MessageOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const Exception& error) {
      return error.Message();
    }
    return "no error";
  }

  TRecordingAppender Log;
};

// Builds command-line style name=value pairs for the test server with the given password, so one
// helper serves right and wrong passwords. It dereferences PgTestServer(), so call it only after
// REQUIRE_PG_TEST_SERVER.
TNameValueList PgParams(const QString& password) {
  const TPgTestServer server = *PgTestServer();
  return TNameValueList(QStringList{"postgres_server=" + server.Host, "port=" + QString::number(server.Port),
                                    "postgres_database=" + server.Database, "username=" + server.User,
                                    "postgres_password=" + password});
}

// A session file whose "TargetDB" section names the PostgreSQL test server.
QString PgSessionFile(const QString& password) {
  const TPgTestServer server = *PgTestServer();
  TPostgresDBLogonOption option;
  option.Server = server.Host;
  option.Port = QString::number(server.Port);
  option.Database = server.Database;
  option.Username = server.User;
  option.Password = password;
  const QString file = MakeTestFolder("pg-session") + "/pg.jif";
  // The option writes its fields under the "TargetDB" section, the section name every test here
  // reads back.
  option.SaveToFile(file, "TargetDB");
  return file;
}

// Registered under the SQLite logon form's class name, so LogonByDialog creates this class. The
// logon makes the instance, so what it is given lands in static fields the test can read.
// ShowModal opens the file named by Database instead of asking, and Shown counts each call.
class TFakeLogonForm : public TDBLogonForm {
 public:
  explicit TFakeLogonForm(TObject*) {}
  void SetLogon(TDBLogon* logon) override { Option = logon->LogonOption(); }
  void SetConnection(TConnection* connection) override { Connection = connection; }
  void SetFormUseMode(TFormUseMode mode) override { Mode = mode; }
  void ShowModal() override {
    ++Shown;
    Connection->SetDatabase(Database);
    Connection->Connect();
  }
  static inline TDBLogonOption* Option = nullptr;
  static inline TConnection* Connection = nullptr;
  static inline TFormUseMode Mode = fumConfig;
  static inline int Shown = 0;
  static inline QString Database;
};

}  // namespace

TEST_F(DBLogonTest, PostgresLogsOnFromASessionSectionAndFromParameters) {
  REQUIRE_PG_TEST_SERVER();
  const TPgTestServer server = *PgTestServer();
  const QString file = PgSessionFile(server.Password);
  // The kind is read from the section's contents, not given by the caller.
  EXPECT_EQ(TDBLogon::KindOfSection(file, "TargetDB"), "Postgres");

  TDBLogon fromFile("Postgres");
  EXPECT_FALSE(fromFile.Connection()->IsConnected());
  EXPECT_TRUE(fromFile.LogonFromFile(file, "TargetDB"));
  // With user "u", host "h", port 5432 and database "d", the description is "u@h:5432:d".
  EXPECT_EQ(fromFile.GetConnectionDescription(),
            QString("%1@%2:%3:%4").arg(server.User, server.Host).arg(server.Port).arg(server.Database));
  EXPECT_TRUE(fromFile.CheckConnection());
  fromFile.Disconnect();
  EXPECT_FALSE(fromFile.Connection()->IsConnected());

  TDBLogon fromParams("Postgres");
  EXPECT_TRUE(fromParams.LogonFromParams(PgParams(server.Password)));
  TUniQuery query(fromParams.Connection());
  query.SetSQL("select current_user");
  query.Open();
  EXPECT_EQ(query.Fields(0).AsString(), server.User);
}

TEST_F(DBLogonTest, AFailedLogonNamesTheDatabaseAndNeverShowsThePassword) {
  REQUIRE_PG_TEST_SERVER();
  // The prefix makes this password differ from the real one, so authentication fails.
  const QString wrong = "Wr0ng-" + PgTestServer()->Password;
  TDBLogon logon("Postgres");
  const QString fromParams = MessageOf([&] { logon.LogonFromParams(PgParams(wrong)); });
  // Failures read "Can not via <source> login database <name>. " and then the driver's text; the
  // source is "cmd" for parameters and "ini" for a session file.
  EXPECT_TRUE(fromParams.startsWith("Can not via cmd login database postgres. ")) << fromParams.toStdString();
  EXPECT_TRUE(fromParams.contains("password authentication failed")) << fromParams.toStdString();
  const QString fromFile = MessageOf([&] { logon.LogonFromFile(PgSessionFile(wrong), "TargetDB"); });
  EXPECT_TRUE(fromFile.startsWith("Can not via ini login database postgres. ")) << fromFile.toStdString();

  // Each text the logon can show, including everything logged during both attempts, is checked for
  // the wrong password.
  for (const QString& text : QStringList{fromParams, fromFile, logon.GetConnectionDescription(),
                                         logon.LogonOption()->GetDescription(), Log.Texts.join('\n')})
    EXPECT_FALSE(text.contains(wrong)) << text.toStdString();
}

// With nothing listening, the driver's refusal comes back at once with the FreeTDS prefix, and the
// password given on the command line stays out of it.
TEST_F(DBLogonTest, FreeTdsFailsAtOnceWhereNothingListens) {
  const QString port = QString::number(ClosedPort());
  TDBLogon logon("MsSql");
  const QString message = MessageOf([&] {
    logon.LogonFromParams(TNameValueList(QStringList{"mssql_server=127.0.0.1", "mssql_port=" + port,
                                                     "mssql_database=sales", "mssql_auth=server", "username=sa",
                                                     "password=Pa55word!"}));
  });
  EXPECT_TRUE(message.startsWith("Can not via cmd login database sales. [FreeTDS][SQL Server]")) << message.toStdString();
  EXPECT_FALSE(message.contains("Pa55word!"));

  const QString file = MakeTestFolder("mssql") + "/m.jif";
  WriteBytes(file, ("[TargetDB]\r\nServer=127.0.0.1\r\nPort=" + port + "\r\nDatabase=sales\r\n").toUtf8());
  // The section has no DBType, and SQL Server is the kind it reports, matching the empty parameter
  // list below.
  EXPECT_EQ(TDBLogon::KindOfSection(file, "TargetDB"), "MsSql");
  const QString fromFile = MessageOf([&] { logon.LogonFromFile(file, "TargetDB"); });
  EXPECT_TRUE(fromFile.startsWith("Can not via ini login database sales. [FreeTDS][SQL Server]")) << fromFile.toStdString();
}

// The SSH port is closed, so the failure text starting "At SSH connect" shows the tunnel is tried
// before the database and that its error is wrapped in the logon's message.
TEST_F(DBLogonTest, ASqlServerSectionAskingForATunnelOpensItBeforeConnecting) {
  const QString sshPort = QString::number(ClosedPort());
  const QString file = MakeTestFolder("ssh") + "/s.jif";
  WriteBytes(file, "[TargetDB]\r\nUseSSH=1\r\nSSHHost=127.0.0.1\r\nSSHPort=" + sshPort.toUtf8() +
                       "\r\nServer=127.0.0.1\r\nDatabase=sales\r\n");
  TDBLogon logon("MsSql");
  const QString message = MessageOf([&] { logon.LogonFromFile(file, "TargetDB"); });
  EXPECT_TRUE(message.startsWith("Can not via ini login database sales. At SSH connect: Can not connect to SSH server 127.0.0.1:" +
                                 sshPort + ": "))
      << message.toStdString();
  EXPECT_FALSE(logon.Connection()->IsConnected());
}

TEST_F(DBLogonTest, SqliteFilesAreFoundBesideTheSessionOrInTheCurrentFolder) {
  const QString folder = MakeTestFolder("sqlite-session");
  const QString file = folder + "/s.jif";
  WriteBytes(file, "[TargetDB]\r\nDBType=SQLite\r\nDatabase=out.db\r\n");
  EXPECT_EQ(TDBLogon::KindOfSection(file, "TargetDB"), "Sqlite");
  TDBLogon fromFile("Sqlite");
  // A relative database name in a session file is resolved against the session file's folder, not
  // the current one.
  EXPECT_TRUE(fromFile.LogonFromFile(file, "TargetDB"));
  EXPECT_EQ(fromFile.Connection()->Database(), folder + "/out.db");
  EXPECT_EQ(fromFile.GetConnectionDescription(), folder + "/out.db");
  // Creating a table makes the file appear, which shows the connection really uses the resolved
  // path.
  fromFile.Connection()->ExecSQL("create table t (a integer)");
  EXPECT_TRUE(QFileInfo::exists(folder + "/out.db"));

  const QString current = QDir::currentPath();
  QDir::setCurrent(folder);
  TDBLogon fromParams("Sqlite");
  const TNameValueList params(QStringList{"dbtype=sqlite", "database=out.db"});
  EXPECT_EQ(TDBLogon::KindOfParams(params), "Sqlite");
  // From parameters a relative name is resolved against the current folder at logon; the folder is
  // restored at once, and the check after that shows the stored name is already absolute.
  EXPECT_TRUE(fromParams.LogonFromParams(params));
  QDir::setCurrent(current);
  EXPECT_EQ(fromParams.Connection()->Database(), folder + "/out.db");

  const QString missingFolder = MessageOf([&] {
    fromParams.LogonFromParams(TNameValueList(QStringList{"sqlite_database=" + folder + "/no/such/folder/x.db"}));
  });
  // A file in a folder that does not exist fails to open, and the message names the full path
  // given.
  EXPECT_TRUE(missingFolder.startsWith("Can not via cmd login database " + folder + "/no/such/folder/x.db. "))
      << missingFolder.toStdString();
}

TEST_F(DBLogonTest, TheKindOfALogonComesFromDBTypeOrDbtype) {
  const struct {
    QStringList Params;
    const char* Kind;
  } cases[] = {{{}, "MsSql"},
               {{"dbtype=SQL Server"}, "MsSql"},
               {{"DBTYPE=mssql"}, "MsSql"},
               {{"dbtype= SQLite "}, "Sqlite"},
               {{"dbtype=PostgreSQL"}, "Postgres"},
               {{"dbtype=postgres"}, "Postgres"},
               {{"dbtype=Oracle"}, "Oracle"}};
  // The key matches in any case and the value is trimmed, so "DBTYPE=mssql" and " SQLite " both
  // work. No dbtype at all gives MsSql, and Oracle passes through as its own kind.
  for (const auto& c : cases) EXPECT_EQ(TDBLogon::KindOfParams(TNameValueList(c.Params)), c.Kind) << c.Params.join(' ').toStdString();
}

TEST_F(DBLogonTest, ADeadConnectionIsOpenedAgainBeforeARun) {
  REQUIRE_PG_TEST_SERVER();
  TDBLogon logon("Postgres");
  ASSERT_TRUE(logon.LogonFromParams(PgParams(PgTestServer()->Password)));
  TUniQuery pid(logon.Connection());
  pid.SetSQL("select pg_backend_pid()");
  pid.Open();
  const qint64 before = pid.Fields(0).AsLargeInt();
  const auto killer = ConnectPgTestServer();
  // A second connection ends the first one's server process, so the logon's connection is dead
  // without knowing it.
  killer->ExecSQL(QString("select pg_terminate_backend(%1)").arg(before));

  EXPECT_TRUE(logon.CheckConnection());
  pid.Open();
  // CheckConnection reconnected, which shows up as a new server process id.
  EXPECT_NE(pid.Fields(0).AsLargeInt(), before);

  QStringList shown;
  TDBLogon::SetErrorNotifier([&](const QString& message) { shown.append(message); });
  killer->ExecSQL(QString("select pg_terminate_backend(%1)").arg(pid.Fields(0).AsLargeInt()));
  // With the connection dead again and a wrong password, reconnecting fails: CheckConnection
  // returns false and the notifier gets exactly one message with the server's reason.
  logon.Connection()->SetPassword("wrong");
  EXPECT_FALSE(logon.CheckConnection());
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains("password authentication failed")) << shown[0].toStdString();
}

TEST_F(DBLogonTest, TheDialogIsMadeOnFirstUseAndTheConnectStepRemembersTheConnection) {
  TDBLogon logon("Sqlite");
  // The dialog class is looked up only when first needed, so before it is registered the call
  // fails with the qualified name it wanted.
  EXPECT_EQ(MessageOf([&] { logon.LogonByDialog(); }), "Can not find class type: USqliteLogonForm.TSqliteLogonForm");

  TRttiUtil::RegisterComponent<TFakeLogonForm>("USqliteLogonForm.TSqliteLogonForm");
  TFakeLogonForm::Database = MakeTestFolder("dialog") + "/d.db";
  EXPECT_TRUE(logon.LogonByDialog());
  // The dialog gets single-logon mode and the logon's own option and connection objects.
  EXPECT_EQ(TFakeLogonForm::Mode, fumSingleLogon);
  EXPECT_EQ(TFakeLogonForm::Option, logon.LogonOption());
  EXPECT_EQ(TFakeLogonForm::Connection, logon.Connection());
  logon.Disconnect();
  EXPECT_TRUE(logon.LogonByDialog());
  EXPECT_EQ(TFakeLogonForm::Shown, 2);
  EXPECT_EQ(LogonHelpTopic("SQL Server"), "/logon/mssql_logon.html");

  auto* option = dynamic_cast<TSqliteDBLogonOption*>(logon.LogonOption());
  option->Database = TFakeLogonForm::Database;
  logon.Disconnect();
  // After connecting, the option's database is kept as the last entry under the empty key and
  // added to the recent list, and the settings are logged at debug level.
  EXPECT_TRUE(logon.ConnectAndRemember(""));
  EXPECT_EQ(option->ReadLastEntry(""), TFakeLogonForm::Database);
  EXPECT_TRUE(option->GetRecentEntries().contains(TFakeLogonForm::Database));
  EXPECT_TRUE(Log.Texts.contains("[debug]\tDBType: SQLite, UseSSH: 0, UseUnicode: "));
}

TEST_F(DBLogonTest, TheExecutorStopsAtTheFailingStatementWithTheServersMessage) {
  const auto connection = ConnectSqliteFile(MakeTestFolder("exec") + "/e.db");
  TUniSqlExecutor executor;
  executor.SetConnection(connection.get());
  // Statements are split at semicolons and run in order.
  EXPECT_TRUE(executor.Execute("create table a (x integer);\ninsert into a values (1);"));
  const QString script = "insert into a values (2);\ninsert into missing values (3);\ninsert into a values (4);";
  const QString message = MessageOf([&] { executor.Execute(script); });
  EXPECT_TRUE(message.contains("no such table: missing")) << message.toStdString();
  EXPECT_FALSE(executor.Succeeded());
  TUniQuery query(connection.get());
  query.SetSQL("select group_concat(x) from a");
  query.Open();
  // Statement 2 ran before the failure and stays; statement 4 never ran.
  EXPECT_EQ(query.Fields(0).AsString(), "1,2");
  // The script is logged at debug level, with each line break written as CR LF and a tab.
  EXPECT_TRUE(Log.Texts.contains("[debug]\t" + QString(script).replace("\n", "\r\n\t"))) << Log.Texts.join('\n').toStdString();
}

TEST_F(DBLogonTest, TheFacadeLogsOnThroughTheDialogAndOff) {
  TRttiUtil::RegisterComponent<TFakeLogonForm>("USqliteLogonForm.TSqliteLogonForm");
  TFakeLogonForm::Database = MakeTestFolder("facade") + "/f.db";
  TDBObjectFactory factory("Sqlite");
  TDBFacade facade(&factory);
  EXPECT_FALSE(facade.IsConnected());
  // A facade over a SQLite factory logs on through the dialog, which here is the fake form.
  EXPECT_TRUE(facade.Logon());
  EXPECT_TRUE(facade.IsConnected());
  EXPECT_TRUE(facade.Logoff());
  EXPECT_FALSE(facade.IsConnected());
}

TEST_F(DBLogonTest, TheDialogsDatabaseListComesFromTheServer) {
  REQUIRE_PG_TEST_SERVER();
  TDBLogon logon("Postgres");
  logon.LogonOption()->LoadFromParams(PgParams(PgTestServer()->Password));
  TPostgresDBDictionary dictionary;
  dictionary.SetConnection(logon.Connection());
  // Listing databases needs a connection but leaves it closed afterwards.
  const QStringList names = logon.FetchDatabaseNames(dictionary);
  EXPECT_TRUE(names.contains("postgres"));
  EXPECT_FALSE(logon.Connection()->IsConnected());
  // ChooseDatabase keeps the wanted name when the list has it, otherwise takes the first entry,
  // and gives an empty string for an empty list.
  EXPECT_EQ(TDBLogon::ChooseDatabase({"a", "b"}, "b"), "b");
  EXPECT_EQ(TDBLogon::ChooseDatabase({"a", "b"}, "c"), "a");
  EXPECT_EQ(TDBLogon::ChooseDatabase({}, "c"), "");
}
