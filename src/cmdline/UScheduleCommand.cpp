/*
 * Carries out the schedule= command of the command line against a TCrontab, the crontab_user
 * parameter choosing whose. list, add and change print runs as id, schedule and batch file
 * separated by tabs, one per line. delete prints a sentence.
 */
#include "cmdline/UScheduleCommand.h"

#include <cstdio>

#include "cmdline/UCmdLineProcessor.h"
#include "cmdline/UScheduledRuns.h"
#include "platform/UException.h"

namespace {

// Flushed at once, so each line is out even when standard output is a pipe.
void Print(const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stdout);
  std::fflush(stdout);
}

// Throws for an absent or empty value, and the message also names the schedule command.
QString Required(const TCmdLineProcessor& processor, const QString& name) {
  const QString value = processor.ParamValue(name);
  if (value.isEmpty()) throw Exception(QStringLiteral("Missing parameter %1= for schedule=%2").arg(name, processor.ParamValue(QStringLiteral("schedule"))));
  return value;
}

// Text that is no number, and ids below 1 such as "0", are rejected before the crontab is read.
int RequiredId(const TCmdLineProcessor& processor) {
  const QString text = Required(processor, QStringLiteral("id"));
  bool ok = false;
  const int id = text.toInt(&ok);
  if (!ok || id < 1) throw Exception(QStringLiteral("id=%1 is not the number of a scheduled run (schedule=list shows them)").arg(text));
  return id;
}

QString Line(const TScheduledRun& run) {
  return QStringLiteral("%1\t%2\t%3\n").arg(run.Id).arg(run.Schedule, run.BatchFile);
}

}  // namespace

void RunScheduleCommand(const TCmdLineProcessor& processor) {
  // Lowercased, so schedule=LIST works as well.
  const QString command = processor.ParamValue(QStringLiteral("schedule")).toLower();
  // An empty crontab_user means the current user's crontab.
  TCrontab crontab(processor.ParamValue(QStringLiteral("crontab_user")));
  if (command == u"list") {
    for (const TScheduledRun& run : crontab.List()) Print(Line(run));
  } else if (command == u"add") {
    const QString batch = Required(processor, QStringLiteral("batch"));
    Print(Line(crontab.Add(batch, Required(processor, QStringLiteral("at")))));
  } else if (command == u"change") {
    const int id = RequiredId(processor);
    Print(Line(crontab.Change(id, Required(processor, QStringLiteral("at")))));
  } else if (command == u"delete") {
    const int id = RequiredId(processor);
    crontab.Delete(id);
    Print(QStringLiteral("Scheduled run %1 deleted.\n").arg(id));
  } else {
    throw Exception(QStringLiteral("Unknown schedule command \"%1\": list, add, change or delete.").arg(command));
  }
}
