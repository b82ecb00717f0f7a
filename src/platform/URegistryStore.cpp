/*
 * Emulates a registry in an INI file under the user's configuration folder: each key path,
 * stripped of its outer backslashes, is a section, and each value is a line in it. Reads open a
 * fresh TIniFile on each call, so they see the file as it is at that moment. Changes go through
 * ChangeStore, which holds a lock file while it reads, edits and writes the store. The value
 * operations need an open key, set by OpenKey.
 */
#include "platform/URegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <functional>

#include "platform/UException.h"
#include "platform/UIniFile.h"

namespace {

// Holds the lock file while a change reads, edits and writes the store.
void ChangeStore(const std::function<void(TIniFile&)>& change) {
  const QString fileName = TRegistryStore::StoreFileName();
  // The folder must exist before the lock file can be created in it.
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  QLockFile lock(fileName + QStringLiteral(".lock"));
  // A lock file older than 10 seconds, such as one left by a crashed process, may be taken over as
  // stale.
  lock.setStaleLockTime(10000);
  if (!lock.tryLock(10000)) throw Exception(QStringLiteral("Unable to write to %1").arg(fileName));
  // The store is read only once the lock is held, so a change made by another process is not
  // overwritten.
  TIniFile ini(fileName);
  change(ini);
  ini.UpdateFile();
}

}  // namespace

QString TRegistryStore::StoreFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Varnholt/registry.ini");
}

QString TRegistryStore::Normalize(const QString& key) {
  // Example: "\Software\Tool\" becomes "Software\Tool".
  QString path = key;
  while (path.startsWith(u'\\')) path.remove(0, 1);
  while (path.endsWith(u'\\')) path.chop(1);
  return path;
}

void TRegistryStore::RequireOpenKey() const {
  Q_ASSERT_X(!FCurrentKey.isEmpty(), "TRegistryStore", "no key is open");
}

bool TRegistryStore::OpenKey(const QString& key, bool canCreate) {
  const QString path = Normalize(key);
  if (!KeyExists(path)) {
    if (!canCreate) return false;
    ChangeStore([&](TIniFile& ini) { ini.AddSection(path); });
  }
  FCurrentKey = path;
  return true;
}

bool TRegistryStore::KeyExists(const QString& key) const {
  return TIniFile(StoreFileName()).SectionExists(Normalize(key));
}

bool TRegistryStore::DeleteKey(const QString& key) {
  const QString path = Normalize(key);
  const QString prefix = path + u'\\';
  bool found = false;
  ChangeStore([&](TIniFile& ini) {
    for (const QString& section : ini.ReadSections()) {
      // Removes the key itself and every key below it; the prefix ends in a backslash, so deleting
      // "A" does not remove "AB".
      if (section.compare(path, Qt::CaseInsensitive) == 0 || section.startsWith(prefix, Qt::CaseInsensitive)) {
        ini.EraseSection(section);
        found = true;
      }
    }
  });
  return found;
}

QStringList TRegistryStore::GetKeyNames() const {
  RequireOpenKey();
  const QString prefix = FCurrentKey + u'\\';
  QStringList names;
  for (const QString& section : TIniFile(StoreFileName()).ReadSections()) {
    if (!section.startsWith(prefix, Qt::CaseInsensitive)) continue;
    // Only the first path part below the open key is a child name: with key "A", the sections
    // "A\B" and "A\B\C" give "B" once.
    const QString name = section.mid(prefix.size()).section(u'\\', 0, 0);
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names.append(name);
  }
  return names;
}

bool TRegistryStore::ValueExists(const QString& name) const {
  RequireOpenKey();
  return TIniFile(StoreFileName()).ValueExists(FCurrentKey, name);
}

QString TRegistryStore::ReadString(const QString& name) const {
  RequireOpenKey();
  return TIniFile(StoreFileName()).ReadString(FCurrentKey, name);
}

int TRegistryStore::ReadInteger(const QString& name, int defaultValue) const {
  RequireOpenKey();
  return TIniFile(StoreFileName()).ReadInteger(FCurrentKey, name, defaultValue);
}

QStringList TRegistryStore::GetValueNames() const {
  RequireOpenKey();
  return TIniFile(StoreFileName()).ReadSection(FCurrentKey);
}

void TRegistryStore::WriteString(const QString& name, const QString& value) {
  RequireOpenKey();
  ChangeStore([&](TIniFile& ini) { ini.WriteString(FCurrentKey, name, value); });
}

void TRegistryStore::WriteInteger(const QString& name, int value) { WriteString(name, QString::number(value)); }

bool TRegistryStore::DeleteValue(const QString& name) {
  RequireOpenKey();
  bool found = false;
  ChangeStore([&](TIniFile& ini) {
    // Checked before deleting, since DeleteKey returns nothing.
    found = ini.ValueExists(FCurrentKey, name);
    ini.DeleteKey(FCurrentKey, name);
  });
  return found;
}
