/*
 * Shows progress as one line on standard error, redrawn in place, and sends errors to both the log
 * and standard error. ItemStarted stores the file name that Progress appends to the line.
 */
#include "cmdline/UTerminalFeedback.h"

#include <QFileInfo>
#include <cstdio>

#include "platform/ULogger.h"
#include "platform/UStringUtils.h"

void TTerminalFeedback::ItemStarted(const QString& location) { FItem = EscapeControlChars(QFileInfo(location).fileName()); }

void TTerminalFeedback::Progress(int records, double elapsedMs, bool finished) {
  if (!FDrawsProgress) return;
  // The first call always draws because the timer is not yet valid. Later calls draw only when
  // finished or at least 100 ms after the last draw.
  if (!finished && FTimer.isValid() && FTimer.elapsed() < 100) return;
  FTimer.start();
  const double seconds = elapsedMs / 1000.0;
  // "\r" returns to the start of the line and "\033[K" erases what a longer earlier line left
  // behind. For example, 5000 records in 2500 ms show as 2000 records/s.
  const QString line = QStringLiteral("\r%1 records  %2 records/s  %3\033[K")
                           .arg(records)
                           .arg(seconds > 0 ? static_cast<long long>(records / seconds) : 0)
                           .arg(FItem);
  std::fputs(line.toLocal8Bit().constData(), stderr);
  if (finished) std::fputs("\n", stderr);
  std::fflush(stderr);
}

void TTerminalFeedback::ReportError(const QString&, const QString& message) {
  TLog::GetLogger().Error(message);
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
