#include "engine/UGridDataConverter.h"

#include <algorithm>

#include "engine/UBadFileCreator.h"
#include "engine/UConvertItem.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UStringUtils.h"
#include "reading/UDataReader.h"
#include "writing/UDataWriter.h"

namespace {

// Write failures are logged with their position for the first 20 of a run, then once more to
// say the rest is not, so that a run with thousands of bad records does not flood the log.
constexpr int LoggedWriteFailures = 20;

void Debug(const QString& text) { TLog::GetLogger().Debug(text); }

// The value as the user would read it: blanks and control characters off both ends.
QString TrimmedValue(const QString& value) {
  qsizetype begin = 0;
  qsizetype end = value.size();
  while (begin < end && value.at(begin).unicode() <= u' ') ++begin;
  while (end > begin && value.at(end - 1).unicode() <= u' ') --end;
  return value.mid(begin, end - begin);
}

// A value as a message shows it: of a value of megabytes its start, then "..." (the length
// follows where the message gives it, and the bad-rows file has the value whole); shown whole it
// made a log line of megabytes, held in memory several times over while it was made.
constexpr qsizetype ShownValueLength = 1000;

QString ShownValue(const QString& value) {
  if (value.size() <= ShownValueLength) return EscapeControlChars(value);
  return EscapeControlChars(value.left(ShownValueLength)) + QStringLiteral("...");
}

}  // namespace

void TGridDataConverter::Init() {
  Q_ASSERT(FConvertItem);
  Debug(QStringLiteral("TGridDataConverter.Init ConvertItem.Prepare"));
  FConvertItem->Prepare();
  Debug(QStringLiteral("TGridDataConverter.Init DataReader"));
  FReader = FConvertItem->DataReader();
  Debug(QStringLiteral("TGridDataConverter.Init DataWriter"));
  FWriter = FConvertItem->DataWriter();
  Debug(QStringLiteral("TGridDataConverter.Init BadFileCreator"));
  FBadFileCreator = FConvertItem->BadFileCreator();
  FMaxErrors = FConvertItem->ErrorsToAllow();
  Status().SourceText = FReader->Description();
  Status().DestText = FWriter->Description();
  Debug(QStringLiteral("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1"));
  Debug(QStringLiteral("TGridDataConverter.Init DataReader.Open"));
  FReader->Open();
  Debug(QStringLiteral("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen"));
  FConvertItem->DoAfterDataReaderOpen();
  Debug(QStringLiteral("TGridDataConverter.Init BadFileCreator.StartCreate"));
  FBadFileCreator->StartCreate();
  FColumnCount = FReader->ColumnCount();
  FRecordValues = QStringList(FColumnCount);
  const QList<TChildTable> children = FReader->ChildTables();
  FHasChildTables = !children.isEmpty();
  if (FHasChildTables && !FWriter->WritesChildTables())
    throw Exception(QStringLiteral("The records have child tables (%1), which this destination cannot write: %2")
                        .arg(children.first().Name, FWriter->Description()));
  FWriter->SetChildTables(children);
}

void TGridDataConverter::StartConvert() {
  TIterativeConverter::StartConvert();
  FUnkept.clear();
  FWriterBegun = false;
  try {
    if (FConvertItem->NeedsWriterBegin()) {
      Debug(QStringLiteral("TGridDataConverter.StartConvert DataWriter.BeforeWork"));
      FWriter->BeforeWork();
      FConvertItem->SetWriterBegun();
    }
    FWriterBegun = true;
    Debug(QStringLiteral("TGridDataConverter.StartConvert DataReader.GotoIndex"));
    if (!FReader->IsRowCountUnknown() && FReader->RowCount() > 0) FReader->GotoIndex(1);
    Debug(QStringLiteral("TGridDataConverter.StartConvert Done"));
  } catch (const std::exception& error) {
    HandleError(error);
    throw Exception(ExceptionMessage(error));
  }
}

void TGridDataConverter::FinishWriting() {
  if (!FWriterBegun) return;
  FWriterBegun = false;
  FWriter->SetFailuresToStop(FailuresToStop());
  if (FConvertItem->EndsWriterAfterRun()) {
    Debug(QStringLiteral("TGridDataConverter.EndConvert DataWriter.AfterWork"));
    FWriter->AfterWork();
  } else {
    Debug(QStringLiteral("TGridDataConverter.EndConvert DataWriter.CommitWork"));
    FWriter->CommitWork();
  }
}

