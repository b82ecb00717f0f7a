#pragma once
// Write executors carry the records a database writer receives into its table. The writer picks
// the executor by the name of a write strategy and drives it: Start; per record SetValue for
// every field and Write; Finish. Between Start and Finish a transaction is open on the writer's
// connection and is committed every CommitRowCount records (1000).
//
// A failed record must not cost the records written before it. After any failure the executor
// asks the writer's probe whether the connection's transaction is still alive; when the server
// rolled it back (or left it aborted), the records executed since the last commit are executed
// again in a new transaction and committed. Records that cannot be written again are never passed
// over as written: the current record's Write fails, and every other one is handed out by
// TakeLostRecords for the caller to report and file.
//
// An executor borrows the query object, the statement builder and the field names of its writer,
// which outlive it. Everything here runs on the main thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "writing/UDataWriter.h"

class TSqlCreator;
class TUniQuery;

// How the transaction of a write fares after a failed statement.
enum class TTransactionState {
  Alive,       // only the failed statement was undone
  RolledBack,  // the server (or the driver) rolled the whole transaction back
  Aborted      // the transaction must be rolled back before anything else can run
};

class TDBWriteExecutor {
 public:
  using TTransactionProbe = std::function<TTransactionState()>;

  TDBWriteExecutor();
  TDBWriteExecutor(const TDBWriteExecutor&) = delete;
  TDBWriteExecutor& operator=(const TDBWriteExecutor&) = delete;
  virtual ~TDBWriteExecutor();

  // Prepares the statement and opens the transaction. Throws Exception holding the statement
  // text and the reason.
  virtual void Start() = 0;
  // Commits what was written so far and opens the next transaction; records the commit refuses
  // and that cannot be written again become lost records.
  virtual void Commit() {}
  // Runs statements that belong to the transaction of the first records (emptying the table for
  // "Replace"), now and again whenever that transaction has to be written anew before its commit.
  // Throws what prologue throws.
  void RunPrologue(std::function<void()> prologue);
  // Writes what is left and commits. Throws when the commit fails and the records of the last
  // transaction cannot be written again.
  virtual void Finish() = 0;
  // Carries the record whose values were set. Throws Exception holding the statement text and the
  // server's message; the record is then not written, and the records before it are kept.
  virtual void Write(int recordNumber) = 0;
  // Converts the value for field fieldIndex. Throws Exception "<class>.SetValue <field>" CR LF
  // + the reason (a text that is no number for a numeric column, ...).
  virtual void SetValue(int recordNumber, int fieldIndex, const QString& value) = 0;
  // The writer's query object (not owned).
  virtual void SetQuery(TUniQuery* query) { FQuery = query; }

  // The writer's statement builder and field names (not owned / copied).
  void SetSqlCreator(TSqlCreator* sqlCreator) { FSqlCreator = sqlCreator; }
  void SetFieldNames(const QStringList& fieldNames) { FFieldNames = fieldNames; }
  // Tells after a failure whether the transaction lives on; without a probe it is taken as alive.
  void SetTransactionProbe(TTransactionProbe probe) { FProbe = std::move(probe); }

  // Settings of the writer's database kind.
  // Date values are bound as date-times (timestamps) instead of the date parser's text.
  bool DatesAsTimestamps = false;
  // Statements with large-object fields are prepared as well (SQL Server's are executed unprepared).
  bool PrepareLobStatements = false;

  // Strategies that send records in batches: how many records Write accepted that are held for
  // the next batch, and sending them now (their verdicts go to TakeLostRecords).
  virtual bool SendsInBatches() const { return false; }
  virtual int HeldCount() const { return 0; }
  virtual void SendHeld() {}
  // Failed records that stop the run (0: no limit); a batch written again record by record stops
  // there (TDataWriter::SetFailuresToStop).
  int FailuresToStop = 0;

  // Records already reported as written that the server rolled back and that could not be
  // written again.
  int LostRows() const { return FLostRows; }
  // Those records, by number, since the last call.
  QList<TLostRecord> TakeLostRecords();
  // Records below this number are committed.
  int KeptCount() const { return FKeptCount; }

  // A child table written with each record: its rows go in with the record, under a savepoint of
  // the record, so that the record and its rows are written or refused together.
  struct TChildTarget {
    TSqlCreator* Creator = nullptr;  // over the child table's structure (not owned)
    int Parent = -1;                 // the child target whose rows hold this one's; -1: the record
    std::vector<int> SourceColumns;  // per field of Creator: the child row's column
    int KeyField = -1;               // the field of the record's key
  };
  // Set before Start; executors that cannot write child rows refuse a record that has some.
  void SetChildTargets(std::vector<TChildTarget> targets) { FChildTargets = std::move(targets); }
  bool HasChildTargets() const { return !FChildTargets.empty(); }
  // Converts the current record's child rows (before its Write). Throws Exception
  // "<class>.SetValue <table>.<field>" CR LF reason for a value that does not convert.
  virtual void SetChildRows(int recordNumber, const TChildRows& rows);

 protected:
  // Files records as lost (the current record's own failure is its Write's, not listed here).
  void AddLost(const QList<int>& numbers, const QString& reason);

  std::function<void()> FPrologue;
  bool FPrologueKept = true;  // the prologue's transaction was committed
  TUniQuery* FQuery = nullptr;             // not owned
  TSqlCreator* FSqlCreator = nullptr;      // not owned
  QStringList FFieldNames;
  TTransactionProbe FProbe;
  int FLostRows = 0;
  int FKeptCount = 0;
  QList<TLostRecord> FLost;
  std::vector<TChildTarget> FChildTargets;
};
