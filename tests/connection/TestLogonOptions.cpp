// Logon options of the three kinds: session-file sections, the remembered-connection list,
// command-line parameters, the texts they make, and the transfer onto a connection.

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "access/UConnection.h"
#include "connection/UMsSqlDBLogonOption.h"
#include "connection/UPasswordProtection.h"
#include "connection/UPostgresDBLogonOption.h"
#include "connection/USSHConnection.h"
#include "connection/USqliteDBLogonOption.h"
#include "platform/UIniFile.h"
#include "platform/UNameValueList.h"
#include "platform/URegistryStore.h"

namespace {

// Sets every field that SQL Server validation and the saved keys use, so each test only picks the
// authentication. The expected texts below rely on these exact values, such as "Server=dbhost" and
// "Port=1433".
void Fill(TMsSqlDBLogonOption& option, const QString& authentication) {
  option.Server = "dbhost";
  option.Port = "1433";
  option.Database = "sales";
  option.Username = "loader";
  option.Password = "pa55word";
  option.Authentication = authentication;
}

// Wraps "name=value" lines in the list type that LoadFromParams reads, so parameter sets can be
// written inline.
TNameValueList Params(const QStringList& lines) { return TNameValueList(lines); }

// Opens the key and returns one named value as text. The tests expect "" where a save left a value
// out or blanked it.
QString Registry(const QString& key, const QString& value) {
  TRegistryStore store;
  store.OpenKey(key, true);
  return store.ReadString(value);
}

}  // namespace

// The expected list fixes both order and content. The shared keys (SavePassword through DBType)
// come before the SQL Server keys, and the password is written enciphered even though SavePassword
// is 0.
TEST(LogonOptions, ASessionSectionHoldsTheKeysInOrderWithTheEncipheredPassword) {
  const QString file = MakeTestFolder("ini") + "/s.jif";
  TMsSqlDBLogonOption option;
  Fill(option, TMsSqlDBLogonOption::ServerAuthentication());
  option.SaveToFile(file, "TargetDB");
  // The regex accepts either line ending, and SkipEmptyParts drops the trailing empty piece, so
  // only the header and key lines are compared.
  const QStringList lines = QString::fromUtf8(ReadBytes(file)).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
  EXPECT_EQ(lines, QStringList({"[TargetDB]", "SavePassword=0", "PasswordEncrypted=1",
                                "Password=" + EncryptPassword("pa55word"), "UseUnicode=0", "UseSSH=0",
                                "DBType=SQL Server", "Server=dbhost", "Port=1433",
                                "Authentication=SQL Server Authentication", "Username=loader", "Database=sales"}));

  TMsSqlDBLogonOption loaded;
  // Loading undoes the cipher because the section says PasswordEncrypted=1. UseUnicode=0 comes
  // back as the text "False", not "0".
  loaded.LoadFromFile(file, "TargetDB");
  EXPECT_EQ(loaded.Password, "pa55word");
  EXPECT_TRUE(loaded.PasswordEncrypted);
  EXPECT_EQ(loaded.UseUnicode, "False");
  EXPECT_EQ(loaded.Server, "dbhost");
  EXPECT_EQ(loaded.Authentication, "SQL Server Authentication");
  EXPECT_EQ(loaded.Database, "sales");
}

TEST(LogonOptions, OldPlainPasswordsAndMissingKeysReadWithTheirDefaults) {
  const QString file = MakeTestFolder("old") + "/old.jif";
  // This section has no PasswordEncrypted key, so both passwords are taken as written. The absent
  // Port and SSHPort read back as the defaults 1433 and 22.
  WriteBytes(file, "[TargetDB]\r\nPassword=plain\r\nUseUnicode=1\r\nUseSSH=1\r\nSSHHost=gate\r\nSSHPassword=alsoplain\r\n");
  TMsSqlDBLogonOption option;
  option.LoadFromFile(file, "TargetDB");
  EXPECT_EQ(option.Password, "plain");
  EXPECT_FALSE(option.PasswordEncrypted);
  EXPECT_EQ(option.UseUnicode, "True");
  EXPECT_EQ(option.Port, "1433");
  EXPECT_TRUE(option.UseSSH);
  EXPECT_EQ(option.SSHOption.SSHHost, "gate");
  EXPECT_EQ(option.SSHOption.SSHPort, 22);
  EXPECT_EQ(option.SSHOption.SSHPassword, "alsoplain");

  // Once PasswordEncrypted=1 is set, "XYZ" must be hex, so loading throws. FAIL is reached only if
  // no exception comes.
  WriteBytes(file, "[TargetDB]\r\nPasswordEncrypted=1\r\nPassword=XYZ\r\n");
  try {
    option.LoadFromFile(file, "TargetDB");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Error: not a Hex String");
  }
}

