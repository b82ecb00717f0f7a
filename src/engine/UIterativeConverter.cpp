/*
 * Runs the conversion skeleton: Execute resets the counters and drives Init, StartConvert, the
 * record loop and EndConvert, calling AbortConvert and Uninit on failure. Before each record
 * NeedStop checks the feedback's cancel, Stop, the error limit and the known total. After each
 * record, DoAfterConvertOneRecord derives SucceededRows from the record index and reports progress
 * through the status events and the feedback.
 */
#include "engine/UIterativeConverter.h"

#include <chrono>

#include "model/UConvertFeedback.h"
#include "platform/UException.h"
#include "platform/ULogger.h"

namespace {

// Record errors are counted in the status; only the first of a run are worth the error log.
constexpr int LoggedRecordErrors = 5;

}  // namespace

double TConvertStatus::NowTick() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void TConvertStatus::Start() {
  SucceededRows = 0;
  FailedRows = 0;
  StopReason.clear();
  LastError.clear();
  StartTick = NowTick();
  Fire(OnStart);
}

void TConvertStatus::Finish() {
  EndTick = NowTick();
  Fire(OnFinish);
}

double TConvertStatus::Elapsed() const { return NowTick() - StartTick; }

void TConvertStatus::AdjustTotal() {
  // Only when nothing failed: TotalRows 100, SucceededRows 98 and FailedRows 0 make the total 98,
  // while with one failure the 100 stays.
  if (SucceededRows != TotalRows && FailedRows == 0) TotalRows = SucceededRows;
}

bool TIterativeConverter::Execute() {
  FStatus.SucceededRows = 0;
  FStatus.FailedRows = 0;
  FUnwrittenRows = 0;
  FLimitReported = false;
  FLoopCount = 0;
  FCurrentStep.clear();
  try {
    Init();
    try {
      StartConvert();
      ConvertRecords();
    } catch (...) {
      AbortConvert();
      throw;
    }
    EndConvert();
  } catch (...) {
    Uninit();
    throw;
  }
  Uninit();
  return true;
}

void TIterativeConverter::StartConvert() {
  FStopped = false;
  FLoggedErrors = 0;
  CalcTotalRows();
  FStatus.Start();
}

void TIterativeConverter::EndConvert() {
  // A stopped or canceled run keeps the announced total, since its shortfall comes from stopping
  // and not from the source.
  if (!FStopped) FStatus.AdjustTotal();
  FStatus.Finish();
  if (FFeedback) FFeedback->Progress(FStatus.SucceededRows + FStatus.FailedRows, FStatus.Elapsed(), true);
}

void TIterativeConverter::ConvertRecords() {
  FLoopCount = 0;
  FCurrentStep = QStringLiteral("HasNext");
  while (HasNext() && !NeedStop()) {
    FCurrentStep = QStringLiteral("ConvertOneRecord");
    ConvertOneRecord();
    FCurrentStep = QStringLiteral("DoAfterConvertOneRecord");
    DoAfterConvertOneRecord();
    FCurrentStep = QStringLiteral("Next");
    Next();
    ++FLoopCount;
  }
}

bool TIterativeConverter::NeedStop() {
  if (FFeedback && FFeedback->IsCanceled()) FStopped = true;
  if (FStopped) return true;
  if (ErrorLimitExceeded()) return true;
  // Past the known total: with TotalRows 10 the loop stops once GetRecordIndex reaches 11, and an
  // unknown total (-1) never stops it here.
  return !IsTotalRowsUnknown() && GetRecordIndex() > FStatus.TotalRows;
}

bool TIterativeConverter::ErrorLimitExceeded() {
  // A limit of 0 or less means no limit; with FMaxErrors 3 the run stops at the fourth failed row,
  // as reaching the limit is still allowed.
  if (FMaxErrors <= 0 || FStatus.FailedRows <= FMaxErrors) return false;
  if (FLimitReported) return true;
  FLimitReported = true;
  FStatus.StopReason = QStringLiteral("Maxinum error count (%1) exceeded. ").arg(FMaxErrors);
  TLog::GetLogger().Info(FStatus.StopReason);
  TConvertStatus::Fire(FStatus.OnStop);
  return true;
}

void TIterativeConverter::DoAfterConvertOneRecord() {
  // Records read minus failed minus held unwritten, floored at 0: index 50 with 3 failed and 0
  // unwritten gives 47.
  FStatus.SucceededRows = std::max(0, GetRecordIndex() - FStatus.FailedRows - FUnwrittenRows);
  TConvertStatus::Fire(FStatus.OnProgress);
  if (!FFeedback) return;
  FFeedback->Progress(FStatus.SucceededRows + FStatus.FailedRows, FStatus.Elapsed(), false);
  // Lets pending window events run, so a Stop click or a cancel is seen by the next NeedStop.
  FFeedback->ProcessEvents();
}

void TIterativeConverter::RecordError(const QString& text, const std::exception& error) {
  const QString message = ExceptionMessage(error);
  FStatus.LastError = text + QStringLiteral("\r\n") + message;
  TConvertStatus::Fire(FStatus.OnError);
  if (FLoggedErrors < LoggedRecordErrors) {
    TLog::GetLogger().Error(message);
    ++FLoggedErrors;
  }
}

void TIterativeConverter::HandleError(const std::exception& error) {
  const QString message = ExceptionMessage(error);
  // Where a record-by-record run would stand: records a batch writer held past the error limit
  // were read but never written.
  FStatus.LastError = QStringLiteral("On record index %1, ").arg(GetRecordIndex() - FUnwrittenRows) + message;
  TConvertStatus::Fire(FStatus.OnError);
  TLog::GetLogger().Error(message);
}
