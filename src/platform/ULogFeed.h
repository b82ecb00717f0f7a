#pragma once
// The "Global" log as it grows, for a window that shows it live ("Show Log"). While a feed lives
// it is attached to "Global" at debug level; it starts with the entries of the debug memory log,
// keeps what is logged afterwards (each entry time-stamped as the debug memory log stamps it) and
// hands new entries over in batches, so the window draws them a few times a second however fast
// a run logs. A filter picks the entries that contain a text, letter case ignored. Main thread
// only, as logging is.

#include <QString>
#include <QStringList>

#include "platform/ULogger.h"

class TLogFeed : public TLogAppender {
 public:
  // Entries kept for the window; older ones are dropped (the debug memory log itself keeps
  // 512 KB of text).
  static constexpr int MaxEntries = 100000;

  TLogFeed();
  ~TLogFeed() override;
  TLogFeed(const TLogFeed&) = delete;
  TLogFeed& operator=(const TLogFeed&) = delete;

  // From the logger: keeps the entry until TakeNew.
  void Append(const QString& text) override;

  bool HasNew() const { return !FPending.Lines.isEmpty(); }
  // The entries logged since the last call that pass the filter; from now on they are among the
  // kept entries.
  QStringList TakeNew();

  const QString& Filter() const { return FFilter; }
  // Applies to Shown() and to the next TakeNew.
  void SetFilter(const QString& filter);
  // The kept entries that pass the filter; those logged since the last TakeNew come with the next.
  QStringList Shown() const;

  // Forgets every entry, new ones included, and clears the debug memory log and its once-only
  // keys (so the next run describes its files again).
  void Clear();

 private:
  bool Passes(const QString& entry) const;
  void Keep(const QStringList& entries);

  QStringList FEntries;         // taken, oldest first
  TMemoryLogAppender FPending;  // logged since the last TakeNew; stamps them
  QString FFilter;
};