// The SSH keys appear only because UseSSH is true. They sit between DBType and the server keys,
// and SSHPassword goes through the same EncryptPassword as Password.
TEST(LogonOptions, SshSettingsAreWrittenOnlyWhenATunnelIsAskedFor) {
  const QString file = MakeTestFolder("ssh") + "/s.jif";
  TMsSqlDBLogonOption option;
  Fill(option, TMsSqlDBLogonOption::WindowsAuthentication());
  option.UseSSH = true;
  option.SSHOption.SSHHost = "gate";
  option.SSHOption.SSHPort = 2222;
  option.SSHOption.SSHUserName = "tunnel";
  option.SSHOption.SSHPassword = "sshpass";
  option.SaveToFile(file, "TargetDB");
  // ReadSection returns the key names in file order, so this comparison also pins the order.
  const TIniFile ini(file);
  EXPECT_EQ(ini.ReadSection("TargetDB"),
            QStringList({"SavePassword", "PasswordEncrypted", "Password", "UseUnicode", "UseSSH", "DBType", "SSHHost",
                         "SSHPort", "SSHUserName", "SSHSavePassword", "SSHPasswordEncrypted", "SSHPassword", "Server",
                         "Port", "Authentication", "Username", "Database"}));
  EXPECT_EQ(ini.ReadString("TargetDB", "SSHPassword"), EncryptPassword("sshpass"));
  TMsSqlDBLogonOption loaded;
  loaded.LoadFromFile(file, "TargetDB");
  EXPECT_EQ(loaded.SSHOption.SSHPort, 2222);
  EXPECT_EQ(loaded.SSHOption.SSHPassword, "sshpass");
}

TEST(LogonOptions, TheRegistryListKeepsPasswordsOnlyWhenAskedAndNeverForWindowsLogons) {
  TMsSqlDBLogonOption option;
  Fill(option, TMsSqlDBLogonOption::ServerAuthentication());
  // Each entry is stored as a subkey under this base, named by the entry text, as the key on the
  // next lines shows.
  EXPECT_EQ(option.GetRegistryKey(), "Software\\Varnholt\\SqlServerList");
  option.SaveToRegistry("dbhost:1433:sales");
  const QString key = "Software\\Varnholt\\SqlServerList\\dbhost:1433:sales";
  // SavePassword is still false here, so the list keeps the user but a blank password.
  EXPECT_EQ(Registry(key, "Password"), "");
  EXPECT_EQ(Registry(key, "Username"), "loader");

  option.SavePassword = true;
  option.SaveToRegistry("dbhost:1433:sales");
  EXPECT_EQ(Registry(key, "Password"), EncryptPassword("pa55word"));
  TMsSqlDBLogonOption loaded;
  loaded.LoadFromRegistry("dbhost:1433:sales");
  EXPECT_EQ(loaded.Password, "pa55word");
  EXPECT_TRUE(loaded.SavePassword);
  // An entry from the list reads UseUnicode back as "False", just as a session file does.
  EXPECT_EQ(loaded.UseUnicode, "False");

  // Switching to Windows authentication blanks both user and password and writes "Save
  // Password"=0, even though SavePassword is still true on the option.
  option.Authentication = TMsSqlDBLogonOption::WindowsAuthentication();
  option.SaveToRegistry("dbhost:1433:sales");
  EXPECT_EQ(Registry(key, "Username"), "");
  EXPECT_EQ(Registry(key, "Password"), "");
  EXPECT_EQ(Registry(key, "Save Password"), "0");

  // An entry that was never saved leaves UseUnicode as the raw "0", unlike the loaded entry above,
  // and leaves Server empty.
  TMsSqlDBLogonOption missing;
  missing.LoadFromRegistry("never-saved");
  EXPECT_EQ(missing.UseUnicode, "0");
  EXPECT_EQ(missing.Server, "");
}

