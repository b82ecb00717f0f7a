/*
 * Connects the summary step's controls to the run options. The view subscribes to the controls'
 * callbacks when built and checks each chosen log file. The controller copies the error limit and
 * the log file between controls and options. Both copies do nothing while either the controls or
 * the options are missing.
 */
#include "model/UConvertMiscController.h"

#include <cmath>

#include "model/UConvertMiscOptions.h"
#include "platform/UException.h"
#include "platform/ULogger.h"

TConvertMiscView::TConvertMiscView(TConvertMiscControls* controls) : FControls(controls) {
  FControls->OnUserChange = [this] { Changed(); };
  FControls->OnLogFileChosen = [this](const QString& fileName) { LogFileChanged(fileName); };
  try {
    FControls->SetLogFile(TConvertMiscOptions::DefaultLogFileName());
  } catch (const std::exception& error) {
    // Without a user data folder the user still picks a log file in the dialog.
    TLog::GetLogger().Error(QStringLiteral("TConvertMiscView, ") + ExceptionMessage(error));
  }
}

void TConvertMiscView::LogFileChanged(const QString& fileName) {
  FControls->SetLogFile(fileName);
  if (!fileName.isEmpty()) {
    const QString message = TConvertMiscOptions::CheckLogFileWritable(fileName);
    if (!message.isEmpty()) {
      FControls->ShowMessage(message);
      // Emptying the field keeps an unwritable name from reaching ViewToModel.
      FControls->SetLogFile(QString());
    }
  }
  // Changed is reported in both outcomes, so the step also sees an emptied field.
  Changed();
}

TConvertMiscOptions* TConvertMiscController::Options() const { return dynamic_cast<TConvertMiscOptions*>(Model()); }

TConvertMiscControls* TConvertMiscController::Controls() const {
  auto* view = static_cast<TConvertMiscView*>(View());
  return view ? view->Controls() : nullptr;
}

void TConvertMiscController::CreateView() {
  // Without a controls package of this kind no view is made, and Controls() then returns null.
  if (auto* controls = dynamic_cast<TConvertMiscControls*>(UIPackage()))
    SetView(std::make_unique<TConvertMiscView>(controls));
}

void TConvertMiscController::ViewToModel() {
  TConvertMiscControls* controls = Controls();
  if (!controls || !Options()) return;
  Options()->ErrorsToAllow = controls->ErrorsToAllow();
  Options()->LogFile = controls->LogFile();
}

void TConvertMiscController::ModelToView() {
  TConvertMiscControls* controls = Controls();
  if (!controls || !Options()) return;
  TViewUpdate update(View());
  controls->SetErrorsToAllow(Options()->ErrorsToAllow);
  // A new session keeps the day's log file the view proposed.
  if (!Options()->LogFile.isEmpty()) controls->SetLogFile(Options()->LogFile);
}
