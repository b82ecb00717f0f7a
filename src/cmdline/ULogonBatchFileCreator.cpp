/*
 * Validates, names and writes the shell script that runs one session, and formats a logon for
 * display. TBatchOptions checks its three names, derives them from the session file and writes the
 * script through WriteScript. TLogonBatchOptions first checks its logon options. Once the script
 * file is open, it writes their logons into the session file from inside WriteScript, and restores
 * the session file if the script then fails. TLogonBatchFileCreator only copies its settings into
 * a new options object.
 */
#include "cmdline/ULogonBatchFileCreator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "connection/ULogonOption.h"
#include "platform/UException.h"

// For example, it's becomes 'it'\''s': the quote closes, an escaped quote follows, and a new quote
// opens.
QString ShellQuote(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Only the first password=" is masked, matched with case. For example, server="h" password="pw"
// port="1" becomes server="h" password="******" port="1". With no closing quote, everything after
// the opening one is dropped.
QString MaskPassword(const QString& paramString) {
  static const QString word = QStringLiteral("password=\"");
  const qsizetype start = paramString.indexOf(word);
  if (start < 0) return paramString;
  const qsizetype valueStart = start + word.size();
  const qsizetype close = paramString.indexOf(QLatin1Char('"'), valueStart);
  const QString after = close < 0 ? QString() : paramString.mid(close + 1);
  return paramString.left(start) + QStringLiteral("password=\"******\"") + after;
}

QString LogonCaption(const TDBLogonOption& option, const QString& role) {
  return option.GetDBTypeName() + QStringLiteral(" (") + role + QLatin1Char(')');
}

QString LogonInfoText(const TDBLogonOption& option) { return MaskPassword(option.GetParamString()); }

bool TBatchOptions::Validate() {
  // Checked in the order session, log, batch, so the message names the first missing one.
  if (SessionFile.isEmpty())
    ErrorMessage = QStringLiteral("Please enter sessoin file name.");
  else if (LogFile.isEmpty())
    ErrorMessage = QStringLiteral("Please enter log file name.");
  else if (BatchFile.isEmpty())
    ErrorMessage = QStringLiteral("Please enter batch file name.");
  else
    return true;
  return false;
}

bool TBatchOptions::CheckFiles() {
  // absolutePath resolves a bare name against the current folder before the folder is tested.
  const auto folderMissing = [](const QString& fileName) { return !QFileInfo(QFileInfo(fileName).absolutePath()).isDir(); };
  if (!QFileInfo(SessionFile).isFile())
    ErrorMessage = QStringLiteral("Session file \"%1\" not found.").arg(SessionFile);
  else if (folderMissing(LogFile))
    ErrorMessage = QStringLiteral("The folder \"%1\" of the log file does not exist.").arg(QFileInfo(LogFile).absolutePath());
  else if (folderMissing(BatchFile))
    ErrorMessage = QStringLiteral("The folder \"%1\" of the batch file does not exist.").arg(QFileInfo(BatchFile).absolutePath());
  else
    return true;
  return false;
}

void TBatchOptions::DeriveNames(const QString& sessionFile) {
  SessionFile = sessionFile;
  const QString suffix = QFileInfo(sessionFile).suffix();
  // For example, "/x.jif.d/run.jif" has the suffix "jif", so four characters are cut and the stem
  // is "/x.jif.d/run". "/a/run" has no suffix and keeps its whole name.
  const QString stem = suffix.isEmpty() ? sessionFile : sessionFile.left(sessionFile.size() - suffix.size() - 1);
  LogFile = stem + QStringLiteral(".log");
  BatchFile = stem + QStringLiteral(".sh");
}

// All four values go through one multi-argument arg call, which fills the placeholders in a single
// pass, so a "%2" inside a file name is not replaced again.
QString TBatchOptions::ScriptText(const QString& executable) const {
  QString comment = SessionFile;
  // A line break in a name would end the comment; the quoted names on the exec line keep theirs.
  comment.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  // exec: the program's exit code becomes the script's.
  return QStringLiteral("#!/bin/sh\n# Runs the Quillmarrow session %1 unattended.\nexec %2 %3 %4\n")
      .arg(comment, ShellQuote(executable), ShellQuote(ParamName + QLatin1Char('=') + SessionFile),
           ShellQuote(QStringLiteral("logfile=") + LogFile));
}

void TBatchOptions::Create() { WriteScript({}); }

void TBatchOptions::WriteScript(const std::function<void()>& writeFirst) {
  const QString executable = Executable.isEmpty() ? QCoreApplication::applicationFilePath() : Executable;
  // QSaveFile writes to a temporary file and replaces BatchFile only on commit, so a failure
  // before commit leaves an existing batch file as it was.
  QSaveFile file(BatchFile);
  // Each failing step throws with the save file's own error text.
  auto fail = [&] {
    throw EInOutError(QStringLiteral("Can not create batch file \"%1\": %2").arg(BatchFile, file.errorString()));
  };
  if (!file.open(QIODevice::WriteOnly)) fail();
  if (writeFirst) writeFirst();
  const QByteArray text = ScriptText(executable).toUtf8();
  if (file.write(text) != text.size()) fail();
  if (!file.commit()) fail();
  // Executable wherever readable: the script holds no password (the session file holds it
  // enciphered), so whoever may read it may run it.
  QFileDevice::Permissions permissions = QFile::permissions(BatchFile);
  if (permissions & QFileDevice::ReadOwner) permissions |= QFileDevice::ExeOwner;
  if (permissions & QFileDevice::ReadGroup) permissions |= QFileDevice::ExeGroup;
  if (permissions & QFileDevice::ReadOther) permissions |= QFileDevice::ExeOther;
  if (!QFile::setPermissions(BatchFile, permissions))
    throw EInOutError(QStringLiteral("Can not make batch file \"%1\" executable").arg(BatchFile));
}

bool TLogonBatchOptions::Validate() {
  // Absent options are skipped, and the first failing option's message is kept.
  for (TDBLogonOption* option : {SourceLogonOption, DestLogonOption}) {
    if (option && !option->Validate()) {
      ErrorMessage = option->ErrorMessage;
      return false;
    }
  }
  return TBatchOptions::Validate();
}

void TLogonBatchOptions::Create() {
  // The session file as it was, put back when the script cannot be finished after the logons were
  // written (a full disk, a failed rename), so a failed Create changes neither file.
  QFile session(SessionFile);
  const bool existed = session.exists();
  const QByteArray before = existed && session.open(QIODevice::ReadOnly) ? session.readAll() : QByteArray();
  session.close();
  // written turns true only when writeFirst starts, which is after the batch file opened. If
  // opening fails, nothing was written, so nothing is restored.
  bool written = false;
  try {
    WriteScript([&] {
      written = true;
      if (SourceLogonOption) SourceLogonOption->SaveToFile(SessionFile, QStringLiteral("SourceDB"));
      if (DestLogonOption) DestLogonOption->SaveToFile(SessionFile, QStringLiteral("TargetDB"));
    });
  } catch (...) {
    if (written) {
      QSaveFile back(SessionFile);
      // A session file that did not exist before is removed; otherwise its old bytes are written
      // back through QSaveFile.
      if (!existed)
        QFile::remove(SessionFile);
      else if (back.open(QIODevice::WriteOnly) && back.write(before) == before.size())
        back.commit();
    }
    // The original error is always rethrown; a restore that fails adds no error of its own.
    throw;
  }
}

TLogonBatchOptions TLogonBatchFileCreator::NewOptions() const {
  TLogonBatchOptions options;
  // "task" in any case selects "task"; every other name leaves the default "session".
  if (ParamName.toLower() == QStringLiteral("task")) options.ParamName = QStringLiteral("task");
  options.SourceLogonOption = SourceLogonOption;
  options.DestLogonOption = DestLogonOption;
  options.Executable = Executable;
  return options;
}
