#pragma once
// The converter of this system: copies each record of the convert item's reader into its writer
// column by column, and turns every failure of a record into a counted, reported and bad-rows-filed
// event instead of aborting the run.
//
// A record the writer accepted is not yet a record in the table: until its transaction commits,
// the server may roll it back. The converter keeps each such record (its place and its copy for
// the bad-rows file) until the writer says it is kept, and a record the writer finds lost later
// is counted as failed, reported under its own place and filed, exactly like a record refused at
// once. The totals therefore count only what the destination kept.

#include <deque>

#include "engine/UIterativeConverter.h"
#include "reading/UDataReader.h"

class TBadFileCreator;
class TConvertItem;
class TDataReader;
class TDataWriter;

class TGridDataConverter : public TIterativeConverter {
 public:
  // The item of the next run (not owned); set before every Execute.
  void SetConvertItem(TConvertItem* item) { FConvertItem = item; }
  TConvertItem* ConvertItem() const { return FConvertItem; }

 protected:
  void Init() override;
  void StartConvert() override;
  void EndConvert() override;
  // Ends the writer (or, in a run over several items, commits this item's records) and reports
  // what it lost, so that what was written before the failure stays and is counted.
  void AbortConvert() override;
  void Uninit() override;
  bool HasNext() override;
  void Next() override;
  void ConvertOneRecord() override;
  bool IsTotalRowsUnknown() const override;
  void CalcTotalRows() override;
  int GetRecordIndex() const override;

 private:
  // A writer that holds records for a batch sends them before a failure of a later record is
  // reported, so that failures come in record order. False when their verdicts reached the error
  // limit: the current record then goes unwritten and uncounted, as a record-by-record run would
  // have stopped before it.
  bool SettleHeldRecords();
  // Failures that stop the run from now on, for a batch writer (0: no limit).
  int FailuresToStop() const;
  void ReadDataError(const std::exception& error);
  void SetValueError(int index, const QString& value, const std::exception& error);
  void WriteDataError(const std::exception& error);
  // "Write Data Error, at: " + position, then a line per column: its number, value and length.
  static QString WriteErrorText(const QString& position, const QStringList& values);
  // The debug line of the first write failures of a run (before the failure is counted).
  void LogWriteFailure(const QString& position, const QString& message);
  // The values of the current record as the bad-rows report shows them (ColumnValue).
  QStringList ShownValues() const;
  // Ends the writer's part of this run: AfterWork, or CommitWork when the executor ends a shared
  // writer after the last item. Throws what they throw.
  void FinishWriting();
  // The records the writer lost since the last look: counted, reported and filed.
  void ReportLostRecords();
  // Every record still waiting for its commit counts as lost (the writer could not be ended).
  void ReportUnkeptAsLost(const QString& reason);
  void DropKeptRecords();
  // Failed records the bad-rows file could not take (a full disk) are in neither place: the run
  // says how many, and why.
  void ReportMissedBadRows();

  // A record the writer accepted whose commit is still to come.
  struct TWrittenRecord {
    int Number;        // the writer's record number
    QString Position;  // the reader's PositionText
    TRecordCopy Copy;
    QStringList Values;  // held by the writer for a batch: the values its report shows
  };

  TConvertItem* FConvertItem = nullptr;        // not owned
  int FColumnCount = 0;
  TDataReader* FReader = nullptr;              // the item's
  TDataWriter* FWriter = nullptr;              // the item's
  TBadFileCreator* FBadFileCreator = nullptr;  // the item's
  bool FWriterBegun = false;                   // this run may end the writer
  std::deque<TWrittenRecord> FUnkept;          // oldest first; at most one transaction's worth
  QStringList FRecordValues;                   // what the writer received of the current record
  bool FHasChildTables = false;                // the records carry rows of child tables
};
