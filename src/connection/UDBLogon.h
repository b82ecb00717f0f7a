#pragma once
// One database connection with everything needed to open it: the provider of its kind, the
// connection object, the logon option of the kind and (in a window run, made when first needed)
// the logon dialog. Owned by the database object factory of its kind; it owns all of these.
//
// Three ways to log on: from the logon section of an INI file (a session's "TargetDB"), from
// command-line parameters, and through the dialog. Creating a logon never connects; logging on
// again first closes the open connection, so the new settings always take effect.
//
// With UseSSH set, a kind that reaches its database through the network (SQL Server, PostgreSQL)
// opens the SSH tunnel first and connects to 127.0.0.1 at the tunnel's local port; the tunnel
// closes with the connection. SQLite opens a local file and ignores UseSSH, saying so in the log.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/UObject.h"

class TConnection;
class TDBLogonForm;
class TDBLogonOption;
class TNameValueList;
class TSSHConnection;
class TUniDBDictionary;

class TDBLogon {
 public:
  // Shows an error to the user (a message box in a window run).
  using TErrorNotifier = std::function<void(const QString& message)>;

  // Creates the provider of the kind through the class registry, the connection (login prompt
  // off, provider name of the kind) and the kind's logon option, then calls the option's
  // ConnectionCreated. Throws the registry's "Can not find class type: " error for a kind
  // without these classes.
  explicit TDBLogon(const QString& dbType);
  TDBLogon(const TDBLogon&) = delete;
  TDBLogon& operator=(const TDBLogon&) = delete;
  ~TDBLogon();

  const QString& DBType() const { return FDBType; }
  TConnection* Connection() const { return FConnection.get(); }
  TDBLogonOption* LogonOption() const { return FLogonOption.get(); }
  // The tunnel; the command line names an accepted host key on it, the window its question.
  TSSHConnection* SSHConnection() const { return FSSHConnection.get(); }

  // Reads the option from the section, writes it onto the connection (and the tunnel) and
  // connects, through the tunnel when UseSSH is set. Returns whether the connection is open.
  // Throws Exception "Can not via ini login database " + database + ". " + the driver's message;
  // "... . At SSH connect: " + the reason when the tunnel cannot be opened or the SSH server
  // refuses to forward to the database. A failed logon leaves connection and tunnel closed. Also
  // throws what reading the section throws (a password that does not decipher).
  bool LogonFromFile(const QString& fileName, const QString& section);
  // The same from command-line parameters (never a tunnel); the error text begins "Can not via
  // cmd login database ".
  bool LogonFromParams(const TNameValueList& params);
  // Shows the kind's logon dialog (created on first use) and returns whether the connection is
  // open afterwards. Throws the registry's error when no dialog class is registered.
  bool LogonByDialog();
  // Closes the connection, then the tunnel.
  void Disconnect();
  // Before a session runs in the window: proves the connection alive with the kind's test
  // statement (or its open state when the kind has none); a dead connection is opened again and
  // an error shown through the notifier. Returns whether the connection is open.
  bool CheckConnection();
  // The option's description of the connection ("dbhost:1433:sales").
  QString GetConnectionDescription() const;

  // The connect step of the logon dialog, after it has copied its fields into the option: writes
  // the option onto the connection and opens it (through the tunnel when UseSSH is set); once open, remembers it in the registry list
  // under its connection description, marks it as the last entry of the role and logs the
  // option's description at debug level. Throws the driver's error unchanged.
  bool ConnectAndRemember(const QString& role);

  // The database list of the logon dialog: writes the option onto the connection without a
  // database, opens it, reads the server's database names through the dictionary (bound to this
  // logon's connection) and closes the connection again. Throws the driver's error.
  QStringList FetchDatabaseNames(TUniDBDictionary& dictionary);
  // The entry the list then shows: current when it is among the names, else the first name.
  static QString ChooseDatabase(const QStringList& names, const QString& current);

  // The database kind a logon section names in "DBType", or a command line in "dbtype" ("SQL
  // Server" or absent gives "MsSql", "SQLite" "Sqlite", "PostgreSQL" "Postgres").
  static QString KindOfSection(const QString& fileName, const QString& section);
  static QString KindOfParams(const TNameValueList& params);

  // Where CheckConnection shows its error; without one it goes to the "Global" log as an error.
  static void SetErrorNotifier(TErrorNotifier notifier);

 private:
  bool FinishLogon();
  bool TunnelWanted() const;
  // Opens the tunnel to the connection's port and points the connection at its local end.
  void OpenTunnel();
  // The tunnel when wanted, then the connection.
  void OpenConnection();

  QString FDBType;
  std::unique_ptr<TObject> FProvider;
  std::unique_ptr<TConnection> FConnection;
  std::unique_ptr<TSSHConnection> FSSHConnection;
  std::unique_ptr<TDBLogonOption> FLogonOption;
  std::unique_ptr<TDBLogonForm> FLogonForm;  // made by LogonByDialog
};
