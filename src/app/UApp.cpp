/*
 * Keeps the single application object, the process arguments and the exit code in file-level
 * state: the entry point sets the arguments before construction, RegisterInstance records the
 * object, Run picks the command line or the window by the parameters, and FreeInstance calls
 * BeforeDestruction before deleting. A window run adds an error memory log and an exception file
 * log to the global logger; StopWindowLogs takes them off again at the end of Run and in the
 * destructor.
 */
#include "app/UApp.h"

#include <QFileInfo>
#include <QSysInfo>

#include "cmdline/UTerminalFeedback.h"
#include "model/UConvertFeedback.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URegionalSettings.h"
#include "platform/UUserFolders.h"

namespace {

TApp* SingleInstance = nullptr;
QStringList ProcessArguments;
int ExitCode = 0;

QString AppNameOf(const QString& programPath) {
  QString name = QFileInfo(programPath).fileName();
  // Case-sensitive and found anywhere in the name: "tool.exe" gives "tool", "a.exe.bak" gives
  // "a.bak", "TOOL.EXE" stays as it is.
  const qsizetype at = name.indexOf(QStringLiteral(".exe"));
  if (at >= 0) name.remove(at, 4);
  return name;
}

}  // namespace

// SetProcessArguments must come first; with an empty list value(0) is an empty string, so AppName
// is empty and ExceptionFileName falls back to the product folder.
TApp::TApp()
    : FAppName(AppNameOf(ProcessArguments.value(0))),
      FParameters(ProcessArguments.mid(1)) {}

TApp::~TApp() {
  // Takes the appenders off the logger before the members destroy them; only clears the single
  // pointer when it is this object.
  StopWindowLogs();
  if (SingleInstance == this) SingleInstance = nullptr;
}

TApp& TApp::Instance() {
  if (!SingleInstance) throw Exception(QStringLiteral("TApp not create."));
  return *SingleInstance;
}

bool TApp::Exists() { return SingleInstance != nullptr; }

bool TApp::IsWindowMode() { return SingleInstance && SingleInstance->FIsWindowRun; }

void TApp::SetProcessArguments(const QStringList& arguments) { ProcessArguments = arguments; }

int TApp::ProcessExitCode() { return ExitCode; }

void TApp::SetProcessExitCode(int code) { ExitCode = code; }

void TApp::ReportError(TConvertFeedback* feedback, const QString& title, const QString& message) {
  if (feedback) {
    feedback->ReportError(title, message);
    return;
  }
  TTerminalFeedback(false).ReportError(title, message);
}

void TApp::ReportError(const QString& message) { ReportError(QStringLiteral("Error Report"), message); }

bool TApp::RegisterInstance() {
  if (SingleInstance) return false;
  SingleInstance = this;
  return true;
}

void TApp::FreeInstance() {
  TApp* app = SingleInstance;
  if (!app) return;
  // Called while the object is still whole, so overrides of the most derived class run; the
  // destructor then finds SingleInstance already equal to this and clears it.
  app->BeforeDestruction();
  delete app;
  SingleInstance = nullptr;
}

void TApp::Run() {
  TLog::GetLogger().Debug(QStringLiteral("Start ") + FAppName);
  // Command-line errors only reach the debug log; FIsWindowRun stays false and no window logs are
  // started.
  if (IsCommandLineRun()) {
    try {
      RunCommandLine();
    } catch (const std::exception& error) {
      TLog::GetLogger().Debug(ExceptionMessage(error));
    }
    return;
  }
  FIsWindowRun = true;
  try {
    StartWindowLogs();
  } catch (const std::exception& error) {
    // A failed log start, such as an exception folder that cannot be made, is reported, but the
    // window still runs.
    HandleException(ExceptionMessage(error));
  }
  RunWindow();
  StopWindowLogs();
}

void TApp::StartWindowLogs() {
  FErrorMemoryLog = std::make_unique<TMemoryLogAppender>();
  FErrorMemoryLog->Level = llError;
  FErrorMemoryLog->MaxLength = 1024;
  TLog::GetLogger().AddAppender(FErrorMemoryLog.get());
  FFileLogAppender = std::make_unique<TFileLogAppender>(ExceptionFileName());
  FFileLogAppender->Level = llError;
  TLog::GetLogger().AddAppender(FFileLogAppender.get());
}

void TApp::StopWindowLogs() {
  // Removing before reset keeps the logger from holding a freed appender; a second call finds both
  // pointers empty and does nothing.
  if (FFileLogAppender) TLog::GetLogger().RemoveAppender(FFileLogAppender.get());
  if (FErrorMemoryLog) TLog::GetLogger().RemoveAppender(FErrorMemoryLog.get());
  FFileLogAppender.reset();
  FErrorMemoryLog.reset();
}

QString TApp::ExceptionFileName() {
  const QString folder =
      SingleInstance && !SingleInstance->FAppName.isEmpty() ? SingleInstance->FAppName : QStringLiteral("Quillmarrow");
  return GetUserDataFolder(folder) + QStringLiteral("exception.log");
}

bool TApp::ErrorsOccurred() const { return FErrorMemoryLog && !FErrorMemoryLog->GetText().isEmpty(); }

void TApp::ReportOccurredErrors(const QString& title) {
  if (!ErrorsOccurred()) return;
  ReportError(title, FErrorMemoryLog->GetText());
  // Cleared after showing so the same errors are not reported twice.
  FErrorMemoryLog->Clear();
}

QString TApp::GetSystemInfo() const {
  const TRegionalSettings& regional = TRegionalSettings::Current();
  return QStringLiteral("%1 (%2 %3)").arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion()) +
         QStringLiteral("\r\nSystem Language: ") + regional.LanguageName +
         QStringLiteral("\r\nSystem Decimal Separator: ") + regional.DecimalSeparator;
}

void TApp::HandleException(const QString& message) {
  try {
    TLog::GetLogger().Error(message);
  } catch (const std::exception&) {
    // The error file itself failed; the dialog below still tells the user.
  }
  if (FIsWindowRun) ReportError(message);
  // The memory log already holds this error; clearing it keeps ErrorsOccurred from reporting it
  // again.
  if (FErrorMemoryLog) FErrorMemoryLog->Clear();
}
