#include "ui/UWindowRun.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/UApp.h"
#include "app/UDBConvertApp.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "connection/USSHConnection.h"
#include "platform/UException.h"
#include "session/UConvertSessionObjectFactory.h"
#include "ui/UConvertWizard.h"
#include "ui/UErrorReportDlg.h"
#include "ui/UMainForm.h"
#include "ui/UMessageBoxes.h"
#include "ui/UWindowFeedback.h"

namespace {

// Errors that escape an event handler reach the application object's handler instead of ending
// the process.
class TGuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      HandleError(ExceptionMessage(error));
    } catch (...) {
      HandleError(QStringLiteral("Unknown error"));
    }
    return false;
  }

 private:
  static void HandleError(const QString& message) {
    if (TApp::Exists())
      TApp::Instance().HandleException(message);
    else
      TWindowFeedback().ReportError(QStringLiteral("Error Report"), message);
  }
};

int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(SignalPipe[1], &byte, 1);
}

// The handler may only write to the socket; the window is closed from the event loop.
void CloseOnSignals(QWidget* window) {
  if (SignalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char byte;
    [[maybe_unused]] const auto read = ::read(SignalPipe[0], &byte, 1);
    // A modal dialog (the logon at start, a wizard) runs a loop of its own, which would keep the
    // window's close waiting behind it: the dialogs go first, then the window, then every loop.
    while (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
      if (QApplication::activeModalWidget() == modal) break;
    }
    window->close();
    QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// The application's destination database, for the main window.
class TAppDestDatabase : public TDestDatabase {
 public:
  explicit TAppDestDatabase(TDBConvertApp& app) : FApp(app) {}
  TDBObjectFactory* Factory() const override {
    TDBObjectFactory* factory = FApp.DestDBObjectFactory();
    // A server key not known yet is taken only after the user's yes (never silently).
    if (factory && factory->GetLogon() && factory->GetLogon()->SSHConnection())
      factory->GetLogon()->SSHConnection()->SetHostKeyQuestion(
          [](const QString& question) { return TMessageBoxes::AskYesNo(QApplication::activeWindow(), question, false); });
    return factory;
  }
  void SetKind(const QString& kind) override { FApp.SetDestDBType(kind); }
  QString SourceInfo() const override { return FApp.GetSourceDBInfo(); }
  QString DestInfo() const override { return FApp.GetDestDBInfo(); }

 private:
  TDBConvertApp& FApp;
};

}  // namespace

std::unique_ptr<QCoreApplication> CreateWindowApplication(int& argc, char** argv) {
  auto application = std::make_unique<TGuardedApplication>(argc, argv);
  InstallErrorReport();
  return application;
}

void RunMainWindow() {
  QApplication::setApplicationName(QStringLiteral("Quillmarrow"));
  std::unique_ptr<TAppDestDatabase> database;
  if (auto* app = TApp::Exists() ? dynamic_cast<TDBConvertApp*>(&TApp::Instance()) : nullptr)
    database = std::make_unique<TAppDestDatabase>(*app);
  TMainForm mainForm(database.get());
  // The wizards the main window's imports and open actions start.
  std::unique_ptr<TWindowWizards> wizards;
  if (auto* app = TApp::Exists() ? dynamic_cast<TConvertApp*>(&TApp::Instance()) : nullptr)
    if (auto* factory = dynamic_cast<TConvertSessionObjectFactory*>(app->SessionObjectFactory())) {
      wizards = std::make_unique<TWindowWizards>(*factory, mainForm.BatchFileCreator());
      wizards->Dialogs().SetScheduleHandler([&mainForm](const QString& batchFile) { mainForm.ScheduleBatchFile(batchFile); });
      mainForm.SetWizardStarter(&wizards->Starter());
    }
  CloseOnSignals(&mainForm);
  mainForm.show();
  QApplication::exec();
}
