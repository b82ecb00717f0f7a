/*
 * Runs the inner reader on a worker thread that snapshots each record into a TRow and hands rows
 * over in blocks through a mutex-guarded deque, so the conversion loop's calls answer from the
 * current block instead of the inner reader. Start launches the worker and waits for the first
 * block. Stop sets FStopping, wakes both sides and joins. Active, a joinable thread, decides
 * whether a call uses the snapshot or goes straight to the inner reader. Errors the inner reader
 * threw are stored in the row and rethrown as Exception when the loop makes the same call.
 */
#include "reading/UReadAheadDataReader.h"

#include <algorithm>

#include "platform/UException.h"

namespace {

// Records handed over at once: the lock is taken once per block, not per record.
constexpr int BlockRows = 64;
// Records of megabytes each must not be read ahead a thousand at a time: a block is handed over
// once its values hold this many characters, and no block is read while those waiting hold more
// than QueuedChars (one block always may, however large its one record).
constexpr qsizetype BlockChars = qsizetype(1) << 20;
constexpr qsizetype QueuedChars = qsizetype(8) << 20;

}  // namespace

// Example: rowsAhead 1024 gives blocks of 64 rows and at most 16 queued blocks, and rowsAhead 10
// gives blocks of 10 with one queued. A rowsAhead of 0 or less is clamped to blocks of 1, and at
// least one block may always queue.
TReadAheadDataReader::TReadAheadDataReader(TDataReader* innerReader, int rowsAhead)
    : TFilterDataReader(innerReader),
      FBlockRows(size_t(std::clamp(rowsAhead, 1, BlockRows))),
      FMaxBlocks(size_t(std::max(1, rowsAhead / std::clamp(rowsAhead, 1, BlockRows)))) {}

TReadAheadDataReader::~TReadAheadDataReader() { Stop(); }

// Stopping first keeps the worker off the inner reader while it reopens; reading ahead resumes
// only with the next GotoIndex.
void TReadAheadDataReader::Open() {
  Stop();
  TFilterDataReader::Open();
}

void TReadAheadDataReader::Close() {
  Stop();
  TFilterDataReader::Close();
}

void TReadAheadDataReader::GotoIndex(int recordNo) {
  Stop();
  InnerReader()->GotoIndex(recordNo);
  Start();
}

void TReadAheadDataReader::Start() {
  FStopping = false;
  FBlocks.clear();
  FBlockChars.clear();
  FQueuedChars = 0;
  FTaken.clear();
  FAt = 0;
  FThread = std::thread([this] { Read(); });
  // Start ends by taking the first block, blocking until the worker hands it over, so FTaken[FAt]
  // is valid before any call reads it.
  TakeRow();
}

void TReadAheadDataReader::Stop() {
  if (!Active()) return;
  {
    const std::lock_guard<std::mutex> guard(FLock);
    // The flag is set under the lock so that a worker waiting in hand sees it when woken; the
    // clears after join run with no other thread left.
    FStopping = true;
  }
  FChanged.notify_all();
  FThread.join();
  FBlocks.clear();
  FBlockChars.clear();
  FQueuedChars = 0;
  FTaken.clear();
  FAt = 0;
}

void TReadAheadDataReader::Read() {
  TLogHoldBack held;
  TDataReader* inner = InnerReader();
  const int columns = inner->ColumnCount();
  std::vector<TRow> block;
  qsizetype blockChars = 0;
  block.reserve(FBlockRows);
  const auto hand = [&]() {
    std::unique_lock<std::mutex> guard(FLock);
    FChanged.wait(guard, [&] {
      return FStopping || FBlocks.empty() || (FBlocks.size() < FMaxBlocks && FQueuedChars + blockChars <= QueuedChars);
    });
    if (FStopping) return false;
    FBlocks.push_back(std::move(block));
    FBlockChars.push_back(blockChars);
    FQueuedChars += blockChars;
    guard.unlock();
    FChanged.notify_all();
    block = {};
    blockChars = 0;
    block.reserve(FBlockRows);
    return true;
  };
  // A failure moving on ends the records there, as the loop would have ended with it.
  const auto fail = [&](const std::exception& error) {
    TRow& failed = block.emplace_back();
    // The lines logged since the previous row are attached here, so they replay when the loop
    // reaches the failure.
    failed.Log = held.Take();
    failed.End = true;
    failed.NextFailed = true;
    failed.NextError = ExceptionMessage(error);
    try {
      failed.RecordIndex = inner->RecordIndex();
      failed.RowCount = inner->RowCount();
    } catch (const std::exception&) {
      // Both stay 0: the loop ends with the error.
    }
  };
  for (;;) {
    try {
      TRow& row = block.emplace_back();
      row.Log = held.Take();
      // Each row records the inner reader's state before its Next, so the row the loop sees at
      // record n holds what the inner reader showed at n.
      row.RecordIndex = inner->RecordIndex();
      row.RowCount = inner->RowCount();
      row.End = !inner->HasNext();
      if (!row.End) {
        Capture(row, columns);
        // Only Filtered and child values count toward the block and queue limits; Shown values
        // mostly share Filtered's text.
        for (const QString& value : row.Filtered) blockChars += value.size();
        for (const QList<QStringList>& rows : row.Children.Tables)
          for (const QStringList& values : rows)
            for (const QString& value : values) blockChars += value.size();
        inner->Next();
      }
    } catch (const std::exception& error) {
      fail(error);
    }
    const bool end = block.back().End;
    // An end row is handed over at once, even in a partial block, so the loop is not left waiting
    // for records that will never come.
    if ((end || block.size() >= FBlockRows || blockChars >= BlockChars) && !hand()) return;
    if (end) return;
    {
      const std::lock_guard<std::mutex> guard(FLock);
      if (FStopping) return;
    }
  }
}

