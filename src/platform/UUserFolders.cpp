/*
 * Each function takes a base folder from QStandardPaths. EnsureFolder then appends name,
 * normalizes the path, creates any missing levels and returns the folder with a trailing slash.
 */
#include "platform/UUserFolders.h"

#include <QDir>
#include <QStandardPaths>

#include "platform/UException.h"

namespace {

QString EnsureFolder(const QString& root, const QString& name) {
  // cleanPath removes doubled slashes and the trailing one, which is added back: ".../share" with
  // "App" gives ".../share/App/".
  const QString folder = QDir::cleanPath(root + u'/' + name) + u'/';
  if (!QDir().mkpath(folder)) throw Exception(QStringLiteral("Cannot create \"%1\"").arg(folder));
  return folder;
}

}  // namespace

QString GetUserDataFolder(const QString& name) {
  return EnsureFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), name);
}

QString GetUserDocumentsFolder(const QString& name) {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Used when the platform reports no documents location.
  if (documents.isEmpty()) documents = QDir::homePath() + QStringLiteral("/Documents");
  return EnsureFolder(documents, name);
}
