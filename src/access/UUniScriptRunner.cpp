/*
 * Runs scripts on a worker thread that owns its own connection and at most one open result. The
 * public methods only queue tasks under Lock and wake the thread. The thread connects, splits and
 * runs scripts statement by statement, and fetches rows in batches. It reports everything through
 * the event callbacks, each called under EventLock. Cancel sets a flag and cancels whichever query
 * is inside a driver call; the destructor silences the events, cancels, and waits a bounded time
 * before joining or detaching the thread.
 */
#include "access/UUniScriptRunner.h"

#include <QElapsedTimer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "access/UConnection.h"
#include "access/UUniProvider.h"
#include "access/UUniQuery.h"
#include "access/UUniScript.h"

namespace {

// How long the destructor waits for the thread to close the connection. SQLCancel ends a running
// statement within milliseconds on every driver here; this only bounds a dead network.
constexpr std::chrono::seconds CloseWait{3};

// One queued job; Rows is the batch size for tkRun and tkFetch.
struct TTask {
  enum TKind { tkConnect, tkRun, tkFetch, tkClose } Kind = tkConnect;
  QString Script;
  int Rows = 0;
};

}  // namespace

// Both the runner and the thread's lambda hold it through shared_ptr, so it outlives a runner
// whose thread was detached.
struct TUniScriptRunner::TState {
  std::mutex Lock;  // guards the members up to Finished
  std::condition_variable Wake;
  std::deque<TTask> Tasks;
  bool Quit = false;
  bool Cancelled = false;
  TUniQuery* Running = nullptr;  // the query inside a driver call, which Cancel stops
  bool Finished = false;         // the thread has closed the connection
  std::condition_variable FinishedSignal;

  std::mutex EventLock;  // held while an event is called, so the destructor can silence them
  TScriptRunnerEvents Events;

  // The thread's own.
  std::unique_ptr<TConnection> Connection;
  std::unique_ptr<TUniQuery> Result;  // the open result

  template <class TCall>
  void Emit(TCall call) {
    std::lock_guard guard(EventLock);
    // Callbacks run on the worker thread under EventLock. The destructor swaps in empty events
    // under the same lock, so no callback runs after that swap returns.
    call(Events);
  }
  bool IsCancelled() {
    std::lock_guard guard(Lock);
    return Cancelled;
  }
  // False, leaving nothing running, when a Cancel came first.
  bool SetRunning(TUniQuery* query) {
    std::lock_guard guard(Lock);
    // The flag test and the setting of Running happen under one lock. Either a Cancel finds the
    // query in Running and cancels it, or this call sees the flag and refuses to run.
    Running = query && Cancelled ? nullptr : query;
    return !query || !Cancelled;
  }

  QString Connect();
  void CloseResult(bool report);
  // Reads up to count rows of the open result and reports them; returns the error that broke it off.
  QString FetchRows(int count);
  void RunScript(const QString& script, int firstRows);
  void Work();
};

QString TUniScriptRunner::TState::Connect() {
  QString error;
  try {
    Connection->Connect();
  } catch (const Exception& failure) {
    // An empty error text means the connection succeeded.
    error = failure.Message();
  }
  Emit([&](TScriptRunnerEvents& events) {
    if (events.Connected) events.Connected(error);
  });
  return error;
}

void TUniScriptRunner::TState::CloseResult(bool report) {
  // With report set, an empty batch with atEnd is sent, so listeners learn that the old result
  // ended.
  if (!Result) return;
  Result.reset();
  if (report)
    Emit([](TScriptRunnerEvents& events) {
      if (events.RowsFetched) events.RowsFetched({}, true, QString());
    });
}

