#pragma once
// A most-recently-used list of file names kept in a registry key: at most 10 entries, the most
// recent first, no duplicates (names compared exactly). Stored as the values "File1" to "File10"
// of the key; every call reads the store afresh, so windows and runs side by side share the list.

#include <QString>
#include <QStringList>

class TRecentList {
 public:
  static constexpr int MaxCount = 10;

  // An empty key binds nothing: the list is then always empty and Add does nothing.
  void SetKey(const QString& registryKey) { FKey = registryKey; }
  const QString& Key() const { return FKey; }

  // The entries, most recent first.
  QStringList Items() const;
  // Puts fileName first, removing its earlier entry and the entries beyond MaxCount. Throws
  // Exception "Unable to write to <store file>" when the store cannot be written.
  void Add(const QString& fileName);
  // Throws like Add.
  void Remove(const QString& fileName);

 private:
  void Store(const QStringList& items);

  QString FKey;
};
