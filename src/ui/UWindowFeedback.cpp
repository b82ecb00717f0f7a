/*
 * Reports errors, asks yes-or-no questions and handles pending events for a run shown in windows.
 * The error reporter is one process-wide slot shared by every TWindowFeedback.
 */
#include "ui/UWindowFeedback.h"

#include <QApplication>

#include "app/UApp.h"
#include "ui/UMessageBoxes.h"

namespace {

TWindowFeedback::TErrorReporter& ErrorReporter() {
  // A function-local static, created empty on first use.
  static TWindowFeedback::TErrorReporter reporter;
  return reporter;
}

}  // namespace

void TWindowFeedback::ReportError(const QString& title, const QString& message) {
  if (ErrorReporter()) {
    ErrorReporter()(title, message);
    return;
  }
  // Without a reporter, the title and message share one box, separated by a blank line, over
  // whichever window is active.
  TMessageBoxes::ShowError(QApplication::activeWindow(), title + QStringLiteral("\n\n") + message);
}

TWindowFeedback::TErrorReporter TWindowFeedback::SetErrorReporter(TErrorReporter reporter) {
  TErrorReporter previous = std::move(ErrorReporter());
  ErrorReporter() = std::move(reporter);
  return previous;
}

void TWindowFeedback::ReportRunErrors(const QString& title) {
  if (TApp::Exists()) TApp::Instance().ReportOccurredErrors(title);
}

bool TWindowFeedback::Ask(const QString& question, bool defaultAnswer) {
  return TMessageBoxes::AskYesNo(QApplication::activeWindow(), question, defaultAnswer);
}

void TWindowFeedback::ProcessEvents() {
  // The first call always handles events, because the timer has not started yet. With a 20 ms
  // interval, a call 5 ms after the last returns at once, while one at 21 ms handles events and
  // restarts the timer. An interval of 0 handles them on every call.
  if (FSinceEvents.isValid() && FSinceEvents.elapsed() < FProcessInterval) return;
  QCoreApplication::processEvents();
  FSinceEvents.start();
}
