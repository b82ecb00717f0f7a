// Scheduled runs as crontab entries, through the real crontab command, in the crontab of a test
// user of their own (CrontabTestUser.h); schedules in words and their next runs.

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cmdline/CrontabTestUser.h"
#include "cmdline/UScheduledRuns.h"
#include "platform/UException.h"

namespace {

// Name of the test user whose crontab every TCrontab in this file reads and writes; it is computed
// once, when the namespace's statics are initialized.
const QString CronUser = TCrontabTestUser::Name();

TCrontabTestUser::TRun Command(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
  return TCrontabTestUser::Command(program, arguments, input);
}

class CrontabTest : public ::testing::Test {
 protected:
  // Begin returns a non-empty reason when the crontab test user can't be used, and the test is
  // then skipped before its folder is made.
  void SetUp() override {
    if (const QString why = User.Begin(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    Folder = MakeTestFolder("cron");
  }

  // ASSERT_TRUE returns from this helper only, so a failed install records a failure and the
  // calling test goes on.
  static void Install(const QByteArray& text) { ASSERT_TRUE(TCrontabTestUser::Install(text)); }
  static QString Installed() { return TCrontabTestUser::Installed(); }

  // A batch file that leaves a mark beside itself when it runs.
  QString Batch(const QString& name) {
    const QString fileName = Folder + '/' + name;
    // $0 is the path the script was started by, so the mark is that path with ".ran" added, which
    // the entry test looks for.
    WriteBytes(fileName, "#!/bin/sh\ntouch \"$0.ran\"\n");
    // The owner's execute bit is added to the existing permissions so the file can be run as a
    // program and not only handed to sh.
    QFile::setPermissions(fileName, QFile::permissions(fileName) | QFile::ExeOwner);
    return fileName;
  }

  TCrontabTestUser User;
  QString Folder;
};

// Word forms become five cron fields; cron expressions come back with their whitespace collapsed,
// and names are lowercased, so "hourly :07" gives "7 * * * *" and "@DAILY" gives "@daily".
TEST(CronSchedule, FormsAndCronExpressions) {
  const struct {
    const char* At;
    const char* Cron;
  } valid[] = {
      {"daily 02:30", "30 2 * * *"},       {"daily 2:05", "5 2 * * *"},      {"weekly Mon 23:59", "59 23 * * mon"},
      {"weekly sunday 0:00", "0 0 * * sun"}, {"hourly 15", "15 * * * *"},     {"hourly :07", "7 * * * *"},
      {"30 2 * * 1-5", "30 2 * * 1-5"},    {"*/15 8-18 * jan-mar,dec 0,7", "*/15 8-18 * jan-mar,dec 0,7"},
      {"  0   3 1 * *  ", "0 3 1 * *"},    {"@DAILY", "@daily"},
  };
  // The input is streamed after a failure so each failing row names its own schedule.
  for (const auto& c : valid) EXPECT_EQ(CronSchedule(c.At), c.Cron) << c.At;

  // Only the start of each message is compared. A command appended to five fields counts as extra
  // fields (eight here), so it is refused rather than installed.
  const struct {
    const char* At;
    const char* Message;
  } invalid[] = {
      {"", "Invalid schedule \"\": empty"},
      {"daily 24:00", "Invalid schedule \"daily 24:00\": \"24:00\" is not a time of day"},
      {"daily noon", "Invalid schedule \"daily noon\": \"noon\" is not a time HH:MM"},
      {"weekly xyz 1:00", "Invalid schedule \"weekly xyz 1:00\": \"xyz\" is not a day of the week"},
      {"hourly 60", "Invalid schedule \"hourly 60\": \"60\" is not a minute 0 to 59"},
      {"60 * * * *", "Invalid schedule \"60 * * * *\": minute \"60\" is not between 0 and 59"},
      {"0 0 0 * *", "Invalid schedule \"0 0 0 * *\": day of month \"0\" is not between 1 and 31"},
      {"0 5-2 * * *", "Invalid schedule \"0 5-2 * * *\": hour range \"5-2\" runs backwards"},
      {"*/0 * * * *", "Invalid schedule \"*/0 * * * *\": minute step in \"*/0\" is not a positive number"},
      {"0 2 * *", "Invalid schedule \"0 2 * *\": a cron expression has five fields, this one 4"},
      {"@reboot", "Invalid schedule \"@reboot\": unknown name"},
      {"0 2 * * * rm -rf /", "Invalid schedule \"0 2 * * * rm -rf /\": a cron expression has five fields, this one 8"},
  };
  for (const auto& c : invalid) {
    try {
      CronSchedule(c.At);
      // Reached only when CronSchedule returns instead of throwing; the loop then goes on to the
      // next case.
      ADD_FAILURE() << "no error for " << c.At;
    } catch (const Exception& error) {
      EXPECT_TRUE(error.Message().startsWith(c.Message)) << error.Message().toStdString();
    }
  }
}

// Each cron text is put in words and turned into a dialog form. "0 6 * * 0-6" covers every day and
// so becomes a daily form, "0 0 * * 7" is read as Sunday, and anything the forms can't hold stays
// skCron with the cron text unchanged.
TEST(CronSchedule, InWordsAndTheFormsOfTheScheduleDialog) {
  using K = TScheduleForm;
  const struct {
    const char* Cron;
    const char* Words;
    K::TKind Kind;
    const char* Text;  // the form's schedule text
  } cases[] = {
      {"30 2 * * *", "Daily at 02:30", K::skDaily, "daily 02:30"},
      {"@daily", "Daily at 00:00", K::skDaily, "daily 00:00"},
      {"59 23 * * mon", "Weekly on Monday at 23:59", K::skWeekly, "weekly mon 23:59"},
      {"0 0 * * 7", "Weekly on Sunday at 00:00", K::skWeekly, "weekly sun 00:00"},
      {"0 6 * * 1-5", "Weekdays at 06:00", K::skCron, "0 6 * * 1-5"},
      {"0 6 * * fri,1", "Weekly on Monday, Friday at 06:00", K::skCron, "0 6 * * fri,1"},
      {"0 6 * * 0-6", "Daily at 06:00", K::skDaily, "daily 06:00"},
      {"15 * * * *", "Hourly at minute 15", K::skHourly, "hourly 15"},
      {"*/15 * * * *", "Every 15 minutes", K::skCron, "*/15 * * * *"},
      {"0 0 1 * *", "Monthly on day 1 at 00:00", K::skCron, "0 0 1 * *"},
      {"@yearly", "Yearly on January 1 at 00:00", K::skCron, "@yearly"},
      {"*/15 8-18 * * 1-5", "Custom", K::skCron, "*/15 8-18 * * 1-5"},
      {"0 0 1 * 1", "Custom", K::skCron, "0 0 1 * 1"},
      {"61 * * * *", "Not a valid schedule", K::skCron, "61 * * * *"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScheduleInWords(c.Cron), c.Words) << c.Cron;
    const TScheduleForm form = TScheduleForm::Of(c.Cron);
    EXPECT_EQ(form.Kind, c.Kind) << c.Cron;
    EXPECT_EQ(form.Text(), c.Text) << c.Cron;
    // The form stands for the same runs.
    const QDateTime from(QDate(2024, 3, 1), QTime(10, 30));
    // An skCron form's text is the cron text itself, so the runs are compared only for the other
    // kinds.
    if (form.Kind != K::skCron) EXPECT_EQ(NextRunTime(form.Text(), from), NextRunTime(c.Cron, from)) << c.Cron;
  }
}

// The clock is at 10:30:20. "30 10" has already begun and moves to the next day. "5/20" runs at
// :05, :25 and :45, giving 10:45. February 29 next falls in 2028, and "30 2" never comes at all.
TEST(CronSchedule, NextRunTime) {
  // Friday 2024-03-01 10:30:20, local time.
  const QDateTime after(QDate(2024, 3, 1), QTime(10, 30, 20));
  const struct {
    const char* Cron;
    const char* Next;  // yyyy-MM-dd HH:mm, empty: never
  } cases[] = {
      {"30 10 * * *", "2024-03-02 10:30"},  // this minute has begun: tomorrow
      {"31 10 * * *", "2024-03-01 10:31"},
      {"0 2 * * mon", "2024-03-04 02:00"},
      {"*/15 * * * *", "2024-03-01 10:45"},
      {"5/20 * * * *", "2024-03-01 10:45"},
      {"0 0 29 2 *", "2028-02-29 00:00"},
      {"0 0 30 2 *", ""},
      // Both day fields restricted: either day will do (the 3rd, a Sunday, comes first).
      {"0 12 15 * sun", "2024-03-03 12:00"},
      // One of them starts with "*": both must match, an odd day that is a Saturday.
      {"0 12 */2 * sat", "2024-03-09 12:00"},
      {"@monthly", "2024-04-01 00:00"},
  };
  for (const auto& c : cases) {
    const QDateTime next = NextRunTime(c.Cron, after);
    // NextRunTime returns an invalid QDateTime for a schedule that never runs, and this maps it to
    // the empty expected text.
    EXPECT_EQ(next.isValid() ? next.toString("yyyy-MM-dd HH:mm") : QString(), c.Next) << c.Cron;
  }
}

// Other entries, comments, blank lines and a line without its line end survive every change.
TEST_F(CrontabTest, OurEntriesComeAndGoOthersKeptByteForByte) {
  // The admin's text holds a comment, a variable, a blank line, a tab and a bare "%". After every
  // change it must still lead the installed crontab unchanged.
  const QByteArray foreign = "# the admin's own\nMAILTO=\"\"\n\n17 *\t* * *  /usr/bin/backup --all % tag\n";
  Install(foreign);
  TCrontab crontab(CronUser);
  // Ids are given in the order the entries are added, starting at 1.
  const TScheduledRun first = crontab.Add(Batch("nightly.sh"), "daily 02:30");
  // A name with a quote, a "%", "$HOME" and backticks must reach sh as a literal path, so the
  // entry has to quote it.
  const QString odd = Batch("it's 100% $HOME `x`.sh");
  const TScheduledRun second = crontab.Add(odd, "weekly fri 18:00");
  EXPECT_EQ(first.Id, 1);
  EXPECT_EQ(second.Id, 2);
  EXPECT_TRUE(Installed().startsWith(QString::fromUtf8(foreign)));

  QList<TScheduledRun> runs = crontab.List();
  ASSERT_EQ(runs.size(), 2);
  EXPECT_EQ(runs[0].Schedule, "30 2 * * *");
  EXPECT_EQ(runs[1].Schedule, "0 18 * * fri");
  EXPECT_EQ(runs[1].BatchFile, odd);

  // The entry's command as cron runs it: "\%" becomes "%", then sh.
  const QString line = Installed().split('\n').filter(QStringLiteral("0 18 * * fri")).value(0);
  // The command is everything after the five schedule fields and the space that follows them.
  QString command = line.mid(QStringLiteral("0 18 * * fri ").size());
  ASSERT_EQ(Command("sh", {"-c", command.replace("\\%", "%")}).ExitCode, 0) << command.toStdString();
  // The mark shows that the quoted path named the very file, with nothing expanded.
  EXPECT_TRUE(QFile::exists(odd + ".ran"));

  // Change replaces only the schedule; the entry keeps its batch file, and "hourly 5" is stored as
  // "5 * * * *".
  crontab.Change(1, "hourly 5");
  runs = crontab.List();
  EXPECT_EQ(runs[0].Schedule, "5 * * * *");
  EXPECT_EQ(runs[0].BatchFile, Folder + "/nightly.sh");

  crontab.Delete(1);
  crontab.Delete(2);
  EXPECT_TRUE(crontab.List().isEmpty());
  // With both of our entries deleted, the crontab is byte for byte the admin's text again.
  EXPECT_EQ(Installed().toUtf8(), foreign);
}

// Each call must throw a message starting with the given text, and none of them may touch the
// installed "# mine" line. The line break in a file name is shown as a space in the message.
TEST_F(CrontabTest, BadRequestsNamedAndNothingWritten) {
  Install("# mine\n");
  TCrontab crontab(CronUser);
  const struct {
    std::function<void()> Call;
    QString Message;
  } cases[] = {
      {[&] { crontab.Add(Folder + "/missing.sh", "daily 1:00"); }, "Batch file \"" + Folder + "/missing.sh\" not found."},
      {[&] { crontab.Add(Batch("a.sh"), "daily 25:00"); }, "Invalid schedule \"daily 25:00\""},
      {[&] { crontab.Add(Batch("line\nbreak.sh"), "daily 1:00"); }, "The batch file name \"" + Folder + "/line break.sh\" holds a line break"},
      {[&] { crontab.Change(7, "daily 1:00"); }, "No scheduled run 7 in the crontab."},
      {[&] { crontab.Delete(7); }, "No scheduled run 7 in the crontab."},
      {[&] { TCrontab("no-such-user-qm").List(); }, "Can not read the crontab: "},
  };
  for (const auto& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << "no error for " << c.Message.toStdString();
    } catch (const Exception& error) {
      EXPECT_TRUE(error.Message().startsWith(c.Message)) << error.Message().toStdString();
    }
  }
  EXPECT_EQ(Installed(), "# mine\n");
}

// A crontab that crontab itself refuses to install again (a broken line put there by hand): the
// add fails with crontab's reason and the crontab stays as it was.
TEST_F(CrontabTest, CrontabThatCannotBeWritten) {
  // The spool file is written directly, without crontab's own check, so it holds a line that
  // crontab refuses when the add tries to install it again.
  const QString spool = TCrontabTestUser::SpoolFile();
  WriteBytes(spool, "this is no cron line\n");
  TCrontab crontab(CronUser);
  try {
    crontab.Add(Batch("a.sh"), "daily 1:00");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_TRUE(error.Message().startsWith("Can not write the crontab: ")) << error.Message().toStdString();
  }
  // The failed install must leave the hand-written spool content exactly as it was.
  EXPECT_EQ(ReadBytes(spool), "this is no cron line\n");
}

// Through the executable, each change prints its entry as id, cron text and batch path separated
// by tabs. Bad requests exit with code 2 and their reason on stderr.
TEST_F(CrontabTest, CommandLineAddListChangeDelete) {
  const QString batch = Batch("run me.sh");
  const QString user = "crontab_user=" + CronUser;
  TProcessResult added = RunQuillmarrow({"schedule=add", "batch=" + batch, "at=daily 02:30", user});
  EXPECT_EQ(added.ExitCode, 0) << added.Err.toStdString();
  EXPECT_EQ(QString::fromUtf8(added.Out), "1\t30 2 * * *\t" + batch + '\n');

  // The cron text given with at= is stored and printed as given.
  const TProcessResult changed = RunQuillmarrow({"schedule=change", "id=1", "at=0 6 * * 1-5", user});
  EXPECT_EQ(QString::fromUtf8(changed.Out), "1\t0 6 * * 1-5\t" + batch + '\n');
  EXPECT_EQ(QString::fromUtf8(RunQuillmarrow({"schedule=list", user}).Out), "1\t0 6 * * 1-5\t" + batch + '\n');

  const TProcessResult bad = RunQuillmarrow({"schedule=add", "batch=" + batch, "at=daily 99:00", user});
  EXPECT_EQ(bad.ExitCode, 2);
  EXPECT_TRUE(bad.Err.contains("Invalid schedule \"daily 99:00\"")) << bad.Err.toStdString();
  const TProcessResult missing = RunQuillmarrow({"schedule=delete", user});
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_TRUE(missing.Err.contains("Missing parameter id= for schedule=delete")) << missing.Err.toStdString();

  const TProcessResult deleted = RunQuillmarrow({"schedule=delete", "id=1", user});
  EXPECT_EQ(QString::fromUtf8(deleted.Out), "Scheduled run 1 deleted.\n");
  // An empty crontab lists nothing at all, not even a line end.
  EXPECT_EQ(RunQuillmarrow({"schedule=list", user}).Out, "");
}

}  // namespace
