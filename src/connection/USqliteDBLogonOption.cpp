/*
 * Keeps the SQLite database file name and the folder a relative name is resolved against. Loading
 * from an INI file resolves against that file's folder, and the command line against the folder
 * current at load; a name read from the registry or a connection resolves against the folder
 * current when it is used. DatabaseFileName does the resolving. The registry, the parameter string
 * and the connection get its absolute result, while SaveToIni writes the name as typed, so a
 * session file keeps relative names relative.
 */
#include "connection/USqliteDBLogonOption.h"

#include <QDir>
#include <QFileInfo>

#include "access/UConnection.h"
#include "platform/UIniFile.h"
#include "platform/UNameValueList.h"
#include "platform/URegistryStore.h"

bool TSqliteDBLogonOption::Validate() {
  if (!Database.trimmed().isEmpty()) return true;
  ErrorMessage = QStringLiteral("Please choose Database.");
  return false;
}

QString TSqliteDBLogonOption::DatabaseFileName() const {
  const QString name = Database.trimmed();
  if (name.isEmpty()) return QString();
  // An empty FBaseFolder means the folder current at the time of the call. absoluteFilePath leaves
  // an absolute name as it is, and cleanPath removes "." and ".." parts: base /data with name
  // ../x.db gives /x.db.
  const QDir base(FBaseFolder.isEmpty() ? QDir::currentPath() : FBaseFolder);
  return QDir::cleanPath(base.absoluteFilePath(name));
}

void TSqliteDBLogonOption::ReadRegistryValues(const TRegistryStore& store) {
  TDBLogonOption::ReadRegistryValues(store);
  Database = store.ReadString(QStringLiteral("Database"));
  // A registry entry is written through DatabaseFileName and so is already absolute; no base
  // folder is kept for it.
  FBaseFolder.clear();
}

void TSqliteDBLogonOption::WriteRegistryValues(TRegistryStore& store) const {
  TDBLogonOption::WriteRegistryValues(store);
  store.WriteString(QStringLiteral("Database"), DatabaseFileName());
}

void TSqliteDBLogonOption::LoadFromIni(const TIniFile& ini, const QString& section) {
  TDBLogonOption::LoadFromIni(ini, section);
  Database = ini.ReadString(section, QStringLiteral("Database"));
  // The INI file's folder lets a relative Database travel with the session file: Database
  // "orders.db" in /work/s.ini resolves to /work/orders.db.
  FBaseFolder = QFileInfo(ini.FileName()).absolutePath();
}

void TSqliteDBLogonOption::SaveToIni(TIniFile& ini, const QString& section) const {
  TDBLogonOption::SaveToIni(ini, section);
  ini.WriteString(section, QStringLiteral("Database"), Database);
}

void TSqliteDBLogonOption::LoadFromParams(const TNameValueList& params) {
  Database = LogonParamValue(params, QStringLiteral("sqlite_database"), QStringLiteral("database"));
  // Captured at load, so a later change of the current folder does not move a file named on the
  // command line.
  FBaseFolder = QDir::currentPath();
}

QString TSqliteDBLogonOption::GetParamString() const {
  return LogonParamPair(QStringLiteral("dbtype"), GetDBTypeName()) +
         LogonParamPair(QStringLiteral("sqlite_database"), DatabaseFileName());
}

void TSqliteDBLogonOption::WriteToConnection(TConnection& connection) const {
  connection.SetDatabase(DatabaseFileName());
}

void TSqliteDBLogonOption::ReadFromConnection(const TConnection& connection) {
  Database = connection.Database();
  FBaseFolder.clear();
}
