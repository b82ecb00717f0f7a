// The SSH tunnel against a real OpenSSH server on a loopback port (scripts/ssh-test-server.sh),
// carrying logons to the PostgreSQL test server: server keys new, accepted, refused and changed;
// password and key logons; the local port chosen by binding; refused forwards.

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "TestDatabase.h"
#include "TestSshServer.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBLogon.h"
#include "connection/UPostgresDBLogonOption.h"
#include "connection/USSHConnection.h"
#include "connection/USqliteDBLogonOption.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"

namespace {

// Keeps every logged text, so tests can search the log for the SQLite notice and check that it
// never contains the SSH password.
class TRecordingAppender : public TLogAppender {
 public:
  void Append(const QString& text) override { Texts.append(text); }
  QStringList Texts;
};

// Joins the two server requirements, so each tunnel test starts with one line.
#define REQUIRE_TEST_SERVERS() \
  REQUIRE_PG_TEST_SERVER();    \
  REQUIRE_SSH_TEST_SERVER()

class SSHTunnelTest : public ::testing::Test {
 protected:
  // The class registry is rebuilt for each test. The recorder is attached to the default and
  // "cmdline" loggers. The known-hosts file and the user keys are removed, so every test starts
  // with no known server key and no key logon.
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    TLog::GetLogger().AddAppender(&Log);
    TLog::GetLogger("cmdline").AddAppender(&Log);
    QFile::remove(KnownHostsFile());
    RemoveUserKeys();
  }
  // Finalize runs while Log, which the loggers were given by address, is still a live member.
  void TearDown() override {
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  static QString KnownHostsFile() { return TSSHConnection().KnownHostsFile(); }
  static QByteArray KnownHosts() { return ReadBytes(KnownHostsFile()); }

  // Listening without a port takes any free loopback port. The probe closes when the function
  // returns, so nothing listens on the returned port.
  static int ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
  }

  // A session file whose "TargetDB" reaches the PostgreSQL test server through the SSH test
  // server. The server name is one the program never resolves: with a tunnel the database is
  // reached as the SSH server's host sees it.
  static QString TunnelSession(const QString& sshPassword, int sshPort = 0, int dbPort = 0) {
    const TPgTestServer pg = *PgTestServer();
    const TSshTestServer ssh = *SshTestServer();
    TPostgresDBLogonOption option;
    option.Server = "db.invalid";
    // A port argument of 0 means the test server's own port. The nonzero values are used to aim at
    // a closed port.
    option.Port = QString::number(dbPort ? dbPort : pg.Port);
    option.Database = pg.Database;
    option.Username = pg.User;
    option.Password = pg.Password;
    option.UseSSH = true;
    option.SSHOption.SSHHost = ssh.Host;
    option.SSHOption.SSHPort = sshPort ? sshPort : ssh.Port;
    option.SSHOption.SSHUserName = ssh.User;
    option.SSHOption.SSHPassword = sshPassword;
    // The counter gives every session its own folder, so one test's saves never overwrite
    // another's file.
    static int made = 0;
    const QString file = MakeTestFolder(QString("ssh-session%1").arg(++made)) + "/tunnel.jif";
    option.SaveToFile(file, "TargetDB");
    return file;
  }

  static QString MessageOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const Exception& error) {
      return error.Message();
    }
    return "no error";
  }

  // Returns the user the database session runs as, showing that the logon actually went through
  // the tunnel.
  static QString CurrentUser(TConnection* connection) {
    TUniQuery query(connection);
    query.SetSQL("select current_user");
    query.Open();
    return query.Fields(0).AsString();
  }

  TRecordingAppender Log;
};

// Listening sockets on count ports in a row from a free base, held while the object lives.
struct THeldPorts {
  explicit THeldPorts(int count) {
    // Bases are tried in steps of 50 below 60000. A run stops at the first port that cannot be
    // bound, and a partial run is cleared. With a count of 2, if 41000 and 41001 both bind, First
    // becomes 41000 and the loop ends. First stays 0 when no run fits, which the tests assert
    // against.
    for (int base = 41000; base < 60000 && Servers.empty(); base += 50) {
      for (int port = base; port < base + count; ++port) {
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(QHostAddress::LocalHost, port)) break;
        Servers.push_back(std::move(server));
      }
      if (static_cast<int>(Servers.size()) < count) Servers.clear();
      else First = base;
    }
  }
  std::vector<std::unique_ptr<QTcpServer>> Servers;
  int First = 0;
};

}  // namespace

