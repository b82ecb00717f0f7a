// The "Create Batch File" dialog and the "Scheduled Tasks" window on the real widgets: batch files
// that run their session through sh into a real SQLite file, and scheduled runs in the real
// crontab of the test user (CrontabTestUser.h), checked with crontab -l and removed at the end.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "cmdline/CommandLineFixture.h"
#include "cmdline/CrontabTestUser.h"
#include "connection/UPostgresDBLogonOption.h"
#include "connection/USqliteDBLogonOption.h"
#include "platform/UIniFile.h"
#include "ui/UBatchFileDlg.h"
#include "ui/UScheduleRunDlg.h"
#include "ui/UScheduledRunsWindow.h"
#include "ui/USaveSessionDlg.h"

namespace {

void Click(QWidget* parent, const char* button) { QTest::mouseClick(Child<QPushButton>(parent, button), Qt::LeftButton); }

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

class BatchFiles : public CommandLineTest {
 protected:
  static void SetUpTestSuite() {
    // The file dialogs as widgets, whatever the desktop offers.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TScheduledRunsWindow::SetCrontabUser(TCrontabTestUser::Name());
  }

  // A 1 To 1 session of three orders into Db, without a logon section, and the table it fills.
  QString OrdersSession(const QString& name = "run.jif") {
    Write("orders.json", Lines(1, 3));
    Exec("create table if not exists orders(id integer, name text)");
    return Session(name, {{"SourceFile", Folder + "/orders.json"}}, false);
  }

  // The creator of the window run, its logon the SQLite file Db, its scripts running the real
  // program.
  TLogonBatchFileCreator SqliteCreator() {
    Logon.Database = Db;
    TLogonBatchFileCreator creator;
    creator.DestLogonOption = &Logon;
    creator.Executable = QuillmarrowExecutable();
    return creator;
  }

  static QTreeWidget* RunList(TScheduledRunsWindow* window) { return Child<QTreeWidget>(window, "lstRuns"); }
  static QStringList Row(TScheduledRunsWindow* window, int row) {
    QStringList texts;
    QTreeWidgetItem* item = RunList(window)->topLevelItem(row);
    for (int column = 0; item && column < item->columnCount(); ++column) texts << item->text(column);
    return texts;
  }

  // A batch file that leaves a mark beside itself when it runs.
  QString MarkingBatch(const QString& name) {
    const QString fileName = Write(name, "#!/bin/sh\ntouch \"$0.ran\"\n");
    QFile::setPermissions(fileName, QFile::permissions(fileName) | QFile::ExeOwner);
    return fileName;
  }

