#include "engine/UGridDataConverter.h"

#include "app/ULogger.h"
#include "engine/UBadFileCreator.h"
#include "engine/UConvertItem.h"
#include "engine/UDataReader.h"
#include "platform/UException.h"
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

}  // namespace

void TGridDataConverter::Init() {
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
}

void TGridDataConverter::StartConvert() {
  TIterativeConverter::StartConvert();
  try {
    if (FConvertItem->NeedsWriterBegin()) {
      Debug(QStringLiteral("TGridDataConverter.StartConvert DataWriter.BeforeWork"));
      FWriter->BeforeWork();
      FConvertItem->SetWriterBegun();
    }
    Debug(QStringLiteral("TGridDataConverter.StartConvert DataReader.GotoIndex"));
    if (!FReader->IsRowCountUnknown() && FReader->RowCount() > 0) FReader->GotoIndex(1);
    Debug(QStringLiteral("TGridDataConverter.StartConvert Done"));
  } catch (const std::exception& error) {
    HandleError(error);
    throw Exception(ExceptionMessage(error));
  }
}

void TGridDataConverter::EndConvert() {
  try {
    if (FConvertItem->EndsWriterAfterRun()) {
      Debug(QStringLiteral("TGridDataConverter.EndConvert DataWriter.AfterWork"));
      FWriter->AfterWork();
    }
    Debug(QStringLiteral("TGridDataConverter.EndConvert Done"));
  } catch (const std::exception& error) {
    HandleError(error);
    return;
  }
  if (FBadFileCreator->HasBadRows())
    HandleError(Exception(QStringLiteral("Please see the Bad File: ") + FBadFileCreator->FileName() + u'.'));
  TIterativeConverter::EndConvert();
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
  FWriter->StartRecord();
  for (int i = 0; i < FColumnCount; ++i) {
    QString value;
    try {
      value = FReader->FilteredValue(i);
    } catch (const std::exception& error) {
      Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(%1)").arg(i));
      ReadDataError(error);
      return;
    }
    try {
      FWriter->SetValue(i, value);
    } catch (const std::exception& error) {
      Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(%1)").arg(i));
      SetValueError(i, value, error);
      return;
    }
  }
  try {
    FWriter->Write();
  } catch (const std::exception& error) {
    const int failed = Status().FailedRows;
    if (failed < LoggedWriteFailures)
      Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.Write ") + FReader->PositionText() +
            QStringLiteral(": ") + ExceptionMessage(error));
    else if (failed == LoggedWriteFailures)
      Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20"));
    WriteDataError(error);
  }
}

void TGridDataConverter::ReadDataError(const std::exception& error) {
  ++Status().FailedRows;
  RecordError(QStringLiteral("Read Data Error, at: ") + FReader->PositionText(), error);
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
                  QString::number(index) + QStringLiteral(" [") + name + QStringLiteral("], Value: ") + value,
              error);
  FBadFileCreator->WriteBadRow();
}

void TGridDataConverter::WriteDataError(const std::exception& error) {
  ++Status().FailedRows;
  QString text = QStringLiteral("Write Data Error, at: ") + FReader->PositionText() + QStringLiteral("\r\n");
  for (int i = 0; i < FColumnCount; ++i) {
    QString value;
    try {
      value = TrimmedValue(FReader->ColumnValue(i));
    } catch (const std::exception&) {
      // The report must not fail on a column the reader cannot show; the value stays empty.
    }
    text += QStringLiteral("Col: ") + QString::number(i) + QStringLiteral("  Value: ") + value +
            QStringLiteral("  Length: ") + QString::number(value.size()) + QStringLiteral("\r\n");
  }
  RecordError(text, error);
  FBadFileCreator->WriteBadRow();
}
