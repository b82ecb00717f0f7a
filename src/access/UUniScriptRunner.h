#pragma once
// Runs the SQL a person types into a query window on a connection of its own, on a thread of its
// own, so that a long statement never blocks the window and can be stopped.
//
// The script is split into statements by the script runner's rules (TUniScript::SplitStatements)
// and they run in order, each committing by itself; the first that fails or is stopped ends the
// run. A statement that returns rows keeps its result open: its first rows come with the run, the
// rest when Fetch asks for them, so a result of a million rows costs only what was fetched (the
// connection should have the provider option "FetchAll" off, see TConnection). A later statement
// that returns rows replaces it; a new run closes it.
//
// Threads: the runner owns the connection and a thread that does everything with it, from
// connecting to closing. Run and Fetch queue work for that thread and return at once; Cancel
// stops the statement or fetch running now. The events are called on the runner's thread and
// must only hand their data over (to a window, by a queued call): a run, a fetch and a connection
// report in the order they were asked for. After the destructor no event is called any more.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "access/UUniDataSet.h"

class TConnection;

// A statement of a script with where it starts.
struct TScriptStatement {
  QString SQL;   // trimmed, as it runs
  int Line = 0;  // 1-based line of the script where it starts
};

// What one statement of a run did.
struct TStatementOutcome {
  int Number = 0;  // 1-based place of the statement in the script
  int Count = 0;   // statements in the script
  TScriptStatement Statement;  // its text and where it starts
  bool ReturnsRows = false;  // it opened a result
  qint64 RowsAffected = -1;  // rows it inserted, updated or deleted; -1 unknown or a result
  qint64 ElapsedMs = 0;      // from the start of the statement to its first rows or its end
  QString Error;             // the server's message when it failed or was stopped; empty when it ran
  bool Stopped = false;      // it ended because of Cancel
};

// How a run ended.
struct TScriptRunEnd {
  int Count = 0;         // statements in the script
  int Succeeded = 0;     // statements that ran
  qint64 ElapsedMs = 0;  // the whole run
  bool Failed = false;   // a statement failed (its outcome holds the message), or the connection
  bool Stopped = false;  // Cancel ended it
  QString ConnectError;  // the driver's message when the connection could not be opened
};

using TResultRows = QList<QVariantList>;  // the fields' values, a list per row (TField::Value)

struct TScriptRunnerEvents {
  // The connection opened (empty) or could not be opened (the driver's message).
  std::function<void(const QString& error)> Connected;
  // A statement returned rows: the columns of the new result (names, types; values empty).
  std::function<void(const std::vector<TField>& columns)> ResultOpened;
  // Rows of the open result: the first ones of a run, then those each Fetch asked for. atEnd: the
  // result is read to its end (or broke off, with the server's message in error) and is closed.
  std::function<void(const TResultRows& rows, bool atEnd, const QString& error)> RowsFetched;
  std::function<void(const TStatementOutcome& outcome)> StatementDone;
  std::function<void(const TScriptRunEnd& end)> RunEnded;
};

class TUniScriptRunner {
 public:
  // Takes the closed connection and starts connecting it on the runner's thread.
  TUniScriptRunner(std::unique_ptr<TConnection> connection, TScriptRunnerEvents events);
  TUniScriptRunner(const TUniScriptRunner&) = delete;
  TUniScriptRunner& operator=(const TUniScriptRunner&) = delete;
  // Stops what runs and lets the thread close the connection. Waits up to a few seconds for
  // that; a thread still blocked in a driver call after them is left to end by itself, so that
  // closing a window never hangs on a server that does not answer.
  ~TUniScriptRunner();

  // Closes the open result and runs the script (connecting first when the connection is not
  // open, or again when the server dropped it), reporting the first firstRows rows of each
  // statement that returns rows.
  void Run(const QString& script, int firstRows);
  // Fetches up to count more rows of the open result; with none open, reports no rows at its end.
  // Run, Fetch and CloseResult clear an earlier Cancel.
  void Fetch(int count);
  // Closes the open result, reporting no rows at its end; the rows not read stay unread. An open
  // result holds what reading it needs on the server (a transaction on PostgreSQL, a read lock on
  // a SQLite file), so closing it lets other connections change those tables again.
  void CloseResult();
  // Stops the statement or fetch running now and the statements after it. A Cancel that comes as
  // a statement starts may miss it (TUniQuery::Cancel): repeat it until the run has ended.
  void Cancel();

  // The statements of a script in order, with their lines, by the script runner's rules of the
  // provider ("SQL Server" splits at GO lines and quotes names with brackets).
  static QList<TScriptStatement> Statements(const QString& script, const QString& providerName);

 private:
  struct TState;
  std::shared_ptr<TState> FState;  // shared with the thread, which may outlive the runner
  std::thread FThread;
};