QString TUniScriptRunner::TState::FetchRows(int count) {
  TResultRows rows;
  QString error;
  // With a Cancel pending no row is read, but the empty batch is still reported below.
  if (Result && SetRunning(Result.get())) {
    try {
      // Open leaves the first row current, so each row is taken before moving past it.
      while (!Result->Eof() && rows.size() < count && !IsCancelled()) {
        QVariantList values;
        values.reserve(Result->FieldCount());
        for (int i = 0; i < Result->FieldCount(); ++i) values.append(Result->Fields(i).Value);
        rows.append(values);
        Result->Next();
      }
    } catch (const Exception& failure) {
      error = failure.Message();
    }
    SetRunning(nullptr);
  }
  // The result is dropped when its rows run out or a fetch fails, and atEnd tells the listener.
  const bool atEnd = !Result || Result->Eof() || !error.isEmpty();
  if (atEnd) Result.reset();
  Emit([&](TScriptRunnerEvents& events) {
    if (events.RowsFetched) events.RowsFetched(rows, atEnd, error);
  });
  return error;
}

void TUniScriptRunner::TState::RunScript(const QString& script, int firstRows) {
  QElapsedTimer whole;
  whole.start();
  TScriptRunEnd end;
  CloseResult(true);
  // A connection the server dropped (a failed statement found it) is opened again.
  if (Connection->IsLinkLost()) Connection->Disconnect();
  // A failed connect marks the run failed with Count 0, and the script is not split.
  if (!Connection->IsConnected()) end.ConnectError = Connect();
  if (!end.ConnectError.isEmpty()) {
    end.Failed = true;
  } else {
    const TUniProvider& provider = Connection->Provider();
    // The provider's name rules decide where statements end, and each statement carries the line
    // it starts on.
    const QList<TScriptStatement> statements = Statements(script, provider.ProviderName());
    end.Count = static_cast<int>(statements.size());
    for (int i = 0; i < statements.size(); ++i) {
      TStatementOutcome outcome;
      outcome.Number = i + 1;
      outcome.Count = end.Count;
      outcome.Statement = statements.at(i);
      // A driver that allows one active result per connection cannot run a statement beside it.
      if (!provider.MultipleActiveResults()) CloseResult(true);
      auto query = std::make_unique<TUniQuery>(Connection.get());
      // Statements go as written, so ":" and "?" in them are never taken as parameters.
      query->SetParamCheck(false);
      query->SetSQL(outcome.Statement.SQL);
      // A Cancel that came before this statement ends the run before the statement reaches the
      // driver.
      if (!SetRunning(query.get())) {
        end.Stopped = true;
        break;
      }
      QElapsedTimer timer;
      timer.start();
      try {
        query->Open();
      } catch (const Exception& failure) {
        outcome.Error = failure.Message();
      }
      SetRunning(nullptr);
      // A statement with columns becomes the open result, replacing the earlier one without an
      // at-end report; one without columns reports RowsAffected instead.
      if (outcome.Error.isEmpty() && query->FieldCount() > 0) {
        outcome.ReturnsRows = true;
        CloseResult(false);
        Result = std::move(query);
        std::vector<TField> columns;
        for (int column = 0; column < Result->FieldCount(); ++column) {
          columns.push_back(Result->Fields(column));
          // Listeners get the column descriptions only, with no row value in them.
          columns.back().Value = QVariant();
        }
        Emit([&](TScriptRunnerEvents& events) {
          if (events.ResultOpened) events.ResultOpened(columns);
        });
        // A fetch error becomes the statement's error and ends the run like a failed Open.
        outcome.Error = FetchRows(firstRows);
      } else if (outcome.Error.isEmpty()) {
        outcome.RowsAffected = query->RowsAffected();
      }
      outcome.ElapsedMs = timer.elapsed();
      query.reset();
      // An error counts as stopped only when a Cancel was asked for; any other error marks the run
      // failed.
      outcome.Stopped = !outcome.Error.isEmpty() && IsCancelled();
      Emit([&](TScriptRunnerEvents& events) {
        if (events.StatementDone) events.StatementDone(outcome);
      });
      if (!outcome.Error.isEmpty()) {
        (outcome.Stopped ? end.Stopped : end.Failed) = true;
        break;
      }
      ++end.Succeeded;
    }
  }
  end.ElapsedMs = whole.elapsed();
  Emit([&](TScriptRunnerEvents& events) {
    if (events.RunEnded) events.RunEnded(end);
  });
}