// Saves the option to a session section and to the list, checks the keys after the shared ones
// and the user the list keeps, and reads the section back into a fresh option of the kind.
template <typename TOption>
void CheckServerKindKeys(TOption& option, const QStringList& keys, const QString& listUser) {
  // The helper runs once per server kind, so the trace tags each failure with the kind's name.
  SCOPED_TRACE(option.GetDBTypeName().toStdString());
  const QString file = MakeTestFolder("server-kinds") + "/s.jif";
  option.SaveToFile(file, "TargetDB");
  // Every kind writes the same six leading keys, then its own keys in the given order.
  EXPECT_EQ(TIniFile(file).ReadSection("TargetDB"),
            QStringList({"SavePassword", "PasswordEncrypted", "Password", "UseUnicode", "UseSSH", "DBType"}) + keys);
  option.SaveToRegistry("dbhost:sales");
  TRegistryStore store;
  // EntryKey gives the full list path for an entry name. ASSERT_TRUE returns only from this
  // helper, not from the calling test, if the key is missing.
  ASSERT_TRUE(store.OpenKey(option.EntryKey("dbhost:sales"), false));
  // The list spells "Save Password" with a space and writes no DBType, unlike the session section.
  EXPECT_EQ(store.GetValueNames(),
            QStringList({"Save Password", "PasswordEncrypted", "Password", "UseUnicode", "UseSSH"}) + keys);
  EXPECT_EQ(store.ReadString("Username"), listUser);

  // The round trip compares the five fields both kinds share. Authentication is not part of it.
  TOption loaded;
  loaded.LoadFromFile(file, "TargetDB");
  EXPECT_EQ(QStringList({loaded.Server, loaded.Port, loaded.Username, loaded.Database, loaded.Password}),
            QStringList({option.Server, option.Port, option.Username, option.Database, option.Password}));
}

// Both server kinds keep their settings through one shared path; SQL Server's authentication sits
// between port and user, and a Windows logon leaves no user in the list.
TEST(LogonOptions, ServerKindsKeepTheirSettingsInOrderInSessionsAndInTheList) {
  TMsSqlDBLogonOption msSql;
  Fill(msSql, TMsSqlDBLogonOption::WindowsAuthentication());
  // A Windows logon, so the list must hold an empty user even though Fill set "loader".
  CheckServerKindKeys(msSql, {"Server", "Port", "Authentication", "Username", "Database"}, "");
  TPostgresDBLogonOption postgres;
  postgres.Server = "dbhost";
  postgres.Port = "6543";
  postgres.Database = "sales";
  postgres.Username = "loader";
  postgres.Password = "pa55word";
  // PostgreSQL has no Authentication key, and its list entry keeps the user.
  CheckServerKindKeys(postgres, {"Server", "Port", "Username", "Database"}, "loader");
}

TEST(LogonOptions, EntryNamesWithBackslashesAreStoredFlatAndListedAgain) {
  TMsSqlDBLogonOption option;
  Fill(option, TMsSqlDBLogonOption::WindowsAuthentication());
  // A backslash in an entry name would add a key level, so the entry is stored with "//" in its
  // place, as the check below shows.
  option.SaveToRegistry("host\\inst:1433:db");
  option.SaveToRegistry("other:1433:db");
  EXPECT_TRUE(TRegistryStore().KeyExists("Software\\Varnholt\\SqlServerList\\host//inst:1433:db"));
  option.WriteLastEntry("host\\inst:1433:db", "");
  // LastServer keeps the name as given, backslash included, and ReadLastEntry returns it
  // unchanged.
  EXPECT_EQ(Registry("Software\\Varnholt\\SqlServerList", "LastServer"), "host\\inst:1433:db");
  EXPECT_EQ(option.ReadLastEntry(""), "host\\inst:1433:db");
  // GetRecentEntries turns the stored "//" back into a backslash, so only the original spelling is
  // listed.
  const QStringList entries = option.GetRecentEntries();
  EXPECT_TRUE(entries.contains("host\\inst:1433:db"));
  EXPECT_TRUE(entries.contains("other:1433:db"));
  EXPECT_FALSE(entries.contains("host//inst:1433:db"));

  // Each kind keeps its own list under a separate base key.
  EXPECT_EQ(TPostgresDBLogonOption().GetRegistryKey(), "Software\\Varnholt\\PostgresList");
  EXPECT_EQ(TSqliteDBLogonOption().GetRegistryKey(), "Software\\Varnholt\\SQLiteList");
}

