/*
 * Runs a conversion from the wizard's convert step. SetSession has the factory make an executor
 * and wires it to the session and to this controller's progress outputer. CreateView binds that
 * outputer, and for a run over several items a batch outputer, to the step's controls. Convert
 * checks the destination, readies the outputer, calls PrepareRun and then hands over to the
 * executor. A running flag held by a guard makes a second Convert return false while one is
 * running, and lets Stop reach the executor only during a run.
 */
#include "session/UConvertSessionExecuteController.h"

#include <QFileInfo>

#include "destination/UDestConnectionCheck.h"
#include "engine/UConvertOutputer.h"
#include "model/UConvertMiscOptions.h"
#include "model/UConvertTypeOptions.h"
#include "model/UDestSetOptions.h"
#include "model/UFolderChoiceOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionExecutor.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

// Columns of the convert step's item grid.
constexpr int ItemColumn = 0;
constexpr int StatusColumn = 1;
constexpr int RecordsColumn = 2;
constexpr int DestinationColumn = 3;

// Clears the running flag however the run ends.
class TRunningGuard {
 public:
  // The flag is set on construction and cleared on destruction, so any way out of Convert leaves
  // it false. That includes the early false returns and an exception thrown by the executor.
  explicit TRunningGuard(bool& running) : FRunning(running) { FRunning = true; }
  ~TRunningGuard() { FRunning = false; }

 private:
  bool& FRunning;
};

}  // namespace

TConvertSessionExecuteController::TConvertSessionExecuteController(TSessionObjectFactory& factory)
    : FFactory(factory), FOutputer(std::make_unique<TProgressConvertOutputer>()) {}

TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

void TConvertSessionExecuteController::SetSession(TConvertSession* session) {
  FSession = session;
  // Each call replaces the executor with a fresh one from the factory, passing the session's file
  // name, or an empty name when there is no session.
  FExecutor = FFactory.CreateExecutor(session ? session->FileName : QString());
  FExecutor->SetSession(session);
  FExecutor->SetOutputer(FOutputer.get());
}

void TConvertSessionExecuteController::CreateView() {
  // The outputer gets its views only when the UI package implements the convert controls;
  // otherwise FControls stays null and the outputer is left without views.
  FControls = dynamic_cast<TConvertExecuteControls*>(UIPackage());
  if (FControls) FOutputer->SetControls(FControls->ProgressView(), FControls->MessageList());
}

bool TConvertSessionExecuteController::CheckConnections() {
  return CheckDestConnection(FSession->DestSet().DestOptions());
}

bool TConvertSessionExecuteController::Convert() {
  Q_ASSERT(FSession && FExecutor);
  if (FRunning) return false;
  // Taken before the connection check, so the flag is already up if the check fails, and the guard
  // clears it on that return too.
  TRunningGuard running(FRunning);
  if (!CheckConnections()) return false;
  try {
    FOutputer->SetLogFile(FSession->Misc().LogFile);
    FOutputer->Clear();
    FOutputer->Output(QStringLiteral("Converting..."));
    PrepareRun();
  } catch (const std::exception& error) {
    // A log file that cannot be written must not pass unseen: the run does not start.
    FOutputer->SetLogFile(QString());
    FOutputer->Output(ExceptionMessage(error));
    TLog::GetLogger().Error(QStringLiteral("TConvertSessionExecuteController.Convert, ") + ExceptionMessage(error));
    return false;
  }
  // The executor's own result is returned. By its contract that is false only when an exception
  // left its item loop, not when single items failed.
  return FExecutor->Execute();
}

void TConvertSessionExecuteController::Stop() {
  if (FExecutor && FRunning) FExecutor->Stop();
}

TNItemConvertSessionExecuteController::~TNItemConvertSessionExecuteController() = default;

void TNItemConvertSessionExecuteController::CreateView() {
  TConvertSessionExecuteController::CreateView();
  TConvertExecuteControls* controls = Controls();
  if (!controls) return;
  // A grid takes precedence over a second progress view. With neither, no batch outputer exists
  // and PrepareRun returns at once.
  if (TBatchGridView* grid = controls->ItemGrid()) {
    FBatchOutputer = std::make_unique<TGridBatchOutputer>(grid, ItemColumn, StatusColumn, RecordsColumn, DestinationColumn);
  } else if (TProgressView* progress = controls->ItemProgressView()) {
    auto outputer = std::make_unique<TProgressBatchOutputer>();
    // With no session set yet, the bar's item word comes from an empty source type.
    const QString sourceType = Session() ? Session()->ConvertTypeOptions().SourceType : QString();
    outputer->SetControls(progress, TConvertTypeOptions::SetItemsWord(sourceType));
    FBatchOutputer = std::move(outputer);
  }
}

void TNItemConvertSessionExecuteController::PrepareRun() {
  if (!FBatchOutputer) return;
  // The batch outputer is attached for every session. Only an N-item source set also fills the
  // grid's rows, and a 1-item set leaves them as they were.
  Executor()->SetBatchOutputer(FBatchOutputer.get());
  auto* set = dynamic_cast<TNItemSourceSetOptions*>(&Session()->SourceSet());
  if (!set || !Controls()) return;
  QStringList names;
  // Rows carry file names without folders, in the order RelativeNames gives. Two files with the
  // same name in different subfolders show the same text.
  for (const QString& name : set->Choice().RelativeNames())
    names.append(QFileInfo(set->Choice().GetFullName(name)).fileName());
  Controls()->SetItems(names);
}
