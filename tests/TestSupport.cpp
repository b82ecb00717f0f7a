/*
 * Shared test helpers: paths under the per-process HOME, whole-file byte writes and reads, and a
 * runner for the built executable. The runner starts it with an edited copy of the current
 * environment and collects its exit code and output. A failed write throws, while a failed read
 * returns an empty array.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <stdexcept>

QString TestHome() { return QString::fromLocal8Bit(qgetenv("HOME")); }

QString MakeTestFolder(const QString& name) {
  const QString folder = TestHome() + u'/' + name;
  // Removed first so that every call returns an empty folder, even if an earlier test in this
  // process left files there.
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  return folder;
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  // A short write fails the same way as a failed open.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write test file " + fileName.toStdString());
}

QString WriteFileIn(const QString& folder, const QString& name, const QByteArray& bytes) {
  const QString fileName = folder + u'/' + name;
  WriteBytes(fileName, bytes);
  return fileName;
}

QByteArray ReadBytes(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

QString QuillmarrowExecutable() { return QStringLiteral(QUILLMARROW_EXE); }

TProcessResult RunQuillmarrow(const QStringList& arguments, const QList<QPair<QString, QString>>& environment,
                              int timeoutMs) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment) {
    // An empty value removes the variable instead of setting it to an empty string.
    if (value.isEmpty())
      env.remove(name);
    else
      env.insert(name, value);
  }
  process.setProcessEnvironment(env);
  process.start(QuillmarrowExecutable(), arguments);
  TProcessResult result;
  // If the process never starts, the defaults are returned: Finished false, ExitCode -1 and no
  // output.
  if (!process.waitForStarted(timeoutMs)) return result;
  result.Finished = process.waitForFinished(timeoutMs);
  if (!result.Finished) {
    // On timeout the process is killed and waited for, so its output can still be read. ExitCode
    // is then -1 because a killed process has no normal exit.
    process.kill();
    process.waitForFinished();
  }
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Out = process.readAllStandardOutput();
  result.Err = process.readAllStandardError();
  return result;
}

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