  TSqliteDBLogonOption Logon;
  TRecordedMessageBoxes Boxes;  // no real message box may block a test
  TRecordedDesktop Desktop;
};

class ScheduledRuns : public BatchFiles {
 protected:
  void SetUp() override {
    BatchFiles::SetUp();
    if (const QString why = User.Begin(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  }
  void TearDown() override {
    Area.reset();  // and with it the window in it
    if (TScheduledRunsWindow* window = OpenWindow()) delete window;
  }

  static TScheduledRunsWindow* OpenWindow() {
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* window = qobject_cast<TScheduledRunsWindow*>(widget)) return window;
    return nullptr;
  }

  TCrontabTestUser User;
  std::unique_ptr<QMdiArea> Area = std::make_unique<QMdiArea>();
};

TEST_F(BatchFiles, DialogDerivesTheNamesAndMasksThePassword) {
  TPostgresDBLogonOption logon;
  logon.Server = "dbhost", logon.Database = "sales", logon.Username = "loader", logon.Password = "s3cret-pw";
  TLogonBatchFileCreator creator;
  creator.DestLogonOption = &logon;
  TBatchFileDlg dialog(creator.NewOptions());
  dialog.SetSessionFile("/data/x.jif.d/run.jif");
  dialog.show();
  auto* session = Child<QLineEdit>(&dialog, "edtSessionFile");
  auto* log = Child<QLineEdit>(&dialog, "edtLogFile");
  auto* batch = Child<QLineEdit>(&dialog, "edtBatchFile");
  EXPECT_EQ(dialog.windowTitle(), "Create Batch File");
  EXPECT_EQ(log->text(), "/data/x.jif.d/run.log");
  EXPECT_EQ(batch->text(), "/data/x.jif.d/run.sh");

  EXPECT_EQ(Child<QGroupBox>(&dialog, "grpTargetDB")->title(), "PostgreSQL (Target DB)");
  const QString shown = Child<QPlainTextEdit>(&dialog, "edtTargetDB")->toPlainText();
  EXPECT_TRUE(shown.contains(R"(password="******")")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(R"(server="dbhost")")) << shown.toStdString();
  EXPECT_FALSE(shown.contains("s3cret"));
  EXPECT_FALSE(Child<QGroupBox>(&dialog, "grpSourceDB")->isVisible());
  const QStringList buttons{Child<QPushButton>(&dialog, "btnOK")->text(),
                            Child<QPushButton>(&dialog, "btnCreateAndSchedule")->text(),
                            Child<QPushButton>(&dialog, "btnCancel")->text()};
  EXPECT_EQ(buttons, QStringList({"OK", "Create && Schedule Task", "Cancel"}));
  SaveScreenshot(&dialog, "batch-file-dialog");

  // The names follow the session file as it is typed, until the user writes one of their own.
  Type(session, "/srv/set.jin");
  EXPECT_EQ(log->text(), "/srv/set.log");
  EXPECT_EQ(batch->text(), "/srv/set.sh");
  Type(log, "/var/log/mine.log");
  Type(session, "/srv/other.jin");
  EXPECT_EQ(log->text(), "/var/log/mine.log");
  EXPECT_EQ(batch->text(), "/srv/other.sh");

  creator.ParamName = "Task";
  TBatchFileDlg taskDialog(creator.NewOptions());
  EXPECT_EQ(Child<QLineEdit>(&taskDialog, "edtSessionFile")->accessibleName(), "Task File");
}

// Every refusal is one message, the dialog stays open and neither file is written.
TEST_F(BatchFiles, RefusalsNamedOnceAndNothingWritten) {
  const QString sessionFile = OrdersSession();
  const QByteArray before = ReadBytes(sessionFile);
  const QString missing = Folder + "/no such folder";
  TPostgresDBLogonOption noServer;
  TLogonBatchFileCreator sqlite = SqliteCreator();
  TLogonBatchFileCreator postgres;
  postgres.DestLogonOption = &noServer;
  const struct {
    TLogonBatchFileCreator* Creator;
    QString Session, Log, Batch, Message;
  } cases[] = {
      // The logon's own check comes before any name.
      {&postgres, "", "", "", "Please choose Server."},
      {&sqlite, "", Folder + "/a.log", Folder + "/a.sh", "Please enter sessoin file name."},
      {&sqlite, sessionFile, "", Folder + "/a.sh", "Please enter log file name."},
      {&sqlite, sessionFile, Folder + "/a.log", "", "Please enter batch file name."},
      {&sqlite, Folder + "/gone.jif", Folder + "/a.log", Folder + "/a.sh", "Session file \"" + Folder + "/gone.jif\" not found."},
      {&sqlite, sessionFile, missing + "/a.log", Folder + "/a.sh", "The folder \"" + missing + "\" of the log file does not exist."},
      {&sqlite, sessionFile, Folder + "/a.log", missing + "/a.sh",
       "The folder \"" + missing + "\" of the batch file does not exist."},
      // A folder that is there but takes no file, not even from root.
      {&sqlite, sessionFile, Folder + "/a.log", "/proc/run.sh", "Can not create batch file \"/proc/run.sh\": "},
  };
  for (const auto& c : cases) {
    Boxes.Errors.clear();
    TBatchFileDlg dialog(c.Creator->NewOptions());
    dialog.show();
    Type(Child<QLineEdit>(&dialog, "edtSessionFile"), c.Session);
    Type(Child<QLineEdit>(&dialog, "edtLogFile"), c.Log);
    Type(Child<QLineEdit>(&dialog, "edtBatchFile"), c.Batch);
    for (const char* button : {"btnOK", "btnCreateAndSchedule"}) Click(&dialog, button);
    ASSERT_EQ(Boxes.Errors.size(), 2) << c.Message.toStdString();
    EXPECT_TRUE(Boxes.Errors[0].startsWith(c.Message)) << Boxes.Errors[0].toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(QFileInfo::exists(c.Batch)) << c.Batch.toStdString();
  }
  EXPECT_TRUE(Boxes.Informed.isEmpty());
  EXPECT_TRUE(Desktop.Opened.isEmpty());
  EXPECT_EQ(ReadBytes(sessionFile), before);
}

TEST_F(BatchFiles, OkWritesTheBatchFileThatImportsItsSession) {
  const QString sessionFile = OrdersSession("night run.jif");
  TLogonBatchFileCreator creator = SqliteCreator();
  WhenModal<TBatchFileDlg>([](TBatchFileDlg* dialog) { Click(dialog, "btnOK"); });
  ASSERT_TRUE(TBatchFileDlg::ShowBatchDialog(nullptr, &creator, sessionFile));

  const QString batchFile = Folder + "/night run.sh";
  EXPECT_EQ(Boxes.Informed, QStringList("File " + batchFile + " Created."));
  EXPECT_EQ(Desktop.Opened, QStringList(batchFile));
  TIniFile ini(sessionFile);
  EXPECT_EQ(ini.ReadString("TargetDB", "DBType"), "SQLite");
  EXPECT_EQ(ini.ReadString("TargetDB", "Database"), Db);

  QProcess sh;
  sh.start("sh", {batchFile});
  ASSERT_TRUE(sh.waitForFinished(120000));
  EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
  EXPECT_EQ(Rows("select id, name from orders order by id"), QStringList({"1|n1", "2|n2", "3|n3"}));
  EXPECT_TRUE(QFileInfo::exists(Folder + "/night run.log"));
}

// "Save && Make Batch File" of the save flow shows the dialog for the saved session.
TEST_F(BatchFiles, SaveFlowShowsTheDialogForTheSession) {
  const QString sessionFile = OrdersSession();
  TLogonBatchFileCreator creator = SqliteCreator();
  TWindowSessionSaveDialogs dialogs;
  QString names;
  WhenModal<TBatchFileDlg>([&](TBatchFileDlg* dialog) {
    names = Child<QLineEdit>(dialog, "edtLogFile")->text() + '|' + Child<QLineEdit>(dialog, "edtBatchFile")->text();
    Click(dialog, "btnCancel");
  });
  dialogs.ShowBatchDialogForSession(&creator, sessionFile);
  EXPECT_EQ(names, Folder + "/run.log|" + Folder + "/run.sh");
  EXPECT_FALSE(QFileInfo::exists(Folder + "/run.sh"));
}

// "Create && Schedule Task": the file is made, then the scheduled-runs window opens on it, in the
// main window's area through the handler or, without one, as a window of its own.
TEST_F(ScheduledRuns, CreateAndScheduleOpensTheWindowWithTheFile) {
  const QString sessionFile = OrdersSession();
  const QString batchFile = Folder + "/run.sh";
  TLogonBatchFileCreator creator = SqliteCreator();
  for (const bool inArea : {false, true}) {
    QString offered;
    WhenModal<TBatchFileDlg>([](TBatchFileDlg* dialog) { Click(dialog, "btnCreateAndSchedule"); });
    WhenModal<TScheduleRunDlg>([&](TScheduleRunDlg* dialog) {
      offered = Child<QLineEdit>(dialog, "edtBatchFile")->text();
      Click(dialog, "btnCancel");
    });
    TScheduledRunsWindow* opened = nullptr;
    const auto schedule = [&](const QString& file) { opened = TScheduledRunsWindow::Open(Area.get(), file); };
    ASSERT_TRUE(TBatchFileDlg::ShowBatchDialog(nullptr, &creator, sessionFile,
                                               inArea ? std::function<void(const QString&)>(schedule) : nullptr));
    EXPECT_TRUE(QFileInfo(batchFile).isExecutable());
    EXPECT_TRUE(Boxes.Informed.isEmpty());  // no "Created." box and no editor: the schedule comes next
    EXPECT_TRUE(Desktop.Opened.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return offered == batchFile; })) << offered.toStdString();

    TScheduledRunsWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->isWindow(), !inArea);
    if (inArea) EXPECT_EQ(window, opened);
    // Closed as a person closes it: its child window in the area, else itself.
    (inArea ? window->parentWidget() : window)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(OpenWindow(), nullptr);
  }
}

TEST_F(ScheduledRuns, AddChangeRunAndDeleteThroughTheWindow) {
  const QByteArray foreign = "# the admin's own\nMAILTO=\"\"\n17 * * * * /usr/bin/backup --all\n";
  ASSERT_TRUE(TCrontabTestUser::Install(foreign));
  const QString batchFile = MarkingBatch("nightly.sh");
  Area->resize(1000, 420);
  Area->show();
  TScheduledRunsWindow* window = TScheduledRunsWindow::Open(Area.get());
  EXPECT_EQ(RunList(window)->topLevelItemCount(), 0);  // the admin's entry is not ours
  EXPECT_FALSE(Child<QPushButton>(window, "btnDelete")->isEnabled());

  // Add: refusals keep the dialog open with what was typed, then a weekly run.
  WhenModal<TScheduleRunDlg>([&](TScheduleRunDlg* dialog) {
    auto* file = Child<QLineEdit>(dialog, "edtBatchFile");
    auto* repeat = Child<QComboBox>(dialog, "cbbRepeat");
    Click(dialog, "btnOK");
    Type(file, Folder + "/missing.sh");
    Click(dialog, "btnOK");
    Type(file, batchFile);
    repeat->setCurrentText("Cron expression");
    Type(Child<QLineEdit>(dialog, "edtCron"), "61 * * * *");
    EXPECT_EQ(Child<QLabel>(dialog, "lblPreview")->text(), "Invalid schedule \"61 * * * *\": minute \"61\" is not between 0 and 59");
    Click(dialog, "btnOK");
    repeat->setCurrentText("Weekly");
    Child<QComboBox>(dialog, "cbbDay")->setCurrentText("Friday");
    Child<QTimeEdit>(dialog, "tmeTime")->setTime(QTime(18, 0));
    EXPECT_TRUE(Child<QLabel>(dialog, "lblPreview")->text().startsWith("Weekly on Friday at 18:00 (cron: 0 18 * * fri). Next run: "));
    QApplication::processEvents();  // the rows of the new choice laid out
    SaveScreenshot(dialog, "schedule-run-dialog");
    Click(dialog, "btnOK");
  });
  Click(window, "btnAdd");
  EXPECT_EQ(Boxes.Errors, QStringList({"Please enter batch file name.", "Batch file \"" + Folder + "/missing.sh\" not found.",
                                       "Invalid schedule \"61 * * * *\": minute \"61\" is not between 0 and 59"}));
  const QString entry = "# Quillmarrow scheduled run 1\n0 18 * * fri '" + batchFile + "'\n";
  EXPECT_EQ(TCrontabTestUser::Installed(), QString::fromUtf8(foreign) + entry);
  QStringList row = Row(window, 0);
  ASSERT_EQ(row.size(), 5);
  EXPECT_EQ(row.mid(0, 3), QStringList({"1", "Weekly on Friday at 18:00", "0 18 * * fri"}));
  EXPECT_TRUE(row[3].contains("18:00")) << row[3].toStdString();  // the next run, a Friday
  EXPECT_EQ(row[4], batchFile);
  SaveScreenshot(window, "scheduled-runs-window");
  Area->grab().save("screenshots/scheduled-runs-window-in-area.png");

  // Change: the dialog starts from the run's schedule; the batch file stays.
  WhenModal<TScheduleRunDlg>([&](TScheduleRunDlg* dialog) {
    EXPECT_TRUE(Child<QLineEdit>(dialog, "edtBatchFile")->isReadOnly());
    EXPECT_EQ(dialog->ScheduleText(), "weekly fri 18:00");
    Child<QComboBox>(dialog, "cbbRepeat")->setCurrentText("Cron expression");
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtCron")->text(), "0 18 * * fri");
    Type(Child<QLineEdit>(dialog, "edtCron"), "*/15 8-18 * * 1-5");
    Click(dialog, "btnOK");
  });
  Click(window, "btnChange");
  EXPECT_EQ(TCrontabTestUser::Installed(),
            QString::fromUtf8(foreign) + "# Quillmarrow scheduled run 1\n*/15 8-18 * * 1-5 '" + batchFile + "'\n");
  EXPECT_EQ(Row(window, 0).mid(1, 2), QStringList({"Custom", "*/15 8-18 * * 1-5"}));

  // Run Now: sh runs it in the background.
  Click(window, "btnRunNow");
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(batchFile + ".ran"); }));
  ASSERT_EQ(Boxes.Informed.size(), 1);
  EXPECT_TRUE(Boxes.Informed[0].startsWith("Batch file \"" + batchFile + "\" started in the background")) << Boxes.Informed[0].toStdString();

  // Delete: the question names the run; "No" keeps it.
  Boxes.Answer = false;
  Click(window, "btnDelete");
  EXPECT_EQ(Boxes.Asked, QStringList("Delete the scheduled run 1 (Custom) of \"" + batchFile + "\"?"));
  EXPECT_EQ(window->Runs().size(), 1);
  Boxes.Answer = true;
  Click(window, "btnDelete");
  EXPECT_EQ(TCrontabTestUser::Installed(), QString::fromUtf8(foreign));
  EXPECT_EQ(RunList(window)->topLevelItemCount(), 0);
  EXPECT_EQ(Boxes.Errors.size(), 3);  // only the three refusals of the Add dialog
}

