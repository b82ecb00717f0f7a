#pragma once
// Per-user folders. Each result ends with "/" and exists when the call returns.

#include <QString>

// $XDG_DATA_HOME/<name>/ (normally ~/.local/share/<name>/). Throws Exception
// "Cannot create \"<folder>\"" when the folder cannot be made.
QString GetUserDataFolder(const QString& name);

// <documents folder>/<name>/, where the documents folder is the desktop's (normally ~/Documents).
// Same failure as GetUserDataFolder.
QString GetUserDocumentsFolder(const QString& name);
