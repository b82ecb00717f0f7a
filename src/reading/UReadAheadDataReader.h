#pragma once
// Reads the inner reader's records on a thread of its own, ahead of the conversion loop, so that
// parsing a file and converting and writing its records share the two cores instead of taking
// turns on one. Everything the loop sees is what the inner reader would have shown it at the same
// record: the record number, position text, values, the errors of CheckRecord and of each value,
// the copy for the bad-rows file, the row count, and the lines the inner reader logs, which are
// held back on the reading thread and logged when the loop reaches their record.
//
// Reading starts with GotoIndex and runs at most a bounded number of records (and characters of
// values) ahead; records read ahead of a loop that stops (a Stop, the error limit) are dropped
// unseen. Before GotoIndex and after Close every call goes straight to the inner reader. The inner
// reader is used only by the reading thread while it runs, but for RecordText of a copy, the column
// names and counts and the descriptions, which do not change while records are read.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ULogger.h"
#include "reading/UDataReader.h"

class TReadAheadDataReader : public TFilterDataReader {
 public:
  // rowsAhead: how many records at most are read ahead of the one the loop is at.
  explicit TReadAheadDataReader(TDataReader* innerReader, int rowsAhead = 1024);
  ~TReadAheadDataReader() override;

  int RecordIndex() const override;
  QString PositionText() const override;
  QString DebugInfo() const override { return InnerReader()->DebugInfo(); }
  void Open() override;
  void Close() override;
  // Positions the inner reader and starts reading ahead from there.
  void GotoIndex(int recordNo) override;
  bool HasNext() const override;
  // Throws what the inner reader's Next threw.
  void Next() override;
  QString ColumnValue(int index) const override;
  QString FilteredValue(int index) const override;
  int RowCount() const override;
  void CheckRecord() const override;
  TRecordCopy CopyRecord() const override;
  TChildRows ChildRows() const override;

 private:
  // The inner reader at one record, as far as the loop may ask for it.
  struct TRow {
    int RecordIndex = 0;
    int RowCount = 0;
    bool End = false;  // HasNext was false here
    QString Position;
    QString CheckError;  // with CheckFailed
    bool CheckFailed = false;
    // The values up to the first that threw (its index, else the column count) and its message.
    std::vector<QString> Filtered, Shown;
    int FilteredFailedAt = -1, ShownFailedAt = -1;
    QString FilteredError, ShownError;
    TRecordCopy Copy;
    QString CopyError;  // with CopyFailed
    bool CopyFailed = false;
    QString NextError;  // with NextFailed: the Next that led here threw; End is set
    bool NextFailed = false;
    std::vector<THeldLogLine> Log;  // logged by the inner reader on the way to this record
    TChildRows Children;
  };

  void Start();
  void Stop();
  void Read();  // the reading thread
  void Capture(TRow& row, int columns);
  // The next record read becomes the current one; its held lines are logged.
  void TakeRow();
  bool Active() const { return FThread.joinable(); }
  // Value index of the row's values, or what reading it threw.
  static QString Value(const TRow& row, const std::vector<QString>& values, int failedAt, const QString& error,
                       int index);

  const size_t FBlockRows;
  const size_t FMaxBlocks;
  std::thread FThread;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::vector<TRow>> FBlocks;  // read, not yet taken; the reading thread appends
  std::deque<qsizetype> FBlockChars;      // the characters of each block's values
  qsizetype FQueuedChars = 0;             // their sum; under FLock
  bool FStopping = false;                 // under FLock
  std::vector<TRow> FTaken;               // the block the current record is from
  size_t FAt = 0;                         // the current record's place in FTaken
};
