#include "session/UConvertSessionExecutor.h"

#include <QFile>

#include "engine/UConvertItem.h"
#include "engine/UConvertOutputer.h"
#include "model/UConvertFeedback.h"
#include "model/UConvertTypeOptions.h"
#include "model/USourceOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UStringUtils.h"
#include "platform/UUserFolders.h"
#include "session/UConvertSession.h"

void TConvertSessionExecutor::SetSession(TConvertSession* session) {
  FSession = session;
  FConverter.SetConvertItem(&session->ConvertItem());
}

void TConvertSessionExecutor::Report(const QString& text) {
  if (FOutputer) FOutputer->Output(text);
  TLog::GetLogger().Debug(text);
}

void TConvertSessionExecutor::DumpSession() {
  const QString path = GetUserDataFolder(QStringLiteral("Quillmarrow")) + QStringLiteral("recent.") + FSession->FileExtension;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    TLog::GetLogger().Debug(QStringLiteral("Cannot create template session file \"%1\": %2").arg(path, file.errorString()));
    return;
  }
  file.close();
  try {
    FSession->WriteToFile(path);
    QFile written(path);
    if (written.open(QIODevice::ReadOnly)) TLog::GetLogger().Debug(QString::fromUtf8(written.readAll()));
  } catch (const std::exception& error) {
    TLog::GetLogger().Debug(QStringLiteral("Cannot dump session file: ") + ExceptionMessage(error));
  }
}

bool TConvertSessionExecutor::Execute() {
  FConverter.SetFeedback(FFeedback);
  if (FFeedback && FFeedback->KeepsSessionCopy()) DumpSession();
  bool result = true;
  try {
    FItemCount = FSession->ItemCount();
    if (FBatchOutputer) {
      FBatchOutputer->ResetBatch();
      FBatchOutputer->SetItemCount(FItemCount);
    }
    if (auto* convertOutputer = dynamic_cast<TConvertOutputer*>(FOutputer)) {
      convertOutputer->SetStatus(&FConverter.Status());
      convertOutputer->Attach();
    }
    Convert();
  } catch (const std::exception& error) {
    const QString message = ExceptionMessage(error);
    if (FOutputer) FOutputer->Output(message);
    TLog::GetLogger().Error(QStringLiteral("In TConvertSessionExecutor.Execute, ") + message);
    result = false;
  }
  if (FFeedback) FFeedback->ReportRunErrors(QStringLiteral("Convert Has Exception."));
  return result;
}