TEST_F(SSHTunnelTest, ASessionLogsOnThroughTheTunnelOnceTheNamedHostKeyIsAccepted) {
  REQUIRE_TEST_SERVERS();
  const TPgTestServer pg = *PgTestServer();
  const TSshTestServer ssh = *SshTestServer();
  const QString session = TunnelSession(ssh.Password);
  // The session file must not hold the SSH password in readable form.
  EXPECT_FALSE(ReadBytes(session).contains(ssh.Password.toUtf8())) << "the SSH password is stored enciphered";

  TDBLogon logon("Postgres");
  // With the expected fingerprint preset, the first logon accepts the unknown key without asking
  // and records it.
  logon.SSHConnection()->AcceptedFingerprint = ssh.HostKeyFingerprint;
  ASSERT_TRUE(logon.LogonFromFile(session, "TargetDB"));
  // The database connection goes to the local end of the tunnel. DestPort carries the real
  // PostgreSQL port, and the "db.invalid" name is left for the SSH server to reach.
  EXPECT_EQ(logon.Connection()->Server(), "127.0.0.1");
  EXPECT_EQ(logon.Connection()->Port(), logon.SSHConnection()->LocalPort);
  EXPECT_GE(logon.SSHConnection()->LocalPort, TSSHConnection::FirstLocalPort);
  EXPECT_EQ(logon.SSHConnection()->DestPort, pg.Port);
  EXPECT_TRUE(logon.SSHConnection()->ChannelConnected());
  EXPECT_EQ(CurrentUser(logon.Connection()), pg.User);
  // Enough rows to cross several channel windows in both directions.
  TUniQuery big(logon.Connection());
  big.SetSQL("select string_agg(md5(i::text), '') from generate_series(1, 20000) i");
  big.Open();
  // Each md5 hex text is 32 characters, so 20000 rows give 640000 characters.
  EXPECT_EQ(big.Fields(0).AsString().size(), 20000 * 32);

  TPostgresDBLogonOption readBack;
  // With a connected tunnel, ReadFrom sets UseSSH again and takes the SSH port from it.
  readBack.ReadFrom(*logon.Connection(), *logon.SSHConnection());
  EXPECT_TRUE(readBack.UseSSH);
  EXPECT_EQ(readBack.SSHOption.SSHPort, ssh.Port);

  const QString stored = QString::fromUtf8(KnownHosts());
  // The stored line names the server as "[host]:port" followed by the key type.
  EXPECT_TRUE(stored.startsWith(QString("[%1]:%2 ssh-ed25519 ").arg(ssh.Host).arg(ssh.Port))) << stored.toStdString();

  logon.Disconnect();
  EXPECT_FALSE(logon.SSHConnection()->ChannelConnected());
  EXPECT_FALSE(logon.Connection()->IsConnected());

  // Known now: a later run needs no fingerprint, and the file keeps one line.
  TDBLogon again("Postgres");
  ASSERT_TRUE(again.LogonFromFile(session, "TargetDB"));
  EXPECT_EQ(CurrentUser(again.Connection()), pg.User);
  EXPECT_EQ(KnownHosts().count('\n'), 1);
  // The second logon reuses the key stored in the known-hosts file.
  EXPECT_TRUE(again.CheckConnection());

  // The password must not appear in the log, the known-hosts file, the option description or the
  // connection description.
  for (const QString& text : QStringList{Log.Texts.join('\n'), QString::fromUtf8(KnownHosts()),
                                         again.LogonOption()->GetDescription(), again.GetConnectionDescription()})
    EXPECT_FALSE(text.contains(ssh.Password)) << text.toStdString();
}

