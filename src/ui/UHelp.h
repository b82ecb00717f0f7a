#pragma once
// "Content" and "Open Exception File" of the main window: the HTML help pages and the window run's
// error log, each handed to the desktop's default program (TDesktop). Failures are one message
// box over parent, naming the file.
//
// The help pages are the files of docs/help/. The build copies them into the folder "help" beside
// the executable, an installation into <prefix>/share/quillmarrow/help; a build run from its tree
// also finds them in the source tree.

#include <QString>
#include <QStringList>

class QWidget;

// Page names of OpenHelp.
struct THelpPages {
  static inline const QString Index = QStringLiteral("index");
  static inline const QString Logon = QStringLiteral("logon");
  static inline const QString Wizard1To1 = QStringLiteral("wizard-1-to-1");
  static inline const QString WizardNTo1 = QStringLiteral("wizard-n-to-1");
  static inline const QString SessionsAndCommandLine = QStringLiteral("sessions-and-command-line");
  static inline const QString BatchFilesAndScheduledRuns = QStringLiteral("batch-files-and-scheduled-runs");
};

// The folders searched for the help pages, in order.
QStringList HelpFolders();
// The file of a page ("logon" or "logon.html"; empty: the index) in the first folder that holds
// it; empty when none does.
QString HelpFile(const QString& page = QString());

// Opens the help page; a page that is missing, or that no program opens: one message.
void OpenHelp(QWidget* parent, const QString& page = QString());
// Opens the window run's "exception.log" (TApp::ExceptionFileName); when there is none yet, says
// so instead.
void OpenExceptionFile(QWidget* parent);