TEST(LogonOptions, CommandLineKeysFallBackToTheShortFormsAndChooseTheAuthentication) {
  const struct {
    QStringList Params;
    const char* Server;
    const char* Database;
    const char* Authentication;  // on the connection
    const char* User;
    int Port;
  } cases[] = {
      {{"mssql_server= dbhost ", "mssql_database=sales", "mssql_auth=Server", "mssql_username=loader",
        "mssql_password=pw", "mssql_port=1500"},
       "dbhost", "sales", "auServer", "loader", 1500},
      {{"server=short", "database=db", "auth=server", "username=u", "password=pw"}, "short", "db", "auServer", "u", 1433},
      {{"mssql_server=", "server=fallback", "database=db", "auth=Server"}, "fallback", "db", "auWindows", "", 1433},
      {{"server=s", "database=db", "mssql_auth=SQL Server Authentication", "username=u"}, "s", "db", "auWindows", "", 1433},
      {{"server=s", "database=db", "auth=SQL Server Authentication", "username=u", "port=x"}, "s", "db", "auServer", "u", 1433},
  };
  for (const auto& c : cases) {
    TMsSqlDBLogonOption option;
    option.LoadFromParams(Params(c.Params));
    TConnection connection("SQL Server");
    // The checks read the connection, not the option. The authentication is therefore seen in its
    // connection form, auServer or auWindows, and a Windows logon puts no user there.
    option.WriteToConnection(connection);
    // The joined parameters label each failure, so the failing row can be found.
    const std::string label = c.Params.join(' ').toStdString();
    EXPECT_EQ(connection.Server(), c.Server) << label;
    EXPECT_EQ(connection.Database(), c.Database) << label;
    EXPECT_EQ(connection.SpecificOptions().Value("Authentication"), c.Authentication) << label;
    EXPECT_EQ(connection.Username(), c.User) << label;
    EXPECT_EQ(connection.Port(), c.Port) << label;
  }
}

TEST(LogonOptions, ParameterStringsAndDescriptionsPerKind) {
  TMsSqlDBLogonOption msSql;
  Fill(msSql, "server");
  // The string starts with a space and quotes every value. The order is user, password, server,
  // port, database and then auth. The SQL Server string carries no dbtype, while the other kinds
  // below start with one.
  EXPECT_EQ(msSql.GetParamString(), " mssql_username=\"loader\" mssql_password=\"pa55word\" mssql_server=\"dbhost\" "
                                    "mssql_port=\"1433\" mssql_database=\"sales\" mssql_auth=\"server\"");
  // UseSSH prints as 0 or -1, and UseUnicode prints as its raw text, which is empty until set.
  EXPECT_EQ(msSql.GetDescription(), "DBType: SQL Server, UseSSH: 0, UseUnicode: ");
  msSql.UseSSH = true;
  msSql.UseUnicode = "True";
  EXPECT_EQ(msSql.GetDescription(), "DBType: SQL Server, UseSSH: -1, UseUnicode: True");

  TPostgresDBLogonOption postgres;
  // Prefixed and short keys may be mixed: port and username come from their short forms here.
  postgres.LoadFromParams(Params({"postgres_server=pg", "port=6543", "postgres_database=shop", "username=u",
                                  "postgres_password=pw"}));
  EXPECT_EQ(postgres.GetParamString(), " dbtype=\"PostgreSQL\" postgres_username=\"u\" postgres_password=\"pw\" "
                                       "postgres_server=\"pg\" postgres_port=\"6543\" postgres_database=\"shop\"");
  TConnection connection("PostgreSQL");
  postgres.WriteToConnection(connection);
  // With all parts set, the description is user@server:port:database, read from the connection.
  EXPECT_EQ(postgres.GetConnectionDescription(connection), "u@pg:6543:shop");
  EXPECT_FALSE(postgres.GetDescription().contains("pw"));

  TSqliteDBLogonOption sqlite;
  sqlite.LoadFromParams(Params({"database=out.db"}));
  // A relative SQLite path from the parameters is resolved against the current directory.
  EXPECT_EQ(sqlite.GetParamString(), " dbtype=\"SQLite\" sqlite_database=\"" + QDir::current().absoluteFilePath("out.db") + "\"");
}

