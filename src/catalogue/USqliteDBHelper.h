#pragma once
// SQLite's dialect: the standard one (names in double quotes, "limit n", the upsert as "insert ...
// on conflict (key) do update"); dates are written as parameters (SQLite stores them as text).

#include "catalogue/UDBHelper.h"

class TSqliteDBHelper : public TStandardDBHelper {
 public:
  // A text bound with its length keeps its NUL characters; texts are UTF-8, so no unpaired
  // surrogate.
  bool StoresNulInText() const override { return true; }
};
