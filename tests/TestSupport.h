#pragma once
// Helpers shared by the test programs. Every test process runs with its own empty HOME,
// XDG_CONFIG_HOME and XDG_DATA_HOME (set up by TestMain.cpp).

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <ostream>

// The temporary home folder of this test process (no trailing separator).
QString TestHome();
// A new empty folder inside the test home.
QString MakeTestFolder(const QString& name);

void WriteBytes(const QString& fileName, const QByteArray& bytes);
// Writes folder/name and returns its path.
QString WriteFileIn(const QString& folder, const QString& name, const QByteArray& bytes);
QByteArray ReadBytes(const QString& fileName);

struct TProcessResult {
  bool Finished = false;
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

// Runs the real quillmarrow executable with the test's environment plus the given changes
// (an empty value removes the variable).
TProcessResult RunQuillmarrow(const QStringList& arguments, const QList<QPair<QString, QString>>& environment = {},
                              int timeoutMs = 30000);

QString QuillmarrowExecutable();

// Lets gtest print QString values in failure messages.
void PrintTo(const QString& text, std::ostream* out);