TEST_F(SSHTunnelTest, ANewHostKeyIsNeverTakenSilentlyAndAFailedLogonWritesNothing) {
  REQUIRE_TEST_SERVERS();
  const TSshTestServer ssh = *SshTestServer();
  const QString session = TunnelSession(ssh.Password);
  const QString name = QString("[%1]:%2").arg(ssh.Host).arg(ssh.Port);
  const QString prefix = "Can not via ini login database " + PgTestServer()->Database + ". At SSH connect: ";

  TDBLogon logon("Postgres");
  // Without an accepted fingerprint, the message names the server, gives the fingerprint in
  // "ssh_hostkey=" form and names the known-hosts file to edit.
  QString message = MessageOf([&] { logon.LogonFromFile(session, "TargetDB"); });
  EXPECT_TRUE(message.startsWith(prefix + "The SSH server " + name + " is not known yet")) << message.toStdString();
  EXPECT_TRUE(message.contains("ssh_hostkey=" + ssh.HostKeyFingerprint)) << message.toStdString();
  EXPECT_TRUE(message.contains(KnownHostsFile())) << message.toStdString();

  logon.SSHConnection()->AcceptedFingerprint = ssh.OtherHostKeyFingerprint;
  // A preset fingerprint that does not match fails, and the message shows both the expected and
  // the received value.
  message = MessageOf([&] { logon.LogonFromFile(session, "TargetDB"); });
  EXPECT_TRUE(message.contains(ssh.HostKeyFingerprint) && message.contains(ssh.OtherHostKeyFingerprint)) << message.toStdString();

  // The right fingerprint, without its prefix, but the database refuses the logon: still nothing stored.
  TDBLogon wrongDatabase("Postgres");
  wrongDatabase.SSHConnection()->AcceptedFingerprint = ssh.HostKeyFingerprint.mid(QString("SHA256:").size());
  TPostgresDBLogonOption option;
  // The session is rewritten with a wrong database password, so the SSH part succeeds and the
  // database refuses the logon.
  option.LoadFromFile(session, "TargetDB");
  option.Password = "not-the-password";
  option.SaveToFile(session, "TargetDB");
  message = MessageOf([&] { wrongDatabase.LogonFromFile(session, "TargetDB"); });
  EXPECT_TRUE(message.contains("password authentication failed")) << message.toStdString();
  EXPECT_FALSE(wrongDatabase.SSHConnection()->ChannelConnected());
  // The known-hosts file is written only after the whole logon succeeds, so it still does not
  // exist.
  EXPECT_FALSE(QFile::exists(KnownHostsFile()));
}

TEST_F(SSHTunnelTest, AWindowRunAsksOnceAboutANewKeyAndCancelRefusesIt) {
  REQUIRE_TEST_SERVERS();
  const TSshTestServer ssh = *SshTestServer();
  const QString session = TunnelSession(ssh.Password);
  TDBLogon logon("Postgres");
  QStringList questions;
  bool answer = false;
  // The callback records each question and returns the current answer. With answer false, the key
  // is refused.
  logon.SSHConnection()->SetHostKeyQuestion([&](const QString& question) {
    questions.append(question);
    return answer;
  });
  const QString refused = MessageOf([&] { logon.LogonFromFile(session, "TargetDB"); });
  EXPECT_TRUE(refused.contains("was not accepted")) << refused.toStdString();
  EXPECT_FALSE(QFile::exists(KnownHostsFile()));
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0], "The authenticity of server can not be verified.\r\n"
                          "Fingerprint for the key received from server: " + ssh.HostKeyFingerprint + ".\r\n"
                          "Key length: 256 bits.\r\n"
                          "Are you sure you want to continue connecting?");
  // The first of these logons asks and stores the key. The second finds the key known and does not
  // ask, so the total is two questions and one stored line.
  answer = true;
  EXPECT_TRUE(logon.LogonFromFile(session, "TargetDB"));
  EXPECT_TRUE(logon.LogonFromFile(session, "TargetDB"));
  EXPECT_EQ(questions.size(), 2);
  EXPECT_EQ(KnownHosts().count('\n'), 1);
}

TEST_F(SSHTunnelTest, AChangedHostKeyAlwaysFailsNamingTheHostAndBothFingerprints) {
  REQUIRE_TEST_SERVERS();
  const TSshTestServer ssh = *SshTestServer();
  const QByteArray changed = ChangedHostKeyLine(ssh);
  // The known-hosts file starts with a different key for the same server.
  WriteBytes(KnownHostsFile(), changed);
  TDBLogon logon("Postgres");
  logon.SSHConnection()->AcceptedFingerprint = ssh.HostKeyFingerprint;
  bool asked = false;
  // Assigning inside the return records any call at all.
  logon.SSHConnection()->SetHostKeyQuestion([&](const QString&) { return asked = true; });
  // A stored key that differs fails even with the right fingerprint preset and a question
  // callback. The stored line stays untouched.
  const QString message = MessageOf([&] { logon.LogonFromFile(TunnelSession(ssh.Password), "TargetDB"); });
  EXPECT_TRUE(message.contains(QString("The host key of SSH server [%1]:%2 has changed").arg(ssh.Host).arg(ssh.Port)))
      << message.toStdString();
  EXPECT_TRUE(message.contains(ssh.OtherHostKeyFingerprint)) << message.toStdString();
  EXPECT_TRUE(message.contains(ssh.HostKeyFingerprint)) << message.toStdString();
  EXPECT_FALSE(asked);
  EXPECT_EQ(KnownHosts(), changed);
}

