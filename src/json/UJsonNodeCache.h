#pragma once
// The record readers of recently used files, so that layout detection and the parse of a large
// document happen once per file version. At most 21 files are held; adding one more evicts the
// oldest addition. A file is known by its path (compared exactly: names that differ in letter
// case are different files here) and its version (last-write time to the second, and size).
// Main thread only.

#include <QString>

class TJsonObjectReader;

class TJsonNodeCache {
 public:
  static constexpr int MaxReaders = 20;

  // The reader of the file, made anew when the file is not cached or changed. The cache owns it;
  // it stays valid until a later call evicts or replaces it. Throws the reader's construction
  // errors, and then caches nothing.
  static TJsonObjectReader* GetReader(const QString& fileName);
  static int Count();
  // Frees every reader, and forgets the first passes and heads of streamed documents.
  static void Clear();
};
