/*
 * Checks the save dialog's file name, completes a bare name with the documents folder and an
 * extension, and makes sure the file exists before the dialog closes.
 */
#include "session/USaveSessionDialogLogic.h"

#include <QFile>
#include <QFileInfo>

#include "platform/UAppSettings.h"
#include "platform/UException.h"
#include "platform/UUserFolders.h"

namespace {

// A name counts as having a folder only when it contains "/".
bool HasFolder(const QString& name) { return name.contains(u'/'); }

// Only the file name part is checked, so "my.dir/session" has no extension.
bool HasExtension(const QString& name) { return QFileInfo(name).fileName().contains(u'.'); }

// The empty file the dialog leaves behind proves the place can be written before the save runs.
bool CreateEmptySessionFile(const QString& fileName, QString* error) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write("\n", 1) != 1) {
    *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace

bool TSaveSessionDialogLogic::Accept(QString* message) {
  QString name = FileName.trimmed();
  if (name.isEmpty()) {
    *message = QStringLiteral("Please choose/enter Sessoin file.");
    return false;
  }
  if (!HasFolder(name)) {
    try {
      // Example: "my data" becomes "my_data" appended to the documents folder, and it then gets
      // ".jif" when that is the default extension.
      name = GetUserDocumentsFolder(TAppSettings::ProductName()) + name.replace(u' ', u'_');
    } catch (const Exception& error) {
      *message = error.Message();
      return false;
    }
  }
  if (!HasExtension(name)) name += u'.' + DefaultExtension;
  FileName = name;
  // FileName already holds the completed name, so after a failure below the field shows it.
  if (QFileInfo(name).isFile()) return true;
  QString error;
  if (CreateEmptySessionFile(name, &error)) return true;
  *message = QStringLiteral("Can not create Session file \"%1\": %2, please select another file.").arg(name, error);
  return false;
}
