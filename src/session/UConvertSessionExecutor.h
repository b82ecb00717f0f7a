#pragma once
// Runs a whole session: its items one after another through one converter, a status per item
// ("Success", "Partly", "Failed"), progress and summary lines to the outputer and the log, and at
// the end the list of successful items back to the source set (which may move those files). A
// failing item never stops the session; only failures outside the item loop make Execute false.

#include <QString>
#include <QStringList>
#include <memory>

#include "engine/UGridDataConverter.h"

class TBatchOutputer;
class TConvertFeedback;
class TConvertOutputer;
class TConvertSession;
class TOutputer;

class TSessionExecutor {
 public:
  virtual ~TSessionExecutor() = default;
  // The session (not owned) whose convert item the run converts.
  virtual void SetSession(TConvertSession* session) = 0;
  virtual bool Execute() = 0;
  // May be called between records while Execute runs.
  virtual void Stop() = 0;
  // Not owned.
  void SetOutputer(TOutputer* outputer) { FOutputer = outputer; }
  void SetBatchOutputer(TBatchOutputer* batchOutputer) { FBatchOutputer = batchOutputer; }
  // The run's feedback (not owned); none runs unattended.
  void SetFeedback(TConvertFeedback* feedback) { FFeedback = feedback; }
  TConvertFeedback* Feedback() const { return FFeedback; }

 protected:
  TOutputer* FOutputer = nullptr;
  TBatchOutputer* FBatchOutputer = nullptr;
  TConvertFeedback* FFeedback = nullptr;
};

class TConvertSessionExecutor : public TSessionExecutor {
 public:
  void SetSession(TConvertSession* session) override;
  // True when the item loop ran (whatever its items' results); false when an exception left it.
  // The feedback hears each item start and the converter's progress; when it keeps session
  // copies the session is written to "recent." + extension first, and at the end it is given
  // the errors logged during the run.
  bool Execute() override;
  // Also what happens once the feedback reports a cancel: the current item ends "Partly" and no
  // other item starts.
  void Stop() override;

  TGridDataConverter& Converter() { return FConverter; }
  int ItemCount() const { return FItemCount; }
  int TotalRecords() const { return FTotalRecords; }
  const QStringList& SucceededItems() const { return FSucceeded; }
  // Items with status "Partly" or "Failed".
  const QStringList& FailedItems() const { return FFailed; }
  // What went wrong after an item succeeded (its file could not be moved away), logged as errors
  // after the totals; a run with any did not end as it should.
  const QStringList& AfterRunFailures() const { return FAfterRunFailures; }

 protected:
  virtual void Convert();

 private:
  void DumpSession();
  // True once stopped; a cancel the feedback reports stops the run here (Stop).
  bool StopRequested();
  void Report(const QString& text);
  void ReportFailure(const std::exception& error, const QString& where);
  void ItemStatus(const QString& status);
  void FinishSharedWriter();

  bool FStopped = false;
  int FItemCount = 0;
  int FTotalRecords = 0;
  QStringList FSucceeded;
  QStringList FFailed;
  QStringList FAfterRunFailures;
  TConvertSession* FSession = nullptr;  // not owned
  TGridDataConverter FConverter;
};
