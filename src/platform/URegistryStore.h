#pragma once
// The current user's registry keys and values: one INI file per user,
// $XDG_CONFIG_HOME/Varnholt/registry.ini, with each key (a path such as
// "Software\Varnholt\Quillmarrow\1To1SessionList") as a section. Key paths and value names are
// found without regard to letter case. Values are texts; integers are stored as decimal text.
//
// Every call reads the file afresh and every change writes it back at once (under a lock file),
// so programs running side by side see each other's changes and none is lost.

#include <QString>
#include <QStringList>

class TRegistryStore {
 public:
  static QString StoreFileName();

  // Makes key the current key. A missing key is created when canCreate is set (and then the
  // call is true); otherwise the call is false and the current key is unchanged.
  bool OpenKey(const QString& key, bool canCreate);
  void CloseKey() { FCurrentKey.clear(); }
  const QString& CurrentKey() const { return FCurrentKey; }

  bool KeyExists(const QString& key) const;
  // Removes the key with all its sub-keys; false when it did not exist.
  bool DeleteKey(const QString& key);
  // Names of the direct sub-keys of the current key.
  QStringList GetKeyNames() const;

  // Values of the current key. A missing value reads as empty text or as the default.
  bool ValueExists(const QString& name) const;
  QString ReadString(const QString& name) const;
  int ReadInteger(const QString& name, int defaultValue = 0) const;
  QStringList GetValueNames() const;
  // Throw Exception "Unable to write to <store file>" when the store cannot be written.
  void WriteString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, int value);
  bool DeleteValue(const QString& name);

 private:
  static QString Normalize(const QString& key);
  void RequireOpenKey() const;

  QString FCurrentKey;
};
