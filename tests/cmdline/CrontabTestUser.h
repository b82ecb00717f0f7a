#pragma once
// The crontab the scheduled-run tests write: that of a system user of their own ("quillcron",
// made on first use; crontab -u needs root), one test at a time under a lock across test
// programs, emptied before and after each test, so no real user's crontab is ever touched.

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QString>
#include <unistd.h>

class TCrontabTestUser {
 public:
  struct TRun {
    int ExitCode = -1;
    QString Out, Err;
  };

  static QString Name() { return QStringLiteral("quillcron"); }
  // Where cron keeps the user's crontab; a test may write it directly to break it.
  static QString SpoolFile() { return QStringLiteral("/var/spool/cron/crontabs/") + Name(); }

  // Takes the lock, makes the user when missing and empties its crontab. Returns why it cannot
  // (empty when it could).
  QString Begin() {
    if (::getuid() != 0) return QStringLiteral("crontab -u of the test user needs root");
    FLock.setStaleLockTime(0);
    if (!FLock.lock()) return QStringLiteral("the crontab test lock could not be taken");
    if (Command(QStringLiteral("id"), {QStringLiteral("-u"), Name()}).ExitCode != 0 &&
        Command(QStringLiteral("useradd"), {"--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                                            "/usr/sbin/nologin", Name()})
                .ExitCode != 0)
      return QStringLiteral("the test user could not be made");
    Remove();
    return QString();
  }
  ~TCrontabTestUser() {
    if (FLock.isLocked()) {
      Remove();
      FLock.unlock();
    }
  }

  static bool Install(const QByteArray& text) {
    return Command(QStringLiteral("crontab"), {QStringLiteral("-u"), Name(), QStringLiteral("-")}, text).ExitCode == 0;
  }
  static QString Installed() { return Command(QStringLiteral("crontab"), {QStringLiteral("-u"), Name(), QStringLiteral("-l")}).Out; }
  static void Remove() { Command(QStringLiteral("crontab"), {QStringLiteral("-u"), Name(), QStringLiteral("-r")}); }

  static TRun Command(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

 private:
  QLockFile FLock{QDir::tempPath() + QStringLiteral("/quillmarrow-crontab-test.lock")};
};
