// Entry point: any parameter at all makes a command-line run, which never opens a display;
// without parameters the window application starts. The exit code is 0 in every case: runs
// report through their logs and dialogs.

#include <QCoreApplication>
#include <memory>

#include "app/UAppSettings.h"
#include "app/ULogger.h"
#include "app/UQuillmarrow.h"
#include "ui/UWindowRun.h"

int main(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));

  std::unique_ptr<QCoreApplication> application;
  if (argc > 1)
    application = std::make_unique<QCoreApplication>(argc, argv);
  else
    application = CreateWindowApplication(argc, argv);

  RegisterProgramClasses();
  TDebugHelper::Initialize();
  TAppSettings::Load();
  TApp::SetProcessArguments(arguments);
  if (TQuillmarrow* app = TQuillmarrow::Instance()) app->Run();

  TDebugHelper::Finalize();
  TLog::Finalize();
  return 0;
}
