// The real executable: run modes and exit codes.

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

#include "TestSupport.h"

TEST(Startup, AnyParameterRunsTheCommandLineWithoutADisplayAndExitsZero) {
  // An X11 platform with no display would abort the process if anything tried to open a window.
  const QList<QPair<QString, QString>> noDisplay{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}};
  for (const QStringList& arguments : {QStringList{"anything=1"}, QStringList{"session=/no/such/session.jif"},
                                       QStringList{"-not-even-a-pair"}}) {
    const TProcessResult result = RunQuillmarrow(arguments, noDisplay);
    ASSERT_TRUE(result.Finished) << arguments.join(' ').toStdString();
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_TRUE(result.Err.contains("command-line imports are not available")) << result.Err.toStdString();
  }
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
