#pragma once
// Source options of a JSON file: the data-item path of the node that holds the records and the
// sub-level to which nested objects are opened into columns. The reader is a TJsonReader.
//
// Keys (after those of TFileSourceOptions, in this order):
//   DataItem  data-item path, e.g. "{}|data|orders"; default ""
//   Sublevel  int; default 1 (also for a text that is no integer)
//   ChildArrays  the record's arrays that are rows of child tables, "items,items.discounts";
//                written only when set (see UJsonChildTables.h)
//   ParentKey    the record member that keys the child rows; empty: a generated key

#include <QString>

#include "model/UFileSourceOptions.h"

class TJsonReader;

class TJsonSourceOptions : public TFileSourceOptions {
 public:
  QString DataItem;
  int Sublevel = 1;
  QString ChildArrays;
  QString ParentKey;

  TJsonReader* JsonReader() const;

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  // Same DataItem and Sublevel, then the file comparison.
  bool IsSameAs(const TDataConvertModel& other) const override;

  std::unique_ptr<TDataReader> CreateDataReader() const override;
  // The flags, the file (throws "Can not find file: <path>" or "The file is empty: <path>"), the
  // data item, the sub-level; then SuggestedDestName from the data item. In a "SetTypeNToN" set a
  // data item that names no column in this file is replaced by the file's first child (throws
  // "List index out of bounds (0)" for a file without any).
  void ConfigDataReader() override;

  // DataItem := path; SuggestedDestName := the item name of the path unless it gives none.
  void SetDataItem(const QString& path);

  // After Prepare: "The data item <path> is not in the file "<file>"" when the data item leads
  // nowhere in the document, else empty.
  QString ReadProblem() const override;
  // A run does not read a data item that is not in the file: it would write one row of NULLs.
  void ValidateSelection() override;

  // The destination name a data-item path proposes: the part after the last "|"; when it holds
  // "^", the part before the first "^" in the singular ("Categories" gives "category", "Orders"
  // gives "Order"). So {}|data|orders^0 gives order and {}|data|orders gives orders.
  static QString ItemNameOfDataItem(const QString& path);
  // The data item the source step selects on its own in a file: "[]" (the records) for a file of
  // records (JSON Lines, pretty-printed records, several values) or a document that is an array;
  // for a document that is an object, "{}|" + its member when it has exactly one, else "{}".
  // Throws the errors of reading the file.
  static QString AutoDataItem(const QString& fileName);

 private:
  // The item name of the path, or empty when the path proposes none: "{}", "[]", an empty path, or
  // one whose last element is a bare marker such as []^0.
  static QString ProposedName(const QString& path);
};
