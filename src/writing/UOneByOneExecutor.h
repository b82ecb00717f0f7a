#pragma once
// The write strategy "one_by_one": one parameterised statement of the load type (insert, update
// or upsert), prepared once, executed once per record with each value bound by its column's
// type; a commit every CommitRowCount records (1000) and at the end.
//
// Values are converted by TValueConverter (the column's field type decides NULL and the typed
// value, as in scripts) and bound by their kind: integers and floats as numbers, except the
// numbers the client's types would not carry exactly, which go as text for the server to read;
// dates as the date parser's text or, with DatesAsTimestamps, as timestamps; texts as wide texts
// with the connection option UseUnicode.

#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "access/UUniQuery.h"
#include "platform/UFieldTypes.h"
#include "writing/UDBWriteExecutor.h"
#include "writing/UValueConverter.h"

class TConnection;
class TDBHelper;

class TOneByOneExecutor : public TDBWriteExecutor {
 public:
  // A failing record logs the dates it carried, but only early in a run: the first 21 records
  // show a wrong date format, later ones would only repeat it.
  static constexpr int DateLogRecordLimit = 20;

  TOneByOneExecutor();
  ~TOneByOneExecutor() override;

  // Keeps the query and creates the database helper of its connection's provider.
  void SetQuery(TUniQuery* query) override;
  // Rolls back a transaction left open on the connection, prepares the statement of the load type
  // (unprepared with large objects, unless PrepareLobStatements) and starts a transaction.
  // Throws Exception: the statement text (lines followed by CR LF), CR LF and the reason.
  void Start() override;
  // Commits (writing the last transaction's records again when the commit fails); records that
  // cannot be written again become lost records.
  void Finish() override;
  void Commit() override;
  // Executes the statement for the record; commits after every CommitRowCount-th record.
  void Write(int recordNumber) override;
  void SetValue(int recordNumber, int fieldIndex, const QString& value) override;
  void SetChildRows(int recordNumber, const TChildRows& rows) override;

  int RecordNumber() const { return FRecordNumber; }
  const QString& DateLog() const { return FDateLog; }
  bool UseUnicode() const { return FUnicode; }
  // The converted value of a field of the current record.
  const TParam& Value(int fieldIndex) const { return FValues.at(size_t(fieldIndex)); }

 protected:
  // "TOneByOneExecutor": the prefix of value failures.
  virtual QString ClassTag() const { return QStringLiteral("TOneByOneExecutor"); }
  // The statement Start prepares: the builder's statement of the load type.
  virtual QString CreateStatement();
  // Prepares further statements of the strategy after the main one: the insert of
  // FUpdateThenInsert.
  virtual void PrepareMore();
  // Carries the current values (FValues) into the table. Throws the access layer's error.
  virtual void ExecuteRecord();
  // Puts the current values into a query whose parameters have the builder's names.
  void BindValues(TUniQuery& query, const std::vector<int>& paramIndexes) const;
  // The index of every field's parameter in the query; throws "Parameter '...' not found".
  std::vector<int> ParamIndexes(TUniQuery& query) const;
  static std::vector<int> ParamIndexes(TUniQuery& query, const TSqlCreator& creator);
  // The child tables' inserts (and deletes, for updates), after the record's statement.
  void PrepareChildStatements();
  // Puts the converted value of the field into param, typed by its kind and the field's type.
  void BindValue(int fieldIndex, const TFieldValue& value, TParam& param) const;
  void BindValue(const TValueConverter& converter, int fieldIndex, const TFieldValue& value, TParam& param) const;
  // The record's own statement(s); false when an update found no row to update (its child rows
  // then have no record to belong to).
  bool ExecuteRecordRow();
  // The child rows of the current record, after the record's row: those of an updated record
  // replace its rows of before.
  void ExecuteChildRows();

  // Transactions of the run. After a failure the records since the last commit may have to be
  // written again; those that cannot be are lost: their record numbers and the first reason.
  struct TLostRecords {
    QList<int> Numbers;
    QString Reason;
  };
  // Per child table, per row, per field: the converted values of a record's child rows.
  using TChildValues = std::vector<std::vector<std::vector<TParam>>>;
  struct TPendingRecord {
    int RecordNumber;
    std::vector<TParam> Values;
    // The record as a line of a copy (a batch strategy's); empty when a value has no form there.
    QByteArray CopyLine = {};
    TChildValues Children = {};
    QString ChildKey = {};
  };
  bool UsesTransactions() const;
  // Commits the open transaction and starts the next; when the commit fails, the transaction's
  // records are written again (RecoverTransaction).
  TLostRecords CommitAndContinue();
  // After a failed statement: asks the probe and, when the transaction is gone, recovers it.
  TLostRecords CheckTransactionAfterFailure();
  // Rolls back what is left, writes the pending records again in one transaction and commits
  // them; when that is refused, writes each in a transaction of its own, so only the records the
  // server will not keep are lost. Leaves a new transaction open and the pending list empty.
  TLostRecords RecoverTransaction(TTransactionState state);
  // Keeps the current values as the record's entry among the records since the last commit.
  void KeepPending(int recordNumber);
  // The characters of the text values of a record, as FPendingChars counts them.
  static qsizetype TextSizeOf(const std::vector<TParam>& values);
  // "The server rolled back the transaction; N records ...: reason".
  static QString LostText(const TLostRecords& lost);
  TConnection& Connection() const;

  // Every record is the update of the load and, when that changed no row, the insert (the upsert
  // of a key without a unique index).
  bool FUpdateThenInsert = false;
  QString FInsertSql;
  std::unique_ptr<TUniQuery> FInsertQuery;
  std::vector<int> FInsertParamIndexes;

  QString FStatement;
  std::vector<TParam> FValues;        // the current record, one per field
  std::vector<int> FParamIndexes;     // the main query's parameter of every field
  std::unique_ptr<TDBHelper> FHelper;
  std::unique_ptr<TValueConverter> FConverter;  // made by Start, over the builder's fields
  QString FProviderName;              // lower case ("sql server")
  bool FUnicode = false;
  int FCommitInterval = 1000;
  int FRecordNumber = 0;
  int FWrittenCount = 0;              // Writes that succeeded since Start
  QString FDateLog;
  // The records executed since the last commit, to be written again when the server rolls the
  // transaction back (at most CommitRowCount of them).
  // The first FPendingCount entries are in use; the others keep their storage for reuse.
  std::vector<TPendingRecord> FPending;
  size_t FPendingCount = 0;
  qsizetype FPendingChars = 0;  // characters of the text values among them
  // The child tables' statements (see TChildTarget), and the current record's rows.
  struct TChildStatement {
    std::unique_ptr<TUniQuery> Insert;
    std::vector<int> ParamIndexes;
    std::unique_ptr<TValueConverter> Converter;
    std::unique_ptr<TUniQuery> Delete;  // of an updated record's rows of before
  };
  std::vector<TChildStatement> FChildStatements;
  bool FReplacesChildRows = false;  // an update or upsert: a record's rows of before go first
  // The record's savepoint: set, released (empty for a dialect without), rolled back to.
  QString FSavepointSql, FReleaseSql, FRollbackSql;
  TChildValues FChildValues;
  QString FChildKey;
  static constexpr qsizetype PendingCharsLimit = qsizetype(32) << 20;
};
