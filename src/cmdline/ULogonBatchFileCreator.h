#pragma once
// Batch files: a POSIX shell script that runs one saved session unattended through the command
// line, the session's logon stored in its "TargetDB" section so that the run needs no logon
// parameters. The script holds the executable, the session file and the log file, each
// shell-quoted so that any name (blanks, quotes, "$", backticks) reaches the program unchanged;
// it never holds a password (the session file holds it enciphered). The script ends with the
// program's exit code.
//
// The "Create Batch File" dialog is drawn by the window run over these options; the engine only
// validates, derives the names and writes the files.

#include <QString>
#include <functional>

class TDBLogonOption;

class TBatchOptions {
 public:
  virtual ~TBatchOptions() = default;

  QString ParamName = QStringLiteral("session");  // the parameter that names the session file
  QString SessionFile;
  QString LogFile;
  QString BatchFile;
  QString Executable;    // the program the script runs; empty: the running one
  QString ErrorMessage;  // set by Validate when it fails

  // False with ErrorMessage set when a field is missing.
  virtual bool Validate();
  // After Validate, what would make the script fail or Create write in vain: false with
  // ErrorMessage "Session file \"<name>\" not found." or "The folder \"<folder>\" of the log
  // file does not exist." (and the same for the batch file).
  bool CheckFiles();
  // Writes the batch file. Throws EInOutError naming the file when it cannot be written.
  virtual void Create();

  // Session file, log file and batch file names derived from the session file: its extension
  // replaced by ".log" and ".sh" ("run.jif" gives "run.log" and "run.sh"); a name without an
  // extension gets them appended. The extension at the end is replaced, never an equal text in a
  // folder name ("/x.jif.d/run.jif").
  void DeriveNames(const QString& sessionFile);
  // The whole script (LF line ends): "#!/bin/sh", a comment naming the session, and one exec line.
  QString ScriptText(const QString& executable) const;

 protected:
  // The batch file is opened (created or truncated) before anything else is written, so that a
  // path that cannot be written leaves the session file untouched; writeFirst runs between
  // opening and writing.
  void WriteScript(const std::function<void()>& writeFirst);
};

class TLogonBatchOptions : public TBatchOptions {
 public:
  TDBLogonOption* SourceLogonOption = nullptr;  // not owned; absent in this application
  TDBLogonOption* DestLogonOption = nullptr;    // not owned

  // The logon options' own Validate first (their message), then the three names.
  bool Validate() override;
  // Stores the logons in the session file ("SourceDB", "TargetDB"; passwords enciphered), then
  // writes the script. Throws "Unable to write to <session file>" or EInOutError naming the batch
  // file; when the batch file cannot be opened, nothing is written, and when it cannot be finished
  // the session file is put back as it was.
  void Create() override;
};

// One per application: hands each batch dialog the logon options in use.
class TLogonBatchFileCreator {
 public:
  QString ParamName;                            // empty means "session"; "task" for task files
  TDBLogonOption* SourceLogonOption = nullptr;  // not owned
  TDBLogonOption* DestLogonOption = nullptr;    // not owned
  QString Executable;                           // the program the scripts run; empty: the running one

  // Options for a new dialog: the two logon options, the parameter name and the executable.
  TLogonBatchOptions NewOptions() const;
};

// Shell quoting: the text between single quotes, each single quote written '\'' — inside single
// quotes sh gives no character a meaning, so "$", backticks, blanks and backslashes stay as they
// are.
QString ShellQuote(const QString& text);

// The parameter string with the password shown as six asterisks: password="secret" (also where it
// ends a longer name such as mssql_password) becomes password="******"; a string without one is
// returned unchanged.
QString MaskPassword(const QString& paramString);

// The information panel's caption and text for a logon: "<kind> (Target DB)" or
// "<kind> (Source DB)", and the option's parameter string with the password masked.
QString LogonCaption(const TDBLogonOption& option, const QString& role);
QString LogonInfoText(const TDBLogonOption& option);
