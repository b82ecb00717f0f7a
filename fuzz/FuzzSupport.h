#pragma once
// What the targets that reach past pure parsing share: a home of their own under the temporary
// folder (so the registry store, config.ini and the per-user folders are never the real user's,
// and nothing is written outside QDir::tempPath()), the program's class registrations, files
// written there, and a property check that aborts, so a broken property is a finding.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "app/UQuillmarrow.h"

namespace fuzz {

inline void Check(bool condition, const char* property) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// The folder every file of the run goes into; removed when the process ends normally.
inline const QString& Home() {
  static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quillmarrow-fuzz-XXXXXX"));
  static const QString path = home.path();
  return path;
}

inline QString HomeFile(const QString& name) { return Home() + u'/' + name; }

inline void WriteFile(const QString& fileName, QByteArrayView bytes) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(bytes.data(), bytes.size());
}

// Once, from LLVMFuzzerInitialize: the environment of a fresh user, an application object (some
// Qt parts want one) and the classes the program registers when it starts.
inline void StartProcess(int* argc, char*** argv) {
  const QByteArray path = QFile::encodeName(Home());
  qputenv("HOME", path);
  qputenv("XDG_CONFIG_HOME", path + "/config");
  qputenv("XDG_DATA_HOME", path + "/data");
  qputenv("XDG_RUNTIME_DIR", path + "/runtime");
  QDir().mkpath(Home() + QStringLiteral("/runtime"));
  QFile::setPermissions(Home() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  static QCoreApplication* application = new QCoreApplication(*argc, *argv);
  (void)application;
  RegisterProgramClasses();
}

// The input split at line feeds into at most `count` texts, the last taking the rest.
inline QStringList SplitInput(const QString& text, int count) {
  QStringList parts;
  qsizetype from = 0;
  while (parts.size() < count - 1) {
    const qsizetype at = text.indexOf(u'\n', from);
    if (at < 0) break;
    parts.append(text.mid(from, at - from));
    from = at + 1;
  }
  parts.append(text.mid(from));
  while (parts.size() < count) parts.append(QString());
  return parts;
}

}  // namespace fuzz
