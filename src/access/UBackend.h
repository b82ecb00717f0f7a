#pragma once
// The seam between the access layer's objects (TConnection, TUniQuery, TUniMetaData) and the
// client library that reaches the database: unixODBC for every kind, or a kind's own client
// library. A session is one open connection; its statements are made by it and freed before it.
// Not for use outside src/access/.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/UException.h"
#include "platform/UNameValueList.h"

class TConnection;
enum class TTransactionStatus;
class TField;
class TParam;

class TDbStatement {
 public:
  virtual ~TDbStatement() = default;
  // Compiles the statement text for many executions.
  virtual void Prepare(const QString& sql) = 0;
  // Binds the parameter of every marker (in marker order) and runs the prepared statement, or the
  // text when it is not prepared. Returns the rows affected, -1 when the client cannot tell.
  virtual qint64 Execute(const QString& sql, bool prepared, const std::vector<const TParam*>& markers) = 0;
  // After Execute: describes the first result with columns into fields (none when there is no
  // such result) and reads its first row into their values; false when there is no row.
  virtual bool OpenResult(std::vector<TField>& fields) = 0;
  // Reads the next row into the fields' values; false after the last row.
  virtual bool Fetch(std::vector<TField>& fields) = 0;
  // After Execute without a result: moves past whatever the statement still has to give,
  // raising the first error among it, and ends the execution.
  virtual void Finish() = 0;
  // Ends the current result, keeping the prepared statement. Never throws.
  virtual void CloseResult() = 0;
  // Asks the client to stop the statement running on another thread. Never throws.
  virtual void Cancel() = 0;
};

// One row of a catalogue listing, in the field order TUniMetaData documents for its kind.
using TMetaRows = std::vector<std::vector<QVariant>>;

class TDbSession {
 public:
  // Closes the connection; an open transaction is rolled back.
  virtual ~TDbSession() = default;
  virtual bool IsLinkLost() const = 0;
  // Unknown unless the client knows without asking the server.
  virtual TTransactionStatus TransactionStatus() const;
  virtual QString ServerVersion() const = 0;
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual qint64 ExecSQL(const QString& sql) = 0;
  virtual std::unique_ptr<TDbStatement> NewStatement() = 0;
  // Catalogue listings (TUniMetaData), narrowed by the restrictions.
  virtual TMetaRows Tables(const TNameValueList& restrictions) = 0;
  virtual TMetaRows Columns(const TNameValueList& restrictions) = 0;
  virtual TMetaRows Indexes(const TNameValueList& restrictions, bool columns) = 0;
  // Whether CopyIn can load rows (a client of a kind with a copy protocol).
  virtual bool CanCopyIn() const { return false; }
  // Appends the row as a line of the copy protocol, each value as its parameter would be sent to
  // a statement; throws what the statement would for a value without such a form.
  virtual void AppendCopyRow(const std::vector<TParam>& row, QByteArray& data) const;
  // Loads the lines of AppendCopyRow, in order, into target ("table (columns)"); inside a
  // transaction a refusal undoes only this load. Returns the rows loaded. When the server names
  // the row it refused, failedRow (when given) gets its 1-based number.
  virtual qint64 CopyIn(const QString& target, const QList<QByteArray>& rows, int* failedRow);
};

// What a client throws for a text parameter whose character at (0-based) is an unpaired UTF-16
// surrogate, which has no UTF-8 form.
Exception UnpairedSurrogateError(const TParam& param, const QString& text, qsizetype at);

// Opens a session through unixODBC with the provider's connection string; throws EDatabaseError
// with the driver's message.
std::unique_ptr<TDbSession> OpenOdbcSession(const TConnection& connection, const QString& connectionString);
// Opens the connection's SQLite file (created when missing) through the SQLite library; throws
// EDatabaseError.
std::unique_ptr<TDbSession> OpenSqliteSession(const TConnection& connection);
// Opens a connection to the PostgreSQL server through libpq, to the host and port as given (an
// SSH tunnel's local end when there is one); throws EDatabaseError with libpq's message.
std::unique_ptr<TDbSession> OpenPostgresSession(const TConnection& connection);