void TGridDataConverter::EndConvert() {
  try {
    FinishWriting();
    Debug(QStringLiteral("TGridDataConverter.EndConvert Done"));
  } catch (const std::exception& error) {
    HandleError(error);
    ReportUnkeptAsLost(ExceptionMessage(error));
    ReportMissedBadRows();
    return;
  }
  ReportLostRecords();
  if (FBadFileCreator->HasBadRows())
    HandleError(Exception(QStringLiteral("Please see the Bad File: ") + FBadFileCreator->FileName() + u'.'));
  ReportMissedBadRows();
  TIterativeConverter::EndConvert();
}

void TGridDataConverter::AbortConvert() {
  try {
    FinishWriting();
  } catch (const std::exception& error) {
    HandleError(error);
    ReportUnkeptAsLost(ExceptionMessage(error));
    ReportMissedBadRows();
    return;
  }
  ReportLostRecords();
  ReportMissedBadRows();
}

void TGridDataConverter::ReportMissedBadRows() {
  const int missed = FBadFileCreator->MissedRows();
  if (missed > 0)
    HandleError(Exception(QStringLiteral("%1 failed records could not be written to the Bad File: %2")
                              .arg(missed)
                              .arg(FBadFileCreator->MissReason())));
}

void TGridDataConverter::DropKeptRecords() {
  const int kept = FWriter->KeptRecordCount();
  while (!FUnkept.empty() && FUnkept.front().Number < kept) FUnkept.pop_front();
}

void TGridDataConverter::ReportLostRecords() {
  const QList<TLostRecord> lost = FWriter->TakeLostRecords();
  bool unwritten = false;
  for (const TLostRecord& record : lost) {
    // Only a record counted as written can be lost; a batch writer's verdict on the current record
    // comes before the loop counts it.
    Q_ASSERT(Status().SucceededRows > 0 || FWriter->SendsInBatches());
    --Status().SucceededRows;
    const auto found = std::find_if(FUnkept.begin(), FUnkept.end(),
                                    [&](const TWrittenRecord& written) { return written.Number == record.Number; });
    const QString position = found != FUnkept.end() ? found->Position : QStringLiteral(" writer record %1").arg(record.Number + 1);
    if (record.Kind == TLostKind::Unwritten) {
      ++FUnwrittenRows;
      unwritten = true;
      if (found != FUnkept.end()) FUnkept.erase(found);
      continue;
    }
    if (record.Kind == TLostKind::Refused) {
      // Reported as its own Write would have been.
      if (!record.LogLine.isEmpty()) TLog::GetLogger().Error(record.LogLine);
      LogWriteFailure(position, record.Reason);
      ++Status().FailedRows;
      RecordError(WriteErrorText(position, found != FUnkept.end() ? found->Values : QStringList()), Exception(record.Reason));
    } else {
      ++Status().FailedRows;
      RecordError(QStringLiteral("Write Data Error, at: ") + position +
                      QStringLiteral("\r\nThe record was written, but the destination did not keep it."),
                  Exception(record.Reason));
    }
    if (found == FUnkept.end()) continue;
    FBadFileCreator->WriteRecord(found->Copy);
    FUnkept.erase(found);
  }
  DropKeptRecords();
  if (unwritten) ErrorLimitExceeded();
}

bool TGridDataConverter::SettleHeldRecords() {
  if (FWriter->HeldRecordCount() == 0) return true;
  FWriter->SetFailuresToStop(FailuresToStop());
  FWriter->SendHeldRecords();
  ReportLostRecords();
  if (!ErrorLimitExceeded()) return true;
  ++FUnwrittenRows;
  return false;
}

int TGridDataConverter::FailuresToStop() const {
  if (FMaxErrors <= 0) return 0;
  return std::max(1, FMaxErrors + 1 - Status().FailedRows);
}

void TGridDataConverter::ReportUnkeptAsLost(const QString& reason) {
  // Whether the destination kept them cannot be known: they count as failed and are filed, so
  // that nothing is counted as loaded that may not be in the table.
  for (const TWrittenRecord& record : FUnkept) {
    // Only a record counted as written can be lost.
    Q_ASSERT(Status().SucceededRows > 0);
    ++Status().FailedRows;
    --Status().SucceededRows;
    RecordError(QStringLiteral("Write Data Error, at: ") + record.Position +
                    QStringLiteral("\r\nThe record was written, but the destination may not have kept it."),
                Exception(reason));
    FBadFileCreator->WriteRecord(record.Copy);
  }
  FUnkept.clear();
}

void TGridDataConverter::Uninit() {
  if (FBadFileCreator) FBadFileCreator->Finish();
  if (FReader) FReader->Close();
}

bool TGridDataConverter::HasNext() { return FReader->HasNext(); }

void TGridDataConverter::Next() { FReader->Next(); }

bool TGridDataConverter::IsTotalRowsUnknown() const { return FReader->IsRowCountUnknown(); }

void TGridDataConverter::CalcTotalRows() {
  Status().TotalRows = FReader->RowCount();
  Debug(QStringLiteral("CalcTotalRows: %1").arg(Status().TotalRows));
}

