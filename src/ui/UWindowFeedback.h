#pragma once
// The feedback of the window run: the user is there. Questions are message boxes, errors the error
// report dialog, and between records the window handles its pending events (at most every 20 ms) (drawing, the Stop
// command, which cancels the run). A run keeps a copy of its session; a source with a URL keeps
// the local copy the user already has. Progress is drawn by the run's progress outputer, not here.

#include <QElapsedTimer>
#include <functional>

#include "model/UConvertFeedback.h"

class TWindowFeedback : public TConvertFeedback {
 public:
  void ItemStarted(const QString&) override {}
  void Progress(int, double, bool) override {}
  // The error report (SetErrorReporter); without one, an error message box over the active window.
  void ReportError(const QString& title, const QString& message) override;

  // Shows an error report; the window run installs the error report dialog (InstallErrorReport).
  using TErrorReporter = std::function<void(const QString& title, const QString& message)>;
  // Replaces the reporter of every window feedback (none: the message box again); returns the one
  // it replaced.
  static TErrorReporter SetErrorReporter(TErrorReporter reporter);
  // The application object's window error log, when it holds anything (TApp::ReportOccurredErrors).
  void ReportRunErrors(const QString& title) override;
  bool Ask(const QString& question, bool defaultAnswer) override;
  bool IsCanceled() const override { return FCanceled; }
  // The window's pending events, at most once per ProcessIntervalMs: handling them after every
  // record costs a large run more than its inserts, and a person sees no difference in 20 ms.
  // A Stop pressed meanwhile still ends the run before its next record.
  void ProcessEvents() override;
  static constexpr int ProcessIntervalMs = 20;
  // For the benchmark that compares with handling them after every record (0).
  void SetProcessInterval(int milliseconds) { FProcessInterval = milliseconds; }
  bool KeepsSessionCopy() const override { return true; }
  bool FetchesSourceAgain() const override { return false; }

  // The Stop command of a run; a new run clears it.
  void SetCanceled(bool canceled) { FCanceled = canceled; }

 private:
  bool FCanceled = false;
  int FProcessInterval = ProcessIntervalMs;
  QElapsedTimer FSinceEvents;
};
