/*
 * Mirrors the "Global" logger into a bounded list for a live log window. The constructor seeds the
 * list from the debug memory log and then attaches the feed. Append buffers each new text in a
 * stamping memory appender, and TakeNew moves that buffer into the kept list and returns the part
 * that passes the filter.
 */
#include "platform/ULogFeed.h"

#include <utility>

TLogFeed::TLogFeed() {
  Level = llDebug;
  if (const TMemoryLogAppender* debugLog = TDebugHelper::DebugLog()) Keep(debugLog->Lines);
  TLog::GetLogger().AddAppender(this);
}

TLogFeed::~TLogFeed() { TLog::GetLogger().RemoveAppender(this); }

void TLogFeed::Append(const QString& text) { FPending.Append(text); }

QStringList TLogFeed::TakeNew() {
  QStringList arrived;
  // Every arrived entry is kept whether or not it passes, so clearing the filter later shows it
  // through Shown().
  arrived.swap(FPending.Lines);
  Keep(arrived);
  if (FFilter.isEmpty()) return arrived;
  QStringList shown;
  for (const QString& entry : std::as_const(arrived))
    if (Passes(entry)) shown.append(entry);
  return shown;
}

void TLogFeed::SetFilter(const QString& filter) { FFilter = filter; }

QStringList TLogFeed::Shown() const {
  if (FFilter.isEmpty()) return FEntries;
  QStringList shown;
  for (const QString& entry : FEntries)
    if (Passes(entry)) shown.append(entry);
  return shown;
}

void TLogFeed::Clear() {
  FEntries.clear();
  FPending.Clear();
  TDebugHelper::ClearDebugLog();
}

bool TLogFeed::Passes(const QString& entry) const {
  return FFilter.isEmpty() || entry.contains(FFilter, Qt::CaseInsensitive);
}

void TLogFeed::Keep(const QStringList& entries) {
  FEntries.append(entries);
  // Example: with 100003 entries, the first 3 (the oldest) are removed.
  if (FEntries.size() > MaxEntries) FEntries.remove(0, FEntries.size() - MaxEntries);
}
