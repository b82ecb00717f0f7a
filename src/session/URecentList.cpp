/*
 * Keeps the recent file list in the values File1 to File10 of one registry key. Items reads them,
 * Add and Remove edit the list as read, and Store writes it back slot by slot.
 */
#include "session/URecentList.h"

#include "platform/URegistryStore.h"

namespace {

// Position 0 is stored as "File1".
QString ValueName(int position) { return QStringLiteral("File%1").arg(position + 1); }

}  // namespace

QStringList TRecentList::Items() const {
  QStringList items;
  TRegistryStore store;
  if (FKey.isEmpty() || !store.OpenKey(FKey, false)) return items;
  for (int i = 0; i < MaxCount; ++i) {
    const QString item = store.ReadString(ValueName(i));
    // Empty slots and repeated names are skipped, so with File3 empty, File4 becomes the third
    // item.
    if (!item.isEmpty() && !items.contains(item)) items.append(item);
  }
  return items;
}

void TRecentList::Add(const QString& fileName) {
  if (FKey.isEmpty() || fileName.isEmpty()) return;
  QStringList items = Items();
  items.removeAll(fileName);
  items.prepend(fileName);
  Store(items.mid(0, MaxCount));
}

void TRecentList::Remove(const QString& fileName) {
  if (FKey.isEmpty()) return;
  QStringList items = Items();
  if (items.removeAll(fileName) > 0) Store(items);
}

void TRecentList::Store(const QStringList& items) {
  TRegistryStore store;
  store.OpenKey(FKey, true);
  // Slots past the list are deleted: after Remove takes one of 4 entries, File4 no longer exists.
  for (int i = 0; i < MaxCount; ++i) {
    // Each write rewrites the store file: unchanged entries are left alone.
    if (i < items.size()) {
      if (store.ReadString(ValueName(i)) != items.at(i)) store.WriteString(ValueName(i), items.at(i));
    }
    else if (store.ValueExists(ValueName(i)))
      store.DeleteValue(ValueName(i));
  }
}
