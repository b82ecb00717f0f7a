/*
 * Keeps one record reader per file path, reused while the version text matches and rebuilt in
 * place when it changes; the oldest addition is dropped to make room.
 */
#include "json/UJsonNodeCache.h"

#include <algorithm>
#include <vector>

#include "json/UJsonArrayStream.h"
#include "json/UJsonObjectReader.h"
#include "reading/UBlockTextReader.h"

namespace {

struct TCacheEntry {
  QString FileName;
  QString Version;
  std::unique_ptr<TJsonObjectReader> Reader;
};

std::vector<TCacheEntry>& Entries() {
  static std::vector<TCacheEntry> entries;
  return entries;
}

}  // namespace

TJsonObjectReader* TJsonNodeCache::GetReader(const QString& fileName) {
  auto& entries = Entries();
  const QString version = FileVersionText(fileName);
  auto found = std::find_if(entries.begin(), entries.end(), [&](const TCacheEntry& entry) { return entry.FileName == fileName; });
  if (found != entries.end() && found->Version == version) return found->Reader.get();

  // If CreateReader throws, nothing changes and a stale entry keeps its old reader.
  std::unique_ptr<TJsonObjectReader> reader = TJsonObjectReader::CreateReader(fileName);
  TJsonObjectReader* result = reader.get();
  // Replacing keeps the entry's place in eviction order and frees the old reader.
  if (found != entries.end()) {
    found->Reader = std::move(reader);
    found->Version = version;
    return result;
  }
  // Erasing only past MaxReaders lets the list reach 21.
  if (static_cast<int>(entries.size()) > MaxReaders) entries.erase(entries.begin());
  entries.push_back({fileName, version, std::move(reader)});
  return result;
}

int TJsonNodeCache::Count() { return static_cast<int>(Entries().size()); }

void TJsonNodeCache::Clear() {
  Entries().clear();
  TJsonArrayStream::ClearScans();
}
