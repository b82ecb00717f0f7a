#pragma once
// Writes records into one table over a connection of the access layer. Before the first record
// it applies the load type ("Replace" empties the table), then chooses a write strategy and hands
// every value and record to the strategy's executor. Load types: "Append" inserts every record,
// "Replace" empties the table and inserts, "Update" updates the row with the record's key value,
// "Upsert" updates it or inserts when there is none.
//
// Each database kind derives its writer ("U" + kind + "Writer.T" + kind + "Writer", created by
// TDBConvertObjectFactory::CreateWriter and bound to the destination connection). How it is used:
//
//   auto writer = convertFactory.CreateWriter();   // SetConnection done
//   writer->SetTableStruct(&tableStruct);          // filled by FillStruct, then fields chosen
//   writer->BeforeWork();                          // empties the table for Replace, starts
//   for each record: writer->StartRecord(); writer->SetValue(i, text) for every field; writer->Write();
//   writer->AfterWork();                           // commits, ends the run
//
// The writer borrows the connection and the table structure, which outlive it; it owns its
// statement builder, its query object and, during a run, the executor.

#include <memory>

#include "writing/UDataWriter.h"
#include "writing/UDBWriteExecutor.h"

class TSqlCreator;
class TUniQuery;

class TUniDBWriter : public TDBWriter {
 public:
  static inline const QString OneByOne = QStringLiteral("one_by_one");
  static inline const QString Loader = QStringLiteral("loader");
  static inline const QString BatchOperate = QStringLiteral("batch_operate");
  static inline const QString ValuesArray = QStringLiteral("values_array");
  static inline const QString SimpleUpsert = QStringLiteral("simple_upsert");
  static inline const QString Bulk = QStringLiteral("bulk");

  TUniDBWriter();
  ~TUniDBWriter() override;

  // Binds the query object to the connection (not owned).
  void SetConnection(TConnection* connection) override;
  // The statement builder of the structure's kind takes the structure (not owned).
  void SetTableStruct(TDBTableStruct* tableStruct) override;
  // "To Table: " + the qualified table name.
  QString Description() const override;

  // Throws Exception "FieldNames is not init." without fields, the kind's refusals (see
  // CheckBeforeWork), the emptying failure of "Replace" (statement text, CR LF, message) and the
  // executor's start failure (statement text, CR LF, message). Nothing is written then.
  void BeforeWork() override;
  // Throws the executor's conversion failure "<executor>.SetValue <field>" CR LF + reason.
  void SetValue(int index, const QString& value) override;
  // Throws the executor's failure (statement text, CR LF, the server's message); the record is
  // not written and keeps its number for the next record. Before the first record of a "Replace"
  // the table is emptied, in the same transaction; a failure of that fails the record.
  void Write() override;
  // Finishes and releases the executor (committing), then the kind's closing statements. Records
  // the last commit refuses and that cannot be written again become lost records.
  void AfterWork() override;
  int WrittenRecordCount() const override { return FRecordNumber; }
  int KeptRecordCount() const override;
  QList<TLostRecord> TakeLostRecords() override;
  void CommitWork() override;
  bool SendsInBatches() const override;
  int HeldRecordCount() const override;
  void SendHeldRecords() override;
  void SetFailuresToStop(int count) override;

  bool WritesChildTables() const override { return true; }
  // Each child table is the record table's name, "_" and the child's path (ChildTableName), in
  // the record table's schema; its columns are matched by name. The rows go record by record.
  void SetChildTables(const QList<TChildTable>& tables) override { FChildTables = tables; }
  void SetChildRows(const TChildRows& rows) override;

  TSqlCreator* SqlCreator() const { return FSqlCreator.get(); }
  TUniQuery* Query() const { return FQuery.get(); }
  // The executor of the current run (null outside BeforeWork..AfterWork).
  TDBWriteExecutor* Executor() const { return FExecutor.get(); }
  // 0-based number of the next record; it advances only when a Write succeeds.
  int RecordNumber() const { return FRecordNumber; }
  // The strategy of the current (or last) run.
  const QString& Strategy() const { return FStrategy; }
  // Records of the last run that the writer reported as written but that the server rolled back
  // and that could not be written again (TakeLostRecords names them).
  int RolledBackRows() const { return FRolledBackRows; }

 protected:
  // Sets FStrategy: "one_by_one" here.
  virtual void WriteStrategy();
  // Refuses a table the kind cannot write (sets FSkip and throws); nothing here.
  virtual void CheckBeforeWork() {}
  // Before the executor starts / after it finished: nothing here.
  virtual void BeforeWrite() {}
  virtual void AfterWrite() {}
  // For "Replace": "truncate table T", and "delete from T" when truncating fails. Throws the
  // statement text, CR LF and the message when deleting fails too. Runs inside the transaction
  // of the first records.
  virtual void EmptyTable();
  // For "Replace", before EmptyTable: "delete from" every child table, grandchildren first.
  void EmptyChildTables();
  // Whether the connection's transaction survived a failed statement; Alive here.
  virtual TTransactionState ProbeTransaction() { return TTransactionState::Alive; }
  // Settings of the kind for the run's executor (dates as timestamps, ...); nothing here.
  virtual void ConfigureExecutor(TDBWriteExecutor&) {}
  // The executor of a strategy name ("one_by_one" for unknown names).
  virtual std::unique_ptr<TDBWriteExecutor> CreateExecutor(const QString& strategy) const;
  // Runs one of the writer's own statements through a query of its own. Throws EDatabaseError.
  virtual void RunSql(const QString& sql);
  // RunSql; a failure is thrown with the statement's text, CR LF and the message.
  void RunStatement(const QString& sql);
  // The upsert can be the server's own statement when the key column has a unique index (or is
  // the primary key) of that column alone; the catalogue tells.
  bool KeyHasUniqueIndex();

  bool FSkip = false;
  QString FStrategy;

 private:
  // The child tables' structures and statement builders, read from the catalogue; throws
  // naming a child table that is missing or lacks a key column.
  std::vector<TDBWriteExecutor::TChildTarget> PrepareChildTargets();

  QList<TChildTable> FChildTables;
  std::vector<std::unique_ptr<TDBTableStruct>> FChildStructs;
  std::vector<std::unique_ptr<TSqlCreator>> FChildCreators;
  std::unique_ptr<TSqlCreator> FSqlCreator;
  std::unique_ptr<TUniQuery> FQuery;
  std::unique_ptr<TDBWriteExecutor> FExecutor;
  int FRecordNumber = 0;
  int FRolledBackRows = 0;
  bool FEmptyPending = false;      // "Replace" still has to empty the table
  int FFailuresToStop = 0;
  QList<TLostRecord> FLost;        // taken from the executor when it was released
};
