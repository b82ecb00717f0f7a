#pragma once
// A connection of the access layer to a database of one provider ("SQL Server", "PostgreSQL",
// "SQLite"): an ODBC connection (unixODBC, wide calls) opened from a DSN-less connection string that
// the provider builds from the settings below, or a session of the kind's own client library when
// the provider uses it (TUniProvider::UsesNativeClient). Connecting never prompts.
//
// Ownership: the connection outlives the query, script and metadata objects made on it; when it
// is released first they are detached and raise on their next use. A connection and the objects
// made on it are used by one thread: the main thread, or the thread of a query window's runner
// (UUniScriptRunner.h), which owns its own connection.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "platform/UException.h"
#include "platform/UNameValueList.h"

class TDbSession;
class TParam;
class TUniProvider;
class TUniStatementUser;

// An error the driver or the server reported. The message is the driver's diagnostic text (every
// diagnostic record, joined by "; "), never a connection string.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// What the client knows of the server's transaction without asking the server.
enum class TTransactionStatus {
  Unknown,  // the client cannot tell (a driver, a lost link)
  None,     // no transaction is open
  Open,     // open and usable
  Failed    // open, and refusing every statement until rolled back
};

class TConnection {
 public:
  explicit TConnection(QString providerName);
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;
  // Closes the connection (rolling back an open transaction) and detaches its statement users.
  virtual ~TConnection();