// A crontab crontab refuses to install again (a broken line put there by hand), and no crontab
// command at all: one message each, nothing changed.
TEST_F(ScheduledRuns, CrontabThatCannotBeWrittenOrReadIsOneMessage) {
  WriteBytes(TCrontabTestUser::SpoolFile(), "this is no cron line\n");
  const QString batchFile = MarkingBatch("a.sh");
  TScheduledRunsWindow* window = TScheduledRunsWindow::Open(Area.get());
  EXPECT_TRUE(Boxes.Errors.isEmpty());
  WhenModal<TScheduleRunDlg>([&](TScheduleRunDlg* dialog) {
    Type(Child<QLineEdit>(dialog, "edtBatchFile"), batchFile);
    Click(dialog, "btnOK");
    EXPECT_TRUE(dialog->isVisible());  // what was typed is not lost
    Click(dialog, "btnCancel");
  });
  Click(window, "btnAdd");
  ASSERT_EQ(Boxes.Errors.size(), 1);
  EXPECT_TRUE(Boxes.Errors[0].startsWith("Can not write the crontab: ")) << Boxes.Errors[0].toStdString();
  EXPECT_EQ(ReadBytes(TCrontabTestUser::SpoolFile()), "this is no cron line\n");
  EXPECT_EQ(RunList(window)->topLevelItemCount(), 0);

  Boxes.Errors.clear();
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", MakeTestFolder("empty path").toUtf8());
  Click(window, "btnRefresh");
  qputenv("PATH", path);
  EXPECT_EQ(Boxes.Errors,
            QStringList("Can not read the crontab: the command crontab could not be started (package cron)."));
  EXPECT_EQ(Child<QLabel>(window, "lblStatus")->text(), "The crontab could not be read.");
}

}  // namespace
