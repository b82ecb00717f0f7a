#pragma once
// The application object: one per process, created by the entry point through
// TQuillmarrow::Instance and released at the end of Run. It chooses the run mode (any parameter
// at all means a command-line run, which never needs a display), keeps the window-mode logs and
// handles errors that escape the window application.

#include <QString>
#include <QStringList>
#include <memory>

class TConvertFeedback;
class TFileLogAppender;
class TMemoryLogAppender;

class TApp {
 public:
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;
  virtual ~TApp();

  // The single object; throws Exception "TApp not create." when there is none.
  static TApp& Instance();
  static bool Exists();
  // True when an application object exists and runs a window. For the application layer's own
  // decisions; the engine asks the feedback it is handed instead.
  static bool IsWindowMode();

  // The program's command line (program path first), handed over by the entry point before the
  // application object is created.
  static void SetProcessArguments(const QStringList& arguments);
  // What the process ends with; a command-line run sets it (0 all items succeeded, 1 some item
  // failed or was partly converted, 2 nothing could run); a window run leaves it 0.
  static int ProcessExitCode();
  static void SetProcessExitCode(int code);
  // Through the feedback (the error report dialog of a window run); without one, as the command
  // line says it: an error in the "Global" log and a line on standard error.
  static void ReportError(TConvertFeedback* feedback, const QString& title, const QString& message);
  // Through the application's feedback; the title of the one-argument form is "Error Report".
  void ReportError(const QString& title, const QString& message) { ReportError(FFeedback, title, message); }
  void ReportError(const QString& message);

  // The feedback of the process (borrowed; it must outlive the object): the window's in a window
  // run, none on the command line, whose runs each bring their own.
  virtual void SetFeedback(TConvertFeedback* feedback) { FFeedback = feedback; }
  TConvertFeedback* Feedback() const { return FFeedback; }

  virtual bool IsCommandLineRun() const { return !FParameters.isEmpty(); }
  virtual void Run();
  // Returns true when the command line was processed; TApp processes nothing.
  virtual bool RunCommandLine() { return false; }
  virtual void RunWindow() = 0;
  // Operating system, "System Language: ...", "System Decimal Separator: ...", joined by CR LF.
  virtual QString GetSystemInfo() const;

  // Logs the message as an error to "Global", shows it in a window run, then clears the error
  // memory log.
  void HandleException(const QString& message);

  // The executable's file name without folder and without its first ".exe" (letter case kept).
  const QString& AppName() const { return FAppName; }
  // The window run's error file: "exception.log" in the user data folder named by AppName (by the
  // product, "Quillmarrow", when there is no application object). Throws "Cannot create ..." when
  // that folder cannot be made.
  static QString ExceptionFileName();
  bool IsWindowRun() const { return FIsWindowRun; }
  // The command-line parameters, without the program path.
  const QStringList& Parameters() const { return FParameters; }
  // True when the window run's error memory log holds anything.
  bool ErrorsOccurred() const;
  // When errors occurred: shows them in the error report with the title, then clears the log.
  void ReportOccurredErrors(const QString& title);

 protected:
  TApp();
  // Makes this the single object; false (and nothing recorded) when one exists already.
  bool RegisterInstance();
  // Releases the single object.
  static void FreeInstance();
  // Called by FreeInstance before the object is deleted, while virtual calls still reach the
  // most derived class.
  virtual void BeforeDestruction() {}

 private:
  void StartWindowLogs();
  void StopWindowLogs();

  QString FAppName;
  QStringList FParameters;
  bool FIsWindowRun = false;
  TConvertFeedback* FFeedback = nullptr;  // not owned
  std::unique_ptr<TFileLogAppender> FFileLogAppender;   // "exception.log" of a window run
  std::unique_ptr<TMemoryLogAppender> FErrorMemoryLog;  // errors of a window run, for the error report
};
