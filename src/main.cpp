// Entry point: any parameter at all makes a command-line run, which never opens a display;
// without parameters the window application starts. A command-line run ends with 0 when every
// item succeeded, 1 when some item failed or was converted only partly, 2 when nothing could run;
// a window run ends with 0. This is where the two runs are wired: the window's runner and feedback
// are handed to the application object; a command-line run brings its own feedback.

#include <QCoreApplication>
#include <memory>

#include "app/UQuillmarrow.h"
#include "platform/UAppSettings.h"
#include "platform/ULogger.h"
#include "ui/UWindowClasses.h"
#include "ui/UWindowFeedback.h"
#include "ui/UWindowRun.h"

int main(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));

  std::unique_ptr<QCoreApplication> application;
  std::unique_ptr<TWindowFeedback> windowFeedback;
  if (argc > 1) {
    application = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    application = CreateWindowApplication(argc, argv);
    windowFeedback = std::make_unique<TWindowFeedback>();
  }

  RegisterProgramClasses();
  if (windowFeedback) RegisterWindowClasses();
  TDebugHelper::Initialize();
  TAppSettings::Load();
  TApp::SetProcessArguments(arguments);
  if (TQuillmarrow* app = TQuillmarrow::Instance(windowFeedback.get())) {
    if (windowFeedback) app->SetWindowRunner(RunMainWindow);
    app->Run();
  }

  TDebugHelper::Finalize();
  TLog::Finalize();
  return TApp::ProcessExitCode();
}
