/*
 * Checks schedules, turns them into cron expressions, and keeps this program's runs in a user's
 * crontab. CronSchedule accepts a nickname, a five-field cron expression, or the word forms daily,
 * weekly and hourly, and returns cron text. TCrontab reads the table through "crontab -l", edits
 * its lines and writes it back through "crontab -". Each run is a marker comment carrying its id,
 * followed by the entry line. ScheduleInWords, NextRunTime and TScheduleForm::Of split cron text
 * again through CronFields and FieldValues, which rely on CronSchedule having accepted it first.
 */
#include "cmdline/UScheduledRuns.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <bitset>

#include "platform/UException.h"

namespace {

// Each run's entry line follows a line of this text plus its id. Lines without a marker belong to
// other entries and are written back unchanged.
const QString MarkerText = QStringLiteral("# Quillmarrow scheduled run ");
const QStringList Months{"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
const QStringList Days{"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
const QStringList Nicknames{"@hourly", "@daily", "@weekly", "@monthly", "@yearly", "@annually", "@midnight"};

// Never returns, so a caller needs nothing after it.
[[noreturn]] void Invalid(const QString& at, const QString& why) {
  throw Exception(QStringLiteral("Invalid schedule \"%1\": %2").arg(at, why));
}

// Low and High bound a field's values; a name's position in Names, added to Low, gives its value.
struct TField {
  const char* Name;
  int Low, High;
  const QStringList* Names;  // names allowed for values, the first standing for Low
};

// Day of week allows 7 as well as 0 for Sunday, and its names start at sun, so sun is 0.
const TField Fields[] = {{"minute", 0, 59, nullptr},
                         {"hour", 0, 23, nullptr},
                         {"day of month", 1, 31, nullptr},
                         {"month", 1, 12, &Months},
                         {"day of week", 0, 7, &Days}};

// Numbers are tried first, then names in any case. For example, "Mar" lowers to "mar", index 2,
// plus Low 1 gives 3. "8" as a day of week and "0" as a month are out of range and throw.
int FieldValue(const QString& at, const TField& field, const QString& text) {
  bool ok = false;
  int value = text.toInt(&ok);
  if (!ok && field.Names) {
    const qsizetype index = field.Names->indexOf(text.toLower());
    if (index >= 0) value = field.Low + int(index), ok = true;
  }
  if (!ok || value < field.Low || value > field.High)
    Invalid(at, QStringLiteral("%1 \"%2\" is not between %3 and %4").arg(field.Name, text).arg(field.Low).arg(field.High));
  return value;
}

// One field: a list of "*", a value or a range, each with an optional "/step".
void CheckField(const QString& at, const TField& field, const QString& text) {
  // For example, "1-5/2,30" gives the items "1-5/2" and "30"; the first has the range "1-5" and
  // the step 2. An empty item, as from ",,", fails as a value.
  for (const QString& item : text.split(QLatin1Char(','))) {
    const QString range = item.section(QLatin1Char('/'), 0, 0);
    if (item.count(QLatin1Char('/')) > 1) Invalid(at, QStringLiteral("%1 \"%2\" has two steps").arg(field.Name, item));
    if (item.contains(QLatin1Char('/'))) {
      bool ok = false;
      const int step = item.section(QLatin1Char('/'), 1).toInt(&ok);
      if (!ok || step < 1) Invalid(at, QStringLiteral("%1 step in \"%2\" is not a positive number").arg(field.Name, item));
    }
    // A star needs no value check; its step was already checked above.
    if (range == u"*") continue;
    const QStringList ends = range.split(QLatin1Char('-'));
    if (ends.size() > 2) Invalid(at, QStringLiteral("%1 \"%2\" is not a range").arg(field.Name, range));
    const int low = FieldValue(at, field, ends.first());
    if (ends.size() == 2 && FieldValue(at, field, ends.last()) < low)
      Invalid(at, QStringLiteral("%1 range \"%2\" runs backwards").arg(field.Name, range));
  }
}

// "HH:MM" as cron's minute and hour.
std::pair<int, int> TimeOfDay(const QString& at, const QString& text) {
  // One or two hour digits and exactly two minute digits. For example, "7:05" gives {5, 7}, "7:5"
  // does not match, and "24:00" is out of range.
  static const QRegularExpression time(QStringLiteral("^(\\d{1,2}):(\\d\\d)$"));
  const QRegularExpressionMatch match = time.match(text);
  if (!match.hasMatch()) Invalid(at, QStringLiteral("\"%1\" is not a time HH:MM").arg(text));
  const int hour = match.captured(1).toInt(), minute = match.captured(2).toInt();
  if (hour > 23 || minute > 59) Invalid(at, QStringLiteral("\"%1\" is not a time of day").arg(text));
  return {minute, hour};
}

// For example, "weekly Monday 07:30" takes "mon" from the first three letters and gives "30 7 * *
// mon", and "hourly :15" gives "15 * * * *". Any other kind or word count throws, so the end is
// never reached.
QString FromWords(const QString& at, const QStringList& words) {
  const QString kind = words.first().toLower();
  if (kind == u"daily" && words.size() == 2) {
    const auto [minute, hour] = TimeOfDay(at, words[1]);
    return QStringLiteral("%1 %2 * * *").arg(minute).arg(hour);
  }
  if (kind == u"weekly" && words.size() == 3) {
    const qsizetype day = Days.indexOf(words[1].left(3).toLower());
    // A day shorter than three letters, such as "mo", is rejected.
    if (day < 0 || words[1].size() < 3) Invalid(at, QStringLiteral("\"%1\" is not a day of the week").arg(words[1]));
    const auto [minute, hour] = TimeOfDay(at, words[2]);
    return QStringLiteral("%1 %2 * * %3").arg(minute).arg(hour).arg(Days[day]);
  }
  if (kind == u"hourly" && words.size() == 2) {
    QString minute = words[1];
    if (minute.startsWith(QLatin1Char(':'))) minute.remove(0, 1);
    bool ok = false;
    const int value = minute.toInt(&ok);
    if (!ok || value < 0 || value > 59) Invalid(at, QStringLiteral("\"%1\" is not a minute 0 to 59").arg(words[1]));
    return QStringLiteral("%1 * * * *").arg(value);
  }
  Invalid(at, QStringLiteral("expected \"daily HH:MM\", \"weekly <day> HH:MM\", \"hourly MM\" or a cron expression"));
}

// cron's command: a "%" ends the command unless escaped, a line break ends the entry.
QString CronCommand(const QString& batchFile) {
  // For example, "/srv/50%.sh" becomes '/srv/50\%.sh', and a quote inside the name is written as
  // '\''.
  if (batchFile.contains(QLatin1Char('\n')) || batchFile.contains(QLatin1Char('\r')))
    throw Exception(QStringLiteral("The batch file name \"%1\" holds a line break, which a crontab entry can not hold.")
                        .arg(batchFile.simplified()));
  QString quoted = batchFile;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  quoted.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The batch file back from our command: the quoting of CronCommand undone.
QString BatchFileOf(const QString& command) {
  // Undoes the quoting step by step: the outer quotes go, then '\'' and \% turn back. For example,
  // '/srv/50\%.sh' gives /srv/50%.sh.
  QString text = command;
  if (text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')) && text.size() >= 2) text = text.mid(1, text.size() - 2);
  text.replace(QStringLiteral("'\\''"), QStringLiteral("'"));
  text.replace(QStringLiteral("\\%"), QStringLiteral("%"));
  return text;
}

// The marker's id, or 0 when the line is not one of our markers.
int MarkerId(const QString& line) {
  // For example, a marker ending in 12 gives 12. An id of 0, a negative id, or text after the
  // number gives 0.
  if (!line.startsWith(MarkerText)) return 0;
  bool ok = false;
  const int id = line.mid(MarkerText.size()).toInt(&ok);
  return ok && id > 0 ? id : 0;
}

TScheduledRun ParseEntry(int id, const QString& entry) {
  // The schedule is either one @name or five fields separated by whitespace, and the rest of the
  // line is the command. A line that does not match gives an empty schedule and an empty batch
  // file.
  static const QRegularExpression shape(QStringLiteral("^\\s*(@\\S+|(?:\\S+\\s+){4}\\S+)\\s+(.*)$"));
  const QRegularExpressionMatch match = shape.match(entry);
  TScheduledRun run;
  run.Id = id;
  run.Schedule = match.captured(1).simplified();
  run.BatchFile = BatchFileOf(match.captured(2).trimmed());
  return run;
}

// The index of the marker line of run id, or -1.
qsizetype MarkerIndex(const QStringList& lines, int id) {
  // The loop stops before the last line, so a found marker always has an entry line after it.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i)
    if (MarkerId(lines[i]) == id) return i;
  return -1;
}

// The values a field of a valid cron schedule lets through (bit n for value n).
std::bitset<64> FieldValues(const TField& field, const QString& text) {
  std::bitset<64> values;
  for (const QString& item : text.split(QLatin1Char(','))) {
    const QString range = item.section(QLatin1Char('/'), 0, 0);
    const int step = item.contains(QLatin1Char('/')) ? item.section(QLatin1Char('/'), 1).toInt() : 1;
    int low = field.Low, high = field.High;
    if (range != u"*") {
      const QStringList ends = range.split(QLatin1Char('-'));
      low = FieldValue(text, field, ends.first());
      // "5/10" runs from 5 to the end of the field, as in cron.
      high = ends.size() == 2 ? FieldValue(text, field, ends.last()) : item.contains(QLatin1Char('/')) ? field.High : low;
    }
    for (int value = low; value <= high; value += step) values.set(value);
  }
  return values;
}

// The five fields of a schedule CronSchedule gave; a name written out as its fields.
QStringList CronFields(const QString& cron) {
  // CronSchedule lowercases names, so an exact comparison finds them.
  static const QList<std::pair<QString, QString>> names{
      {"@hourly", "0 * * * *"},  {"@daily", "0 0 * * *"},   {"@midnight", "0 0 * * *"}, {"@weekly", "0 0 * * 0"},
      {"@monthly", "0 0 1 * *"}, {"@yearly", "0 0 1 1 *"}, {"@annually", "0 0 1 1 *"}};
  for (const auto& [name, fields] : names)
    if (cron == name) return fields.split(QLatin1Char(' '));
  // CronSchedule joins fields with single spaces, so splitting on one space gives exactly five.
  return cron.split(QLatin1Char(' '));
}

// The days of the week of a field (Sunday as 0, whether written 0 or 7).
std::bitset<7> WeekDays(const QString& text) {
  const std::bitset<64> values = FieldValues(Fields[4], text);
  std::bitset<7> days;
  // For example, "5-7" sets 5, 6 and 7, and 7 folds into bit 0, giving Friday, Saturday and
  // Sunday.
  for (int day = 0; day < 7; ++day) days.set(day, values[day] || (day == 0 && values[7]));
  return days;
}

bool IsNumber(const QString& text) {
  // Only a plain value of one or two digits counts; ranges, lists, names and steps do not.
  static const QRegularExpression number(QStringLiteral("^\\d{1,2}$"));
  return number.match(text).hasMatch();
}

QString TimeText(const QString& hour, const QString& minute) {
  // For example, "7" and "5" give "07:05".
  return QStringLiteral("%1:%2").arg(hour.toInt(), 2, 10, QLatin1Char('0')).arg(minute.toInt(), 2, 10, QLatin1Char('0'));
}

}  // namespace

QString CronSchedule(const QString& at) {
  // simplified trims and collapses whitespace, so "0  7 * *  *" comes back as "0 7 * * *".
  const QString text = at.simplified();
  if (text.isEmpty()) Invalid(at, QStringLiteral("empty"));
  // Nicknames come back lowercased, so "@Daily" gives "@daily".
  if (text.startsWith(QLatin1Char('@'))) {
    if (!Nicknames.contains(text.toLower())) Invalid(at, QStringLiteral("unknown name; known are ") + Nicknames.join(QStringLiteral(", ")));
    return text.toLower();
  }
  const QStringList words = text.split(QLatin1Char(' '));
  // A leading letter marks a word form, since no cron minute field starts with one.
  if (words.first().front().isLetter()) return FromWords(at, words);
  if (words.size() != 5) Invalid(at, QStringLiteral("a cron expression has five fields, this one %1").arg(words.size()));
  for (int i = 0; i < 5; ++i) CheckField(at, Fields[i], words[i]);
  return words.join(QLatin1Char(' '));
}

TCrontab::TCrontab(QString user) : FUser(std::move(user)) {}

QStringList TCrontab::Arguments(const QStringList& arguments) const {
  // With an empty user, crontab works on the current user's table; otherwise "-u <user>" comes
  // first.
  return FUser.isEmpty() ? arguments : QStringList{QStringLiteral("-u"), FUser} + arguments;
}

QString TCrontab::ReadText() const {
  QProcess process;
  process.start(QStringLiteral("crontab"), Arguments({QStringLiteral("-l")}));
  // Starting fails when no crontab program can be run. Both waits use QProcess's default timeout.
  if (!process.waitForStarted())
    throw Exception(QStringLiteral("Can not read the crontab: the command crontab could not be started (package cron)."));
  process.waitForFinished();
  const QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
    return QString::fromLocal8Bit(process.readAllStandardOutput());
  // crontab -l fails this way when the user has none yet: an empty crontab.
  if (error.startsWith(QStringLiteral("no crontab for"))) return QString();
  throw Exception(QStringLiteral("Can not read the crontab: ") + error);
}

void TCrontab::WriteText(const QString& text) const {
  QProcess process;
  process.start(QStringLiteral("crontab"), Arguments({QStringLiteral("-")}));
  if (!process.waitForStarted())
    throw Exception(QStringLiteral("Can not write the crontab: the command crontab could not be started (package cron)."));
  // The whole new table goes to standard input; closing the write channel ends the input so
  // crontab can install it.
  process.write(text.toLocal8Bit());
  process.closeWriteChannel();
  process.waitForFinished();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // A failure may print nothing; then the exit code is reported instead.
    if (error.isEmpty()) error = QStringLiteral("crontab ended with code %1").arg(process.exitCode());
    throw Exception(QStringLiteral("Can not write the crontab: ") + error);
  }
}

QList<TScheduledRun> TCrontab::List() const {
  const QStringList lines = ReadText().split(QLatin1Char('\n'));
  QList<TScheduledRun> runs;
  // Each marker followed by a line yields a run parsed from that line; a marker on the last line
  // is ignored.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i)
    if (const int id = MarkerId(lines[i])) runs.append(ParseEntry(id, lines[i + 1]));
  return runs;
}

// The schedule is checked before the batch file, and both before the crontab is read, so a bad
// schedule is reported first and nothing is written.
TScheduledRun TCrontab::Add(const QString& batchFile, const QString& at) {
  TScheduledRun run;
  run.Schedule = CronSchedule(at);
  const QFileInfo info(batchFile);
  if (batchFile.isEmpty() || !info.isFile()) throw Exception(QStringLiteral("Batch file \"%1\" not found.").arg(batchFile));
  run.BatchFile = info.absoluteFilePath();
  const QString entry = run.Schedule + QLatin1Char(' ') + CronCommand(run.BatchFile);

  QString text = ReadText();
  int highest = 0;
  // Ids grow past the highest marker: markers 1 and 4 give 5, so an id that Delete freed below the
  // highest is not given again.
  for (const QString& line : text.split(QLatin1Char('\n'))) highest = std::max(highest, MarkerId(line));
  run.Id = highest + 1;
  // cron ignores a last line without its line end.
  if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
  text += MarkerText + QString::number(run.Id) + QLatin1Char('\n') + entry + QLatin1Char('\n');
  WriteText(text);
  return run;
}

TScheduledRun TCrontab::Change(int id, const QString& at) {
  const QString schedule = CronSchedule(at);
  QStringList lines = ReadText().split(QLatin1Char('\n'));
  const qsizetype marker = MarkerIndex(lines, id);
  if (marker < 0) throw Exception(QStringLiteral("No scheduled run %1 in the crontab.").arg(id));
  // The batch file is read back from the current entry, so only the schedule changes.
  TScheduledRun run = ParseEntry(id, lines[marker + 1]);
  run.Schedule = schedule;
  lines[marker + 1] = schedule + QLatin1Char(' ') + CronCommand(run.BatchFile);
  WriteText(lines.join(QLatin1Char('\n')));
  return run;
}

void TCrontab::Delete(int id) {
  QStringList lines = ReadText().split(QLatin1Char('\n'));
  const qsizetype marker = MarkerIndex(lines, id);
  if (marker < 0) throw Exception(QStringLiteral("No scheduled run %1 in the crontab.").arg(id));
  // The marker and its entry line are removed together.
  lines.remove(marker, 2);
  WriteText(lines.join(QLatin1Char('\n')));
}

// Recognizes a few common shapes and answers "Custom" for the rest. Text that CronSchedule rejects
// gives "Not a valid schedule".
QString ScheduleInWords(const QString& cron) {
  QStringList f;
  try {
    f = CronFields(CronSchedule(cron));
  } catch (const Exception&) {
    return QStringLiteral("Not a valid schedule");
  }
  static const QStringList dayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const bool anyDay = f[2] == u"*" && f[3] == u"*";
  // A star means every day of the week.
  const std::bitset<7> days = f[4] == u"*" ? std::bitset<7>().set() : WeekDays(f[4]);
  if (IsNumber(f[0]) && IsNumber(f[1]) && anyDay) {
    const QString at = TimeText(f[1], f[0]);
    if (days.all()) return QStringLiteral("Daily at ") + at;
    // Bits 1 to 5 are Monday to Friday, so "30 7 * * 1-5" gives "Weekdays at 07:30".
    if (days == std::bitset<7>(0b0111110)) return QStringLiteral("Weekdays at ") + at;
    QStringList names;
    // Names start at Monday and end with Sunday: "0 9 * * sat,sun" gives "Weekly on Saturday,
    // Sunday at 09:00".
    for (int day = 1; day <= 7; ++day)  // Monday first
      if (days[day % 7]) names.append(dayNames[day % 7]);
    return QStringLiteral("Weekly on %1 at %2").arg(names.join(QStringLiteral(", ")), at);
  }
  // From here on, any schedule with a restricted day of week is shown as Custom.
  if (f[4] != u"*") return QStringLiteral("Custom");
  if (IsNumber(f[0]) && f[1] == u"*" && anyDay) return QStringLiteral("Hourly at minute %1").arg(f[0].toInt());
  static const QRegularExpression every(QStringLiteral("^\\*/(\\d+)$"));
  if (const QRegularExpressionMatch match = every.match(f[0]); match.hasMatch() && f[1] == u"*" && anyDay)
    return QStringLiteral("Every %1 minutes").arg(match.captured(1).toInt());
  if (f[0] == u"*" && f[1] == u"*" && anyDay) return QStringLiteral("Every minute");
  // For example, "0 6 1 * *" gives "Monthly on day 1 at 06:00". "0 6 1 jan *" has a single month
  // bit and gives "Yearly on January 1 at 06:00".
  if (IsNumber(f[0]) && IsNumber(f[1]) && IsNumber(f[2])) {
    const QString at = TimeText(f[1], f[0]);
    if (f[3] == u"*") return QStringLiteral("Monthly on day %1 at %2").arg(f[2].toInt()).arg(at);
    static const QStringList monthNames{"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    const std::bitset<64> months = FieldValues(Fields[3], f[3]);
    if (months.count() == 1)
      for (int month = 1; month <= 12; ++month)
        if (months[month]) return QStringLiteral("Yearly on %1 %2 at %3").arg(monthNames[month - 1]).arg(f[2].toInt()).arg(at);
  }
  return QStringLiteral("Custom");
}

// Searches forward day by day, then by hour and minute, for the first matching time after the
// given one in local time. It returns a null QDateTime when nothing matches within the span, and
// throws for a schedule that CronSchedule rejects.
QDateTime NextRunTime(const QString& cron, const QDateTime& after) {
  const QStringList f = CronFields(CronSchedule(cron));
  const std::bitset<64> minutes = FieldValues(Fields[0], f[0]), hours = FieldValues(Fields[1], f[1]),
                        monthDays = FieldValues(Fields[2], f[2]), months = FieldValues(Fields[3], f[3]);
  const std::bitset<7> weekDays = WeekDays(f[4]);
  const bool eitherDay = !f[2].startsWith(QLatin1Char('*')) && !f[4].startsWith(QLatin1Char('*'));
  const QDateTime local = after.toLocalTime();
  const QTime from = local.time();
  // A schedule for February 29 on a Monday comes round within 28 years, but nobody waits for that:
  // eight years cover every 29th of February.
  for (int offset = 0; offset <= 366 * 8; ++offset) {
    const QDate date = local.date().addDays(offset);
    if (!months[date.month()]) continue;
    const bool monthDay = monthDays[date.day()], weekDay = weekDays[date.dayOfWeek() % 7];
    if (eitherDay ? !(monthDay || weekDay) : !(monthDay && weekDay)) continue;
    // On the first day the search starts at the current hour. The comparison with local then drops
    // earlier minutes and a time equal to the given one.
    for (int hour = offset == 0 ? from.hour() : 0; hour < 24; ++hour) {
      if (!hours[hour]) continue;
      for (int minute = 0; minute < 60; ++minute) {
        if (!minutes[minute]) continue;
        const QDateTime time(date, QTime(hour, minute));
        // Local times that are not valid are skipped.
        if (time.isValid() && time > local) return time;
      }
    }
  }
  return QDateTime();
}

// Builds the word form that CronSchedule reads back. For example, Hour 7, Minute 5, skWeekly and
// DayOfWeek 1 give "weekly mon 07:05"; skCron returns Cron unchanged.
QString TScheduleForm::Text() const {
  static const QStringList days{"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  const QString at = QStringLiteral("%1:%2").arg(Hour, 2, 10, QLatin1Char('0')).arg(Minute, 2, 10, QLatin1Char('0'));
  switch (Kind) {
    case skDaily:
      return QStringLiteral("daily ") + at;
    case skWeekly:
      // A DayOfWeek outside 0 to 6 gives an empty day name.
      return QStringLiteral("weekly %1 %2").arg(days.value(DayOfWeek), at);
    case skHourly:
      return QStringLiteral("hourly %1").arg(Minute);
    case skCron:
      break;
  }
  return Cron;
}

// Classifies cron text into the simplest form whose Text writes it back; anything that fits none
// stays skCron with the text as given. Minute and Hour may be set even when the kind stays skCron.
TScheduleForm TScheduleForm::Of(const QString& cron) {
  TScheduleForm form;
  form.Kind = skCron;
  form.Cron = cron;
  QStringList f;
  try {
    f = CronFields(CronSchedule(cron));
  } catch (const Exception&) {
    return form;
  }
  // Only a fixed minute, with every day of the month and every month, can become hourly, daily or
  // weekly.
  if (!IsNumber(f[0]) || f[2] != u"*" || f[3] != u"*") return form;
  form.Minute = f[0].toInt();
  if (f[1] == u"*" && f[4] == u"*") {
    form.Kind = skHourly;
    return form;
  }
  if (!IsNumber(f[1])) return form;
  form.Hour = f[1].toInt();
  const std::bitset<7> days = f[4] == u"*" ? std::bitset<7>().set() : WeekDays(f[4]);
  if (days.all()) {
    form.Kind = skDaily;
  } else if (days.count() == 1) {
    form.Kind = skWeekly;
    for (int day = 0; day < 7; ++day)
      if (days[day]) form.DayOfWeek = day;
  }
  return form;
}