void TConvertSessionExecutor::Convert() {
  FTotalRecords = 0;
  FFailed.clear();
  FSucceeded.clear();
  FAfterRunFailures.clear();
  Report(QStringLiteral("Start Convert"));
  TConvertItem& item = FSession->ConvertItem();
  item.StartSessionRun();
  int reached = 0;
  for (int i = 0; i < FItemCount && !StopRequested(); ++i) {
    ++reached;
    QString name;
    try {
      FSession->ConfigOne(i);
      name = FSession->SourceSet().SourceOptions().GetLocation();
    } catch (const std::exception& error) {
      ReportFailure(error, QStringLiteral("ConvertSession.ConfigOne(%1)").arg(i));
      // The item's file is already chosen when reading it fails: the list names it, so the user
      // can find the file (the position alone says little in a folder of thousands).
      name = FSession->SourceSet().SourceOptions().GetLocation();
      FFailed.append(name.isEmpty() ? QStringLiteral("Item on index: %1").arg(i) : name);
      continue;
    }
    if (FFeedback) FFeedback->ItemStarted(name);
    if (FSession->NeedConvert()) {
      try {
        FConverter.Execute();
      } catch (const std::exception& error) {
        const QString reason = FConverter.CurrentStep().isEmpty() ? ExceptionMessage(error) : FConverter.CurrentStep();
        TLog::GetLogger().Debug(QStringLiteral("MaybeExceptReason: %1 , DataIndex: %2. ").arg(reason).arg(FConverter.LoopCount()));
        ReportFailure(error, QStringLiteral("GridDataConverter.Execute"));
        FFailed.append(name);
        // What the item wrote before it failed was committed and stays: the total counts it.
        FTotalRecords += FConverter.Status().SucceededRows;
        continue;
      }
    }
    try {
      FSession->AfterConvertOne(i);
    } catch (const std::exception& error) {
      TLog::GetLogger().Debug(QStringLiteral("ConvertSession.AfterConvertOne(%1): ").arg(i) + ExceptionMessage(error));
    }
    FTotalRecords += FConverter.Status().SucceededRows;
    const bool partly = FConverter.Stopped() || FConverter.Status().FailedRows > 0;
    (partly ? FFailed : FSucceeded).append(name);
    ItemStatus(partly ? QStringLiteral("Partly") : QStringLiteral("Success"));
    // The item's records are committed by now: its file goes at once, not after the run, or a
    // run killed in between leaves files whose records are in the table for the next run to
    // import a second time.
    if (!partly) FAfterRunFailures += FSession->SourceSet().AfterRun({name});
  }
  FinishSharedWriter();
  FStopped = false;

  const QString kind = TConvertTypeOptions::SetItemsWord(FSession->SourceSet().SourceOptions().SetType);
  Report(QStringLiteral("Total Convert Records: %1").arg(FTotalRecords));
  Report(QStringLiteral("End Convert"));
  if (FItemCount > 1) {
    const int failed = static_cast<int>(FFailed.size());
    Report(QStringLiteral("Total %1 %2").arg(FItemCount).arg(kind));
    Report(QStringLiteral("Converted %1 %2").arg(reached).arg(kind));
    Report(QStringLiteral("Succeeded %1 %2").arg(reached - failed).arg(kind));
    Report(QStringLiteral("Failed (partly) %1 %2").arg(failed).arg(kind));
    if (failed > 0) {
      Report(QStringLiteral("Failed (partly) %1:").arg(kind));
      for (const QString& name : std::as_const(FFailed)) Report(EscapeControlChars(name));
    }
  }
  if (FBatchOutputer) FBatchOutputer->ShowTotalRecords(FTotalRecords);
  // At error level in the run's log (the command line's) and in the error log of a window run.
  for (const QString& failure : std::as_const(FAfterRunFailures)) {
    TLog::GetLogger(QStringLiteral("cmdline")).Error(failure);
    TLog::GetLogger().Error(failure);
  }
}

// The shared writer of a run over several items is ended once, after the loop, whatever happened
// to the last item. Each item committed its records when it ended, and a file that succeeded has
// been moved; when ending the writer fails, the run still counts no item as a success.
void TConvertSessionExecutor::FinishSharedWriter() {
  try {
    FSession->ConvertItem().FinishSharedWriter();
  } catch (const std::exception& error) {
    ReportFailure(error, QStringLiteral("DataWriter.AfterWork"));
    FFailed.append(FSucceeded);
    FSucceeded.clear();
  }
}

void TConvertSessionExecutor::ReportFailure(const std::exception& error, const QString& where) {
  const QString message = ExceptionMessage(error);
  if (FOutputer) {
    FOutputer->Output(QStringLiteral("Convert Failed"));
    FOutputer->Output(QStringLiteral("ConvertSessionExecutor.Convert ") + where + QStringLiteral(" Exception"));
    FOutputer->Output(message);
    if (message.trimmed() == u"I/O error 32")
      FOutputer->Output(QStringLiteral("Please close data file if it is opened in other application."));
  }
  ItemStatus(QStringLiteral("Failed"));
  TLog::GetLogger().Error(QStringLiteral("In ") + where + QStringLiteral(", ") + message);
}

void TConvertSessionExecutor::ItemStatus(const QString& status) {
  if (!FBatchOutputer) return;
  FBatchOutputer->SetItem(FSession->CurrentItemDisplayName());
  FBatchOutputer->SetStatus(status);
  if (status != u"Failed") FBatchOutputer->SetRecords(FConverter.Status().SucceededRows);
  FBatchOutputer->SetDestination(FSession->CurrentDestName().trimmed());
}

bool TConvertSessionExecutor::StopRequested() {
  if (!FStopped && FFeedback && FFeedback->IsCanceled()) Stop();
  return FStopped;
}

void TConvertSessionExecutor::Stop() {
  FStopped = true;
  FConverter.Stop();
  if (FOutputer) FOutputer->Output(QStringLiteral("Stopped"));
}