void TReadAheadDataReader::Capture(TRow& row, int columns) {
  TDataReader* inner = InnerReader();
  row.Position = inner->PositionText();
  try {
    inner->CheckRecord();
  } catch (const std::exception& error) {
    row.CheckFailed = true;
    row.CheckError = ExceptionMessage(error);
  }
  row.Filtered.reserve(size_t(columns));
  try {
    for (int i = 0; i < columns; ++i) row.Filtered.push_back(inner->FilteredValue(i));
  } catch (const std::exception& error) {
    // Example: with 5 columns and column 2 throwing, Filtered keeps columns 0 and 1 and
    // FilteredFailedAt is 2. Asking for column 2 then rethrows this message, while column 3 gets
    // the not-read error.
    row.FilteredFailedAt = int(row.Filtered.size());
    row.FilteredError = ExceptionMessage(error);
  }
  row.Shown.reserve(size_t(columns));
  try {
    for (int i = 0; i < columns; ++i) {
      QString value = inner->ColumnValue(i);
      // Mostly the same text: shared rather than kept twice.
      if (size_t(i) < row.Filtered.size() && value == row.Filtered[size_t(i)]) value = row.Filtered[size_t(i)];
      row.Shown.push_back(std::move(value));
    }
  } catch (const std::exception& error) {
    row.ShownFailedAt = int(row.Shown.size());
    row.ShownError = ExceptionMessage(error);
  }
  if (!row.CheckFailed) row.Children = inner->ChildRows();
  try {
    // The copy is taken now because after Next the inner reader no longer holds this record.
    row.Copy = inner->CopyRecord();
  } catch (const std::exception& error) {
    row.CopyFailed = true;
    row.CopyError = ExceptionMessage(error);
  }
}

void TReadAheadDataReader::TakeRow() {
  // Within the taken block only FAt moves; the lock is needed only to fetch the next block.
  if (FAt + 1 < FTaken.size()) {
    ++FAt;
  } else {
    std::unique_lock<std::mutex> guard(FLock);
    // There is no FStopping test here: the worker hands an End row last, and Next never calls
    // TakeRow past it.
    FChanged.wait(guard, [&] { return !FBlocks.empty(); });
    FTaken = std::move(FBlocks.front());
    FBlocks.pop_front();
    FQueuedChars -= FBlockChars.front();
    FBlockChars.pop_front();
    guard.unlock();
    FChanged.notify_all();
    FAt = 0;
  }
  // Held lines are logged on the loop's thread when their record becomes current, keeping the log
  // in step with the loop.
  TLogHoldBack::Replay(FTaken[FAt].Log);
}

bool TReadAheadDataReader::HasNext() const {
  if (!Active()) return TFilterDataReader::HasNext();
  return !FTaken[FAt].End;
}

void TReadAheadDataReader::Next() {
  if (!Active()) {
    TFilterDataReader::Next();
    return;
  }
  // Past the end the inner reader's Next would do nothing more.
  if (FTaken[FAt].End) return;
  TakeRow();
  const TRow& row = FTaken[FAt];
  // The failed row is taken first, so RecordIndex and HasNext (End is set) already describe where
  // reading stopped.
  if (row.NextFailed) throw Exception(row.NextError);
}

int TReadAheadDataReader::RecordIndex() const {
  return Active() ? FTaken[FAt].RecordIndex : TFilterDataReader::RecordIndex();
}

int TReadAheadDataReader::RowCount() const {
  return Active() ? FTaken[FAt].RowCount : TFilterDataReader::RowCount();
}

QString TReadAheadDataReader::PositionText() const {
  if (!Active()) return TFilterDataReader::PositionText();
  const TRow& row = FTaken[FAt];
  // At the end the reading thread is done with the inner reader, which says where it stands.
  return row.End ? TFilterDataReader::PositionText() : row.Position;
}

void TReadAheadDataReader::CheckRecord() const {
  if (!Active()) {
    TFilterDataReader::CheckRecord();
    return;
  }
  const TRow& row = FTaken[FAt];
  if (row.CheckFailed) throw Exception(row.CheckError);
}

QString TReadAheadDataReader::FilteredValue(int index) const {
  if (!Active()) return TFilterDataReader::FilteredValue(index);
  const TRow& row = FTaken[FAt];
  return Value(row, row.Filtered, row.FilteredFailedAt, row.FilteredError, index);
}

QString TReadAheadDataReader::ColumnValue(int index) const {
  if (!Active()) return TFilterDataReader::ColumnValue(index);
  const TRow& row = FTaken[FAt];
  return Value(row, row.Shown, row.ShownFailedAt, row.ShownError, index);
}

QString TReadAheadDataReader::Value(const TRow& row, const std::vector<QString>& values, int failedAt,
                                    const QString& error, int index) {
  if (index >= 0 && size_t(index) < values.size()) return values[size_t(index)];
  if (index == failedAt) throw Exception(error);
  // A column past the count, or after one that threw: the loop asks for neither.
  throw Exception(QStringLiteral("The value of column %1 of%2 was not read").arg(index).arg(row.Position));
}

TChildRows TReadAheadDataReader::ChildRows() const {
  if (!Active()) return TFilterDataReader::ChildRows();
  return FTaken[FAt].Children;
}

TRecordCopy TReadAheadDataReader::CopyRecord() const {
  if (!Active()) return TFilterDataReader::CopyRecord();
  const TRow& row = FTaken[FAt];
  if (row.CopyFailed) throw Exception(row.CopyError);
  return row.Copy;
}
