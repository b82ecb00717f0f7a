// A saved session whose TargetDB goes through an SSH tunnel, run by the real executable against
// the SSH test server and the PostgreSQL test server.

#include "CommandLineFixture.h"
#include "TestSshServer.h"
#include "connection/UPostgresDBLogonOption.h"

TEST_F(CommandLineTest, ASessionImportsIntoPostgreSqlThroughAnSSHTunnelOnceItsHostKeyIsNamed) {
  REQUIRE_PG_TEST_SERVER();
  REQUIRE_SSH_TEST_SERVER();
  const TPgTestServer pg = *PgTestServer();
  const TSshTestServer ssh = *SshTestServer();
  const auto db = Destination(true);
  db->Exec("create table " + db->Table("orders") + "(id integer primary key, name text)");
  const QString data = Write("orders.jsonl", Lines(1, 3000));
  const QString session = Session("tunnel.jif", {{"SourceFile", data}, {"DestSchema", db->Schema}}, false);
  TPostgresDBLogonOption logon;
  logon.Server = "db.invalid";  // with a tunnel the database is the one on the SSH server's host
  logon.Port = QString::number(pg.Port);
  logon.Database = pg.Database;
  logon.Username = pg.User;
  logon.Password = pg.Password;
  logon.UseSSH = true;
  logon.SSHOption.SSHHost = ssh.Host;
  logon.SSHOption.SSHPort = ssh.Port;
  logon.SSHOption.SSHUserName = ssh.User;
  logon.SSHOption.SSHPassword = ssh.Password;
  logon.SaveToFile(session, "TargetDB");
  const QString count = "select count(*) from " + db->Table("orders");

  // Nobody to ask: a new key fails the run and the log says how to accept it.
  TProcessResult result = Run({"session=" + session});
  EXPECT_EQ(result.ExitCode, 2);
  const QString refused = LogLines().join('\n');
  EXPECT_TRUE(refused.contains("is not known yet")) << refused.toStdString();
  EXPECT_TRUE(refused.contains("ssh_hostkey=" + ssh.HostKeyFingerprint)) << refused.toStdString();
  EXPECT_EQ(ReadRows(db->Connection.get(), count), QStringList{"0"});

  result = Run({"session=" + session, "ssh_hostkey=" + ssh.HostKeyFingerprint});
  EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  EXPECT_EQ(ReadRows(db->Connection.get(), count), QStringList{"3000"});
  EXPECT_EQ(ReadRows(db->Connection.get(), "select name from " + db->Table("orders") + " where id = 2999"), QStringList{"n2999"});

  // The key is known now; the next run needs no parameter.
  db->Exec("delete from " + db->Table("orders"));
  result = Run({"session=" + session});
  EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  EXPECT_EQ(ReadRows(db->Connection.get(), count), QStringList{"3000"});

  const QByteArray log = ReadBytes(Log);
  EXPECT_FALSE(log.contains(ssh.Password.toUtf8()));
  EXPECT_FALSE(log.contains(pg.Password.toUtf8()));
}
