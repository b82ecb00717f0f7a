#include "ui/UWindowRun.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/UApp.h"
#include "app/UDBConvertApp.h"
#include "platform/UException.h"
#include "ui/UMainForm.h"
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
    window->close();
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
  TDBObjectFactory* Factory() const override { return FApp.DestDBObjectFactory(); }
  void SetKind(const QString& kind) override { FApp.SetDestDBType(kind); }

 private:
  TDBConvertApp& FApp;
};

}  // namespace

std::unique_ptr<QCoreApplication> CreateWindowApplication(int& argc, char** argv) {
  return std::make_unique<TGuardedApplication>(argc, argv);
}

void RunMainWindow() {
  QApplication::setApplicationName(QStringLiteral("Quillmarrow"));
  std::unique_ptr<TAppDestDatabase> database;
  if (auto* app = TApp::Exists() ? dynamic_cast<TDBConvertApp*>(&TApp::Instance()) : nullptr)
    database = std::make_unique<TAppDestDatabase>(*app);
  TMainForm mainForm(database.get());
  CloseOnSignals(&mainForm);
  mainForm.show();
  QApplication::exec();
}
