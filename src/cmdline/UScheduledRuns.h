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

#include <QDateTime>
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

// A cron schedule in the terms a person sets it: "Daily at 02:30", "Weekly on Monday at 23:59",
// "Weekdays at 06:00", "Hourly at minute 15", "Every 15 minutes", "Monthly on day 1 at 00:00",
// "Yearly on January 1 at 00:00"; "Custom" for any other, "Not a valid schedule" for one that
// CronSchedule refuses. Never throws.
QString ScheduleInWords(const QString& cron);

// The first time after `after` (local time, to the minute) at which cron starts the schedule. As
// in crontab(5), when both day fields are restricted (neither starts with "*") a day that matches
// either is enough, otherwise it must match both. Invalid when the schedule does not come within
// eight years ("0 0 30 2 *"). Throws CronSchedule's error.
QDateTime NextRunTime(const QString& cron, const QDateTime& after);

// A cron schedule taken apart into the forms of CronSchedule's words, for a dialog that offers
// them; any schedule that is not one of them stays a cron expression.
struct TScheduleForm {
  enum TKind { skDaily, skWeekly, skHourly, skCron };
  TKind Kind = skDaily;
  int DayOfWeek = 1;  // 0 (Sunday) to 6, for skWeekly
  int Hour = 0;       // for skDaily and skWeekly
  int Minute = 0;
  QString Cron;       // the cron expression, for skCron

  // The schedule text CronSchedule takes: "daily 02:30", "weekly mon 02:30", "hourly 5", or Cron.
  QString Text() const;
  // The form of a cron schedule; skCron with the text itself when it is none of the others
  // (also when it is not valid).
  static TScheduleForm Of(const QString& cron);
};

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