TEST_F(SSHTunnelTest, LogonFailuresNameTheSSHServerAndNeverThePassword) {
  REQUIRE_TEST_SERVERS();
  const TSshTestServer ssh = *SshTestServer();
  const QString wrong = "Wr0ng-" + ssh.Password;
  // Failure messages name the server as host:port without the brackets that the known-hosts name
  // uses.
  const QString name = QString("%1:%2").arg(ssh.Host).arg(ssh.Port);
  const struct {
    const char* Case;
    QString Session;
    QString Expected;
  } cases[] = {
      {"wrong password", TunnelSession(wrong), "The SSH server " + name + " refused the logon of user \"" + ssh.User + "\""},
      {"no SSH server", TunnelSession(wrong, ClosedPort()), "Can not connect to SSH server " + ssh.Host + ':'},
      {"forward refused", TunnelSession(ssh.Password, 0, ClosedPort()), "The SSH server " + name + " refused to forward to 127.0.0.1:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TDBLogon logon("Postgres");
    logon.SSHConnection()->AcceptedFingerprint = ssh.HostKeyFingerprint;
    const QString message = MessageOf([&] { logon.LogonFromFile(c.Session, "TargetDB"); });
    EXPECT_TRUE(message.startsWith("Can not via ini login database " + PgTestServer()->Database + ". At SSH connect: " + c.Expected))
        << message.toStdString();
    EXPECT_FALSE(message.contains(wrong) || message.contains(ssh.Password)) << message.toStdString();
    EXPECT_FALSE(logon.SSHConnection()->ChannelConnected());
    EXPECT_FALSE(logon.Connection()->IsConnected());
  }
  EXPECT_FALSE(QFile::exists(KnownHostsFile()));
  EXPECT_FALSE(Log.Texts.join('\n').contains(ssh.Password));
}

TEST_F(SSHTunnelTest, TheUsersKeyLogsOnWithoutAPasswordAndBusyLocalPortsAreSkipped) {
  REQUIRE_TEST_SERVERS();
  const TSshTestServer ssh = *SshTestServer();
  // The installed user key lets the tunnel log on without a password, and no SSHPassword is set on
  // it.
  InstallUserKey(ssh);
  THeldPorts held(2);
  ASSERT_NE(held.First, 0);
  TSSHConnection tunnel;
  tunnel.HostName = ssh.Host;
  tunnel.Port = ssh.Port;
  tunnel.UserName = ssh.User;
  tunnel.DestPort = PgTestServer()->Port;
  tunnel.AcceptedFingerprint = ssh.HostKeyFingerprint;
  // Starting on the first held port makes Connect skip both held ports before it can bind.
  tunnel.LocalPort = held.First;
  tunnel.Connect();
  // The held ports are skipped; another test process may hold the next one for a moment.
  EXPECT_GE(tunnel.LocalPort, held.First + 2);
  const int firstPort = tunnel.LocalPort;
  EXPECT_TRUE(tunnel.ChannelConnected());
  // The tunnel listens on loopback only: the same port is still free on the host's other addresses.
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback()) continue;
    QTcpServer other;
    EXPECT_TRUE(other.listen(address, static_cast<quint16>(tunnel.LocalPort))) << address.toString().toStdString();
  }
  tunnel.Disconnect();
  tunnel.Connect();
  EXPECT_GE(tunnel.LocalPort, firstPort) << "a second connect starts where the first ended";
  tunnel.Disconnect();

  // With every one of the LocalPortTries ports held, Connect gives up. LocalPort is left on the
  // last port it tried.
  THeldPorts all(TSSHConnection::LocalPortTries);
  ASSERT_NE(all.First, 0);
  tunnel.LocalPort = all.First;
  EXPECT_EQ(MessageOf([&] { tunnel.Connect(); }), "Can not use SSH tunneling: bing listen port error.");
  EXPECT_EQ(tunnel.LocalPort, all.First + TSSHConnection::LocalPortTries - 1);
  EXPECT_FALSE(tunnel.ChannelConnected());
}

TEST_F(SSHTunnelTest, ASqliteLogonIgnoresTheTunnelAndSaysSo) {
  // No server is needed here: SQLite opens a local file, so the saved tunnel to "ssh.invalid" must
  // be skipped with a log notice, and the logon still succeeds.
  TSqliteDBLogonOption option;
  option.Database = "local.db";
  option.UseSSH = true;
  option.SSHOption.SSHHost = "ssh.invalid";
  const QString file = MakeTestFolder("ssh-sqlite") + "/local.jif";
  option.SaveToFile(file, "TargetDB");
  TDBLogon logon("Sqlite");
  EXPECT_TRUE(logon.LogonFromFile(file, "TargetDB"));
  EXPECT_TRUE(Log.Texts.join('\n').contains("SQLite opens a database file, not a server: the SSH tunnel of \"TargetDB\" is ignored."))
      << Log.Texts.join('\n').toStdString();
  EXPECT_FALSE(logon.SSHConnection()->ChannelConnected());
}
