#pragma once
// The feedback of a command-line run. Nobody sits at a command line to answer: questions take
// their default, nothing cancels a run, there are no window events, no session copy is kept, and
// a source with a URL is always fetched again. Errors for the user go to the "Global" log and to
// standard error; the errors of a run are in its log already.

#include <QElapsedTimer>
#include <QString>

#include "model/UConvertFeedback.h"

class TTerminalFeedback : public TConvertFeedback {
 public:
  // drawsProgress: standard error is a terminal that the run's log does not write to. Then one
  // line there, redrawn at most ten times a second, shows the records done, the records per
  // second and the current file, and a newline ends it with each item.
  explicit TTerminalFeedback(bool drawsProgress) : FDrawsProgress(drawsProgress) {}

  void ItemStarted(const QString& location) override;
  void Progress(int records, double elapsedMs, bool finished) override;
  void ReportError(const QString& title, const QString& message) override;
  void ReportRunErrors(const QString&) override {}
  bool Ask(const QString&, bool defaultAnswer) override { return defaultAnswer; }
  bool IsCanceled() const override { return false; }
  void ProcessEvents() override {}
  bool KeepsSessionCopy() const override { return false; }
  bool FetchesSourceAgain() const override { return true; }

 private:
  bool FDrawsProgress;
  QString FItem;         // the current file's name, control characters escaped
  QElapsedTimer FTimer;  // since the line was last drawn
};