TEST(LogonOptions, ConnectionDescriptionsLeaveOutWhatIsNotSet) {
  const struct {
    const char* User;
    const char* Server;
    int Port;
    const char* Database;
    const char* Description;
  } cases[] = {{"", "dbhost", 1433, "sales", "dbhost:1433:sales"},
               {"loader", "dbhost", 1433, "sales", "loader@dbhost:1433:sales"},
               {"", "dbhost", 0, "", "dbhost"},
               {"", "", 0, "/data/x.db", "/data/x.db"},
               {"", "", 0, "", ""}};
  TMsSqlDBLogonOption option;
  for (const auto& c : cases) {
    TConnection connection("SQL Server");
    connection.SetUsername(c.User);
    connection.SetServer(c.Server);
    connection.SetPort(c.Port);
    connection.SetDatabase(c.Database);
    EXPECT_EQ(option.GetConnectionDescription(connection), c.Description);
  }
}

TEST(LogonOptions, ValidateNamesTheFirstMissingField) {
  TMsSqlDBLogonOption msSql;
  // Validate stops at the first gap and sets ErrorMessage. For SQL Server the order is Server,
  // Database, Authentication.
  EXPECT_FALSE(msSql.Validate());
  EXPECT_EQ(msSql.ErrorMessage, "Please choose Server.");
  msSql.Server = "s";
  EXPECT_FALSE(msSql.Validate());
  EXPECT_EQ(msSql.ErrorMessage, "Please choose Database.");
  msSql.Database = "d";
  EXPECT_FALSE(msSql.Validate());
  EXPECT_EQ(msSql.ErrorMessage, "Please choose Authentication.");
  msSql.Authentication = "Windows Authentication";
  EXPECT_TRUE(msSql.Validate());

  TSqliteDBLogonOption sqlite;
  // SQLite needs only Database. PostgreSQL still asks for Server when Database is set.
  EXPECT_FALSE(sqlite.Validate());
  EXPECT_EQ(sqlite.ErrorMessage, "Please choose Database.");
  TPostgresDBLogonOption postgres;
  postgres.Database = "d";
  EXPECT_FALSE(postgres.Validate());
  EXPECT_EQ(postgres.ErrorMessage, "Please choose Server.");
}

TEST(LogonOptions, ConnectionSettingsReadBack) {
  TConnection connection("SQL Server");
  connection.SetServer("dbhost");
  connection.SetDatabase("sales");
  connection.SpecificOptions().SetValue("Authentication", "auServer");
  TMsSqlDBLogonOption option;
  option.UseSSH = true;
  TSSHConnection ssh;
  // The SSH connection was never connected, so ReadFrom clears UseSSH. The unset connection port
  // reads back as 1433, and auServer becomes its display name.
  option.ReadFrom(connection, ssh);
  EXPECT_FALSE(option.UseSSH);
  EXPECT_EQ(option.Port, "1433");
  EXPECT_EQ(option.Authentication, "SQL Server Authentication");
  connection.SpecificOptions().SetValue("Authentication", "auWindows");
  connection.SetPort(1500);
  // ReadFromConnection alone takes the new port and maps auWindows back to "Windows
  // Authentication".
  option.ReadFromConnection(connection);
  EXPECT_EQ(option.Port, "1500");
  EXPECT_EQ(option.Authentication, "Windows Authentication");

  TConnection postgres("PostgreSQL");
  TPostgresDBLogonOption pgOption;
  pgOption.ReadFromConnection(postgres);
  // A PostgreSQL connection without a port reads back as 5432.
  EXPECT_EQ(pgOption.Port, "5432");
}

TEST(LogonOptions, SqliteFilesResolveAgainstTheSessionFolder) {
  const QString folder = MakeTestFolder("session");
  const QString file = folder + "/x.jif";
  TSqliteDBLogonOption option;
  option.Database = "data/out.db";
  // The relative path is written exactly as given. It is resolved only when WriteToConnection
  // runs, against the folder of the session file, not the current directory.
  option.SaveToFile(file, "TargetDB");
  EXPECT_EQ(TIniFile(file).ReadString("TargetDB", "Database"), "data/out.db");
  EXPECT_EQ(TIniFile(file).ReadString("TargetDB", "DBType"), "SQLite");

  TSqliteDBLogonOption loaded;
  loaded.LoadFromFile(file, "TargetDB");
  TConnection connection("SQLite");
  loaded.WriteToConnection(connection);
  EXPECT_EQ(connection.Database(), folder + "/data/out.db");

  // An absolute path goes to the connection unchanged.
  loaded.Database = "/abs/other.db";
  loaded.WriteToConnection(connection);
  EXPECT_EQ(connection.Database(), "/abs/other.db");
}