int TGridDataConverter::GetRecordIndex() const { return FReader ? FReader->RecordIndex() : 0; }

void TGridDataConverter::ConvertOneRecord() {
  try {
    FReader->CheckRecord();
  } catch (const std::exception& error) {
    Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataReader.CheckRecord"));
    if (SettleHeldRecords()) ReadDataError(error);
    return;
  }
  FWriter->StartRecord();
  for (int i = 0; i < FColumnCount; ++i) {
    QString value;
    try {
      value = FReader->FilteredValue(i);
    } catch (const std::exception& error) {
      Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(%1)").arg(i));
      if (SettleHeldRecords()) ReadDataError(error);
      return;
    }
    FRecordValues[i] = value;
    try {
      FWriter->SetValue(i, value);
    } catch (const std::exception& error) {
      Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(%1)").arg(i));
      if (SettleHeldRecords()) SetValueError(i, value, error);
      return;
    }
  }
  FWriter->SetFailuresToStop(FailuresToStop());
  try {
    if (FHasChildTables) FWriter->SetChildRows(FReader->ChildRows());
    FWriter->Write();
  } catch (const std::exception& error) {
    LogWriteFailure(FReader->PositionText(), ExceptionMessage(error));
    WriteDataError(error);
    ReportLostRecords();
    return;
  }
  const int written = FWriter->WrittenRecordCount();
  // A batch writer may have refused the record with the batch its Write sent: its verdict comes
  // with the lost records below, whatever the writer keeps by now.
  const bool batches = FWriter->SendsInBatches();
  if (FWriter->KeptRecordCount() < written || batches)
    FUnkept.push_back({written - 1, FReader->PositionText(), FReader->CopyRecord(), batches ? ShownValues() : QStringList()});
  ReportLostRecords();
}

QStringList TGridDataConverter::ShownValues() const {
  // What the writer received is what the report shows, but for a value the reader filtered into
  // "null" (a member the record lacks).
  QStringList values = FRecordValues;
  for (int i = 0; i < FColumnCount; ++i) {
    if (values.at(i) != QStringLiteral("null")) continue;
    try {
      values[i] = FReader->ColumnValue(i);
    } catch (const std::exception&) {
      values[i].clear();
    }
  }
  return values;
}

void TGridDataConverter::LogWriteFailure(const QString& position, const QString& message) {
  const int failed = Status().FailedRows;
  if (failed < LoggedWriteFailures)
    Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.Write ") + position + QStringLiteral(": ") + message);
  else if (failed == LoggedWriteFailures)
    Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20"));
}

void TGridDataConverter::ReadDataError(const std::exception& error) {
  ++Status().FailedRows;
  RecordError(QStringLiteral("Read Data Error, at: ") + FReader->PositionText(), error);
  // A record whose source text is at hand goes to the bad-rows file as it stood, also when it
  // could not be read into columns.
  if (FReader->HasRecordText()) FBadFileCreator->WriteBadRow();
}

void TGridDataConverter::SetValueError(int index, const QString& value, const std::exception& error) {
  ++Status().FailedRows;
  QString name;
  try {
    name = FReader->ColumnName(index);
  } catch (const std::exception&) {
  }
  // Concatenated, not formatted: a value holding "%1" must come out as it is.
  RecordError(QStringLiteral("Set Value Error, at ") + FReader->PositionText() + QStringLiteral(", Col: ") +
                  QString::number(index) + QStringLiteral(" [") + EscapeControlChars(name) +
                  QStringLiteral("], Value: ") + ShownValue(value),
              error);
  FBadFileCreator->WriteBadRow();
}

void TGridDataConverter::WriteDataError(const std::exception& error) {
  ++Status().FailedRows;
  QStringList values;
  for (int i = 0; i < FColumnCount; ++i) {
    try {
      values.append(FReader->ColumnValue(i));
    } catch (const std::exception&) {
      // The report must not fail on a column the reader cannot show; the value stays empty.
      values.append(QString());
    }
  }
  RecordError(WriteErrorText(FReader->PositionText(), values), error);
  FBadFileCreator->WriteBadRow();
}

QString TGridDataConverter::WriteErrorText(const QString& position, const QStringList& values) {
  QString text = QStringLiteral("Write Data Error, at: ") + position + QStringLiteral("\r\n");
  for (qsizetype i = 0; i < values.size(); ++i) {
    const QString value = TrimmedValue(values.at(i));
    text += QStringLiteral("Col: ") + QString::number(i) + QStringLiteral("  Value: ") + ShownValue(value) +
            QStringLiteral("  Length: ") + QString::number(value.size()) + QStringLiteral("\r\n");
  }
  return text;
}
