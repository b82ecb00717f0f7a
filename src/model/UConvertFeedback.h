#pragma once
// What a run tells the person who started it, and what it asks them, in one object handed in by
// whoever starts the run: the command line hands a terminal feedback (cmdline/), the window one
// of its own (ui/). The engine never asks which of the two it runs in; it asks the feedback.
//
// Who receives one: the session executor (and through it the conversion loop) for the progress,
// the stop request, pending window events and the run's errors; the source options for whether a
// downloaded source is fetched again. Every receiver borrows it and accepts none (a null pointer),
// which answers as an unattended run does: no progress shown, never stopped, every question given
// its default, the session not copied, a URL source always fetched again.
//
// Everything here runs on the main thread.

#include <QString>

class TConvertFeedback {
 public:
  virtual ~TConvertFeedback() = default;

  // An item of a run starts; location is its source (file or URL).
  virtual void ItemStarted(const QString& location) = 0;
  // After every record of an item, and once more with finished set when the item's run ends.
  // records: written and refused so far; elapsedMs: since the item's run started.
  virtual void Progress(int records, double elapsedMs, bool finished) = 0;
  // A message for the user that a run or the application cannot go on without telling them.
  virtual void ReportError(const QString& title, const QString& message) = 0;
  // The errors logged while a run went on, shown under title when the user sees the run's errors
  // only this way (the window); a terminal has them in the run's log already.
  virtual void ReportRunErrors(const QString& title) = 0;
  // A yes-or-no question; an unattended run takes defaultAnswer.
  virtual bool Ask(const QString& question, bool defaultAnswer) = 0;

  // The user asked the run to stop; the loop ends before the next record, no further item starts.
  virtual bool IsCanceled() const = 0;
  // Lets the window handle what is pending (drawing, a Stop command) between records.
  virtual void ProcessEvents() = 0;

  // Keep a copy of each run session as the template "recent." + extension in the user's folder.
  virtual bool KeepsSessionCopy() const = 0;
  // A source with a URL whose local copy exists is fetched again when its session loads; the
  // window keeps the copy the user already has.
  virtual bool FetchesSourceAgain() const = 0;
};