void TUniScriptRunner::TState::Work() {
  for (;;) {
    TTask task;
    {
      std::unique_lock lock(Lock);
      // Quit ends the loop even with tasks still queued; the destructor also clears the queue.
      Wake.wait(lock, [this] { return Quit || !Tasks.empty(); });
      if (Quit) break;
      task = Tasks.front();
      Tasks.pop_front();
    }
    switch (task.Kind) {
      case TTask::tkConnect:
        Connect();
        break;
      case TTask::tkRun:
        RunScript(task.Script, task.Rows);
        break;
      case TTask::tkFetch:
        FetchRows(task.Rows);
        break;
      case TTask::tkClose:
        // With the result already dropped, FetchRows(0) reports one empty batch with atEnd set.
        Result.reset();
        FetchRows(0);
        break;
    }
  }
  // The result is closed before the connection it reads from, then Finished tells a waiting
  // destructor.
  Result.reset();
  Connection.reset();
  {
    std::lock_guard guard(Lock);
    Finished = true;
  }
  FinishedSignal.notify_all();
}

TUniScriptRunner::TUniScriptRunner(std::unique_ptr<TConnection> connection, TScriptRunnerEvents events)
    : FState(std::make_shared<TState>()) {
  FState->Connection = std::move(connection);
  FState->Events = std::move(events);
  // Queued before the thread starts, so connecting is always the thread's first task.
  FState->Tasks.push_back({TTask::tkConnect, QString(), 0});
  // The lambda keeps its own shared_ptr to the state.
  FThread = std::thread([state = FState] { state->Work(); });
}

TUniScriptRunner::~TUniScriptRunner() {
  {
    std::lock_guard guard(FState->EventLock);
    // Once this block returns, any callback in progress has finished and no later one can run.
    FState->Events = TScriptRunnerEvents();
  }
  std::unique_lock lock(FState->Lock);
  FState->Quit = true;
  // The flag and the cancel of the running query end the current run soon, and the cleared queue
  // starts nothing new.
  FState->Cancelled = true;
  FState->Tasks.clear();
  if (FState->Running) FState->Running->Cancel();
  FState->Wake.notify_all();
  // If the thread finishes within CloseWait it is joined; otherwise it is detached and keeps the
  // shared state alive until it ends.
  const bool finished = FState->FinishedSignal.wait_for(lock, CloseWait, [this] { return FState->Finished; });
  lock.unlock();
  if (finished)
    FThread.join();
  else
    FThread.detach();
}

void TUniScriptRunner::Run(const QString& script, int firstRows) {
  std::lock_guard guard(FState->Lock);
  // A new request clears any earlier Cancel, including for tasks queued before it that have not
  // started.
  FState->Cancelled = false;
  FState->Tasks.push_back({TTask::tkRun, script, firstRows});
  FState->Wake.notify_all();
}

void TUniScriptRunner::Fetch(int count) {
  std::lock_guard guard(FState->Lock);
  FState->Cancelled = false;
  FState->Tasks.push_back({TTask::tkFetch, QString(), count});
  FState->Wake.notify_all();
}

void TUniScriptRunner::CloseResult() {
  std::lock_guard guard(FState->Lock);
  FState->Cancelled = false;
  FState->Tasks.push_back({TTask::tkClose, QString(), 0});
  FState->Wake.notify_all();
}

void TUniScriptRunner::Cancel() {
  std::lock_guard guard(FState->Lock);
  FState->Cancelled = true;
  // Only a query inside a driver call is cancelled directly; otherwise the flag stops the loops at
  // their next check.
  if (FState->Running) FState->Running->Cancel();
}

QList<TScriptStatement> TUniScriptRunner::Statements(const QString& script, const QString& providerName) {
  const TUniProvider& provider = TUniProvider::ForName(providerName);
  QList<TScriptStatement> statements;
  qsizetype from = 0;
  int line = 1;
  for (const QString& sql :
       TUniScript::SplitStatements(script, provider.BracketsQuoteNames(), provider.UsesGoSeparator())) {
    // Each statement is a trimmed piece of the script, in order.
    const qsizetype at = script.indexOf(sql, from);
    line += static_cast<int>(QStringView(script).mid(from, at - from).count(u'\n'));
    statements.append({sql, line});
    from = at;
  }
  return statements;
}
