#include "engine/UConvertItem.h"

#include "model/UConvertMiscOptions.h"
#include "model/UConvertRowsSelectOptions.h"
#include "model/UDestOptions.h"
#include "model/USourceOptions.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "reading/UDataReader.h"
#include "reading/UFileReader.h"
#include "reading/UReadAheadDataReader.h"
#include "writing/UDataWriter.h"

namespace {

void Debug(const QString& text) { TLog::GetLogger().Debug(text); }

}  // namespace

TConvertItem::TConvertItem() : FBadFileCreator(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

void TConvertItem::SetOptions(TSourceOptions* source, TDestOptions* dest, TConvertRowsSelectOptions* rowsSelect,
                              TConvertMiscOptions* misc) {
  FSourceOptions = source;
  FDestOptions = dest;
  FRowsSelect = rowsSelect;
  FMisc = misc;
}

void TConvertItem::Prepare() {
  Debug(QStringLiteral("SourceOptions.PrepareConvert"));
  TLog::GetLogger(QStringLiteral("cmdline")).Info(QStringLiteral("SourceOptions.PrepareConvert"));
  // Without a selection of source columns, destination field i takes source column i: the
  // destination's names are then the names the session expects of the source.
  FSourceOptions->NamedColumns = FDestOptions ? FDestOptions->FieldNames : QStringList();
  FSourceOptions->PrepareConvert();
  Debug(QStringLiteral("SourceOptions.DataReader"));
  // The reader over the last run's readers goes first: it may still be reading them.
  FReadAhead.reset();
  FRowWindow.reset();
  FDataReader = FSourceOptions->DataReader();
  // A run over several items prepares the destination once: with the first item that gets here,
  // which is not always the first item (that one may have failed before).
  if (!IsMultiItem() || !FSharedWriter) {
    FDestOptions->EnsureDestination(*FSourceOptions);
    Debug(QStringLiteral("DestOptions.PrepareConvert"));
    FDestOptions->Prepare();
    FDestOptions->SelectWriter();
    Debug(QStringLiteral("DestOptions.DataWriter"));
    FDataWriter = FDestOptions->DataWriter();
    if (IsMultiItem()) FSharedWriter = FDataWriter;
  } else {
    FDataWriter = FSharedWriter;
  }
  Debug(QStringLiteral("ConfigDataReaderWithConvertRowsSelectOptions"));
  ApplyRowWindow();
  // Files are read on a thread of their own while records are converted and written.
  if (dynamic_cast<TFileReader*>(FSourceOptions->Reader())) {
    FReadAhead = std::make_unique<TReadAheadDataReader>(FDataReader);
    FDataReader = FReadAhead.get();
  }
  if (FDataWriter->NeedInitBySourceTableStruct()) {
    Debug(QStringLiteral("FDataWriter.InitBySourceTableStruct"));
    FDataWriter->InitBySourceTableStruct(*FSourceOptions->TableStruct());
  }
  // "auto detect" date formats are settled from this item's sample rows in every run: left
  // unresolved, a day-first column would reach the database unconverted and be read month-first.
  if (FDataWriter->NeedReadSourceSample()) {
    Debug(QStringLiteral("FDataWriter.ReadSourceSample"));
    FDataWriter->ReadSourceSample(FSourceOptions->SelectedSampleRows());
  }
  Debug(FSourceOptions->GetDescription());
  Debug(FDestOptions->GetDescription());
  Debug(FDataReader->DebugInfo());
  Debug(FDataWriter->DebugInfo());
}

void TConvertItem::ApplyRowWindow() {
  if (!FRowsSelect || !FRowsSelect->SelectsRowWindow()) return;
  const int total = FDataReader->RowCount();
  const int skip = FRowsSelect->SkipRows;
  if (total > 0 && total <= skip)
    throw Exception(QStringLiteral("Error: Skip rows (%1) >= Total rows (%2)").arg(skip).arg(total));
  FRowWindow = std::make_unique<TPartRowDataReader>(FDataReader, skip + 1, FRowsSelect->LoadRows);
  FDataReader = FRowWindow.get();
}

void TConvertItem::DoAfterDataReaderOpen() {
  FBadFileCreator->Init(FDataReader);
  const int read = FDataReader->ColumnCount();
  const int write = FDataWriter->WriteColumnCount();
  if (write < read)
    throw Exception(QStringLiteral("ReadColumnCount: %1 > WriteColumnCount: %2, SourceOptions.SelectedColumnCount: %3, "
                                   "SourceOptions.OriginColumnCount: %4. ")
                        .arg(read)
                        .arg(write)
                        .arg(FSourceOptions->SelectedColumnCount())
                        .arg(FSourceOptions->OriginColumnCount()));
}

int TConvertItem::ErrorsToAllow() const { return FMisc ? FMisc->ErrorsToAllow : 50; }

bool TConvertItem::NeedConvert() const { return !FDestOptions || FDestOptions->NeedConvert(); }

void TConvertItem::SetWriterBegun() { FSharedWriterBegun = true; }

void TConvertItem::StartSessionRun() {
  FSharedWriterBegun = false;
  FSharedWriter = nullptr;
}

void TConvertItem::FinishSharedWriter() {
  if (!FSharedWriterBegun || !FSharedWriter) return;
  FSharedWriterBegun = false;
  TDataWriter* writer = FSharedWriter;
  FSharedWriter = nullptr;
  Debug(QStringLiteral("TGridDataConverter.EndConvert DataWriter.AfterWork"));
  writer->AfterWork();
}
