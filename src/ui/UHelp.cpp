/*
 * Turns help page names into files and opens them, or the exception log, with the desktop's
 * default program. HelpFile tries each folder of HelpFolders in order and takes the first existing
 * file. OpenHelp and OpenExceptionFile turn each failure into a single message box.
 */
#include "ui/UHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/UApp.h"
#include "platform/UException.h"
#include "ui/UDesktop.h"
#include "ui/UMessageBoxes.h"

namespace {

QString PageFileName(const QString& page) {
  // An empty page means the index; ".html" is added only when missing, so both "logon" and
  // "logon.html" give "logon.html".
  const QString name = page.isEmpty() ? THelpPages::Index : page;
  return name.endsWith(QStringLiteral(".html")) ? name : name + QStringLiteral(".html");
}

void Open(QWidget* parent, const QString& fileName) {
  if (!TDesktop::OpenFile(fileName))
    TMessageBoxes::ShowError(
        parent, QStringLiteral("No program of this desktop opened \"%1\".").arg(QDir::toNativeSeparators(fileName)));
}

}  // namespace

QStringList HelpFolders() {
  // cleanPath resolves "..": a program in /opt/q/bin searches /opt/q/bin/help, then
  // /opt/q/share/quillmarrow/help, then the compile-time source folder.
  const QString programFolder = QCoreApplication::applicationDirPath();
  return {
      QDir::cleanPath(programFolder + QStringLiteral("/help")),
      QDir::cleanPath(programFolder + QStringLiteral("/../share/quillmarrow/help")),
      QStringLiteral(QUILLMARROW_HELP_SOURCE_DIR),
  };
}

QString HelpFile(const QString& page) {
  const QString name = PageFileName(page);
  for (const QString& folder : HelpFolders())
    if (const QFileInfo file(folder + u'/' + name); file.isFile()) return file.absoluteFilePath();
  return QString();
}

void OpenHelp(QWidget* parent, const QString& page) {
  const QString fileName = HelpFile(page);
  if (fileName.isEmpty()) {
    TMessageBoxes::ShowError(parent, QStringLiteral("The help page \"%1\" is missing. It was looked for in:\n%2")
                                         .arg(PageFileName(page), HelpFolders().join(u'\n')));
    return;
  }
  Open(parent, fileName);
}

void OpenExceptionFile(QWidget* parent) {
  QString fileName;
  try {
    // A failure to work out the log's name shows its message and opens nothing.
    fileName = TApp::ExceptionFileName();
  } catch (const Exception& error) {
    TMessageBoxes::ShowError(parent, error.Message());
    return;
  }
  if (!QFileInfo::exists(fileName)) {
    TMessageBoxes::Show(parent, QStringLiteral("There is no exception file yet: no error has been logged to \"%1\".")
                                    .arg(QDir::toNativeSeparators(fileName)));
    return;
  }
  Open(parent, fileName);
}
