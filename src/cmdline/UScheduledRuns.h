#pragma once
// Scheduled runs of batch files, kept as entries of a user's crontab through the crontab command.
// Each of ours is two lines: the marker comment "# Quillmarrow scheduled run <id>" and the entry
// below it; every other line of the crontab is ours to keep byte for byte, so a change reads the
// whole crontab, replaces only our two lines and writes it back.
//
// A schedule is given as "daily HH:MM", "weekly <mon..sun> HH:MM", "hourly MM" (or ":MM"), or a
// cron expression: five fields (minute hour day-of-month month day-of-week, with "*", lists,
// ranges, steps and the English names of months and days) or one of "@hourly", "@daily",
// "@weekly", "@monthly", "@yearly", "@annually", "@midnight".

#include <QList>
#include <QString>

struct TScheduledRun {
  int Id = 0;         // the number in the marker, unique within the crontab
  QString Schedule;   // the cron schedule ("30 2 * * *", "@daily")
  QString BatchFile;  // the absolute file name the entry runs
};

// The cron schedule of a schedule text (see above). Throws Exception "Invalid schedule \"<text>\":
// <what is wrong>".
QString CronSchedule(const QString& at);

class TCrontab {
 public:
  // user: whose crontab (crontab -u, which only root may use); empty: the current user's.
  explicit TCrontab(QString user = QString());

  // Our entries, in crontab order.
  QList<TScheduledRun> List() const;
  // Adds a run of batchFile (made absolute; it must exist) and returns it. Throws the schedule's
  // error, "Batch file \"<name>\" not found.", one for a name cron cannot hold, or the crontab's.
  TScheduledRun Add(const QString& batchFile, const QString& at);
  // A new schedule for run id. Throws "No scheduled run <id> in the crontab." besides the above.
  TScheduledRun Change(int id, const QString& at);
  void Delete(int id);

  // The crontab's whole text; empty when the user has none. Throws "Can not read the crontab:
  // <crontab's message>".
  QString ReadText() const;
  // Replaces the crontab. Throws "Can not write the crontab: <crontab's message>"; the crontab is
  // then unchanged.
  void WriteText(const QString& text) const;

 private:
  QStringList Arguments(const QStringList& arguments) const;

  QString FUser;
};
