// The real executable: run modes and exit codes.

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

#include "TestSupport.h"

TEST(Startup, AnyParameterRunsTheCommandLineWithoutADisplay) {
  // An X11 platform with no display would abort the process if anything tried to open a window.
  const QList<QPair<QString, QString>> noDisplay{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}};
  const QString log = MakeTestFolder("startup") + "/run.log";
  for (const QStringList& arguments : {QStringList{"anything=1", "logfile=" + log}, QStringList{"session=/no/such/session.jif"},
                                       QStringList{"-not-even-a-pair"}}) {
    const TProcessResult result = RunQuillmarrow(arguments, noDisplay);
    ASSERT_TRUE(result.Finished) << arguments.join(' ').toStdString();
    // Nothing could run: no mode, no session, no pair at all.
    EXPECT_EQ(result.ExitCode, 2) << result.Err.toStdString();
    // Without a log file the run's lines go to standard error.
    if (!arguments.first().startsWith("anything")) {
      EXPECT_TRUE(result.Err.contains("[error]\t")) << result.Err.toStdString();
    }
  }
  // A parameter no mode knows says so, with the usage text on standard error.
  EXPECT_TRUE(ReadBytes(log).contains("] [error]\tNothing to run: give session=, workspace=, dest_sql=, or source= and "
                                      "table= (unknown parameters: anything).\r\n"))
      << ReadBytes(log).toStdString();
}

TEST(Startup, WithoutParametersTheMainWindowRunsUntilItIsClosed) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(env);
  process.start(QuillmarrowExecutable(), {});
  ASSERT_TRUE(process.waitForStarted());
  // Still running a second later: the window's event loop is up.
  EXPECT_FALSE(process.waitForFinished(1000));
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}