  // "SQL Server", "SQLite", "PostgreSQL": the display name of the database kind.
  const QString& ProviderName() const { return FProviderName; }
  // Unattended runs never ask for a password, so the factories switch the prompt off. The layer
  // itself never prompts; the value is kept for the logon dialog.
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool prompt) { FLoginPrompt = prompt; }

  // Settings used by the next Connect.
  const QString& Server() const { return FServer; }
  void SetServer(const QString& server) { FServer = server; }
  int Port() const { return FPort; }  // 0: the provider's default port
  void SetPort(int port) { FPort = port; }
  // Database name; for SQLite the database file.
  const QString& Database() const { return FDatabase; }
  void SetDatabase(const QString& database) { FDatabase = database; }
  const QString& Username() const { return FUsername; }
  void SetUsername(const QString& username) { FUsername = username; }
  const QString& Password() const { return FPassword; }
  void SetPassword(const QString& password) { FPassword = password; }
  // ODBC driver name as registered with unixODBC; empty uses the provider's default. For SQLite,
  // "native" (any letter case) is the SQLite library itself rather than an ODBC driver.
  const QString& Driver() const { return FDriver; }
  void SetDriver(const QString& driver) { FDriver = driver; }
  // Further "key=value;" attributes appended to the connection string (for example
  // "TrustServerCertificate=yes" for the Microsoft driver).
  const QString& DriverOptions() const { return FDriverOptions; }
  void SetDriverOptions(const QString& options) { FDriverOptions = options; }
  // Seconds; initially the default of the config.ini setting [ODBC] LoginTimeout.
  int LoginTimeout() const { return FLoginTimeout; }
  void SetLoginTimeout(int seconds) { FLoginTimeout = seconds; }
  // Provider options by name: "UseUnicode" ("True"/"False"), "Authentication" ("auServer" or
  // "auWindows"; SQL Server only), "FetchAll" ("True" when absent; "False": the driver hands the
  // rows of a result over as they are fetched instead of reading all of them when the statement
  // runs, so a query over a million rows opens at once and holds only what was fetched. SQLite and
  // PostgreSQL; SQL Server's drivers always do. The SQLite file then stays locked for writers of
  // other connections until the result is read to its end or closed).
  TNameValueList& SpecificOptions() { return FSpecificOptions; }
  const TNameValueList& SpecificOptions() const { return FSpecificOptions; }

  // A new, closed connection with the same settings (provider, server, port, database, user,
  // password, driver, driver options, login time-out, provider options, login prompt): a second
  // session on the same database for work that runs beside this one. Through an SSH tunnel it
  // reaches the database while the tunnel this connection uses stays open.
  std::unique_ptr<TConnection> Clone() const;

  // Opens the connection; does nothing when it is open. Throws EDatabaseError with the driver's
  // message (any occurrence of the password in it masked), or for a provider name the layer does
  // not know.
  void Connect();
  // Closes the connection; an open transaction is rolled back. Never throws.
  void Disconnect();
  virtual bool IsConnected() const { return FSession != nullptr; }
  // Whether the driver has found the link to the server lost (a statement failed with it): the
  // connection is open but can do nothing until it is opened again. False while closed, and
  // when the driver cannot tell.
  bool IsLinkLost() const;
  // Unknown while closed.
  TTransactionStatus TransactionStatus() const;
  // The server's version text as the driver reports it ("15.00.2000", "15.4", "3.40.1"); empty
  // while the connection is closed.
  virtual QString ServerVersion() const;

  // Transactions: writes between StartTransaction and Commit/Rollback belong to one transaction;
  // outside them every statement commits by itself. Throw EDatabaseError, or Exception when the
  // connection is closed.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return FInTransaction; }

  // Runs one statement without parameters and returns the rows it affected (-1 when the driver
  // cannot tell). Throws EDatabaseError.
  qint64 ExecSQL(const QString& sql);

  // Whether the client loads rows through the server's copy protocol (PostgreSQL's library).
  bool CanCopyIn() const;
  // Appends the row to data as a line of the copy protocol, every value in the form the server
  // reads exactly as the same parameter of a statement. Throws what the statement would throw
  // for a value without such a form (data then unchanged), Exception when the client has no copy
  // protocol.
  void AppendCopyRow(const std::vector<TParam>& row, QByteArray& data) const;
  // Loads the lines of AppendCopyRow (rows, in order; the lines of one row or several rows may
  // also be joined in one) into target, "table (column, ...)" as a copy statement names
  // them. Inside a transaction a refused load undoes only itself. Returns the rows loaded. Throws
  // EDatabaseError (the server's message), Exception when the client has no copy protocol;
  // failedRow (when given) then holds the 1-based number of the row the server refused, 0 when it
  // did not name one.
  qint64 CopyIn(const QString& target, const QList<QByteArray>& rows, int* failedRow = nullptr);

  // "user@server:port:database": the user name and "@" when there is one, the server and ":"
  // when there is one, the port and ":" when above 0, the database when there is one; a ":" at
  // the very end removed. "sa@db1:1433:shop", "/data/shop.db".
  QString Description() const;

  // The connection string Connect would use, with the password replaced by "***"; for messages
  // and tests. Throws for an unknown provider.
  QString SafeConnectionString() const;

  // For the layer's statement objects: the open session (throws Exception "Connection is not
  // open: <provider>" while closed), and the list of users told before the session goes.
  TDbSession& RequireSession() const;
  void AddStatementUser(TUniStatementUser* user);
  void RemoveStatementUser(TUniStatementUser* user);
  const TUniProvider& Provider() const;

 private:
  void ReleaseStatements();
  QString MaskPassword(const QString& text) const;

  QString FProviderName;
  bool FLoginPrompt = true;
  QString FServer;
  int FPort = 0;
  QString FDatabase;
  QString FUsername;
  QString FPassword;
  QString FDriver;
  QString FDriverOptions;
  int FLoginTimeout;
  TNameValueList FSpecificOptions;
  std::unique_ptr<TDbSession> FSession;  // while connected
  bool FInTransaction = false;
  std::vector<TUniStatementUser*> FStatementUsers;  // not owned
};

// Something that holds statements of a connection (queries, scripts, metadata).
class TUniStatementUser {
 public:
  virtual ~TUniStatementUser() = default;
  // The connection is closing: free the statements now.
  virtual void ReleaseStatement() = 0;
  // The connection is being released: forget it.
  virtual void ConnectionReleased() = 0;
};
