#pragma once
// The JSON file as a table: locates the record node named by the data-item path, counts the rows,
// names the columns by opening the first record up to the sub-level, and delivers one text per
// column and row. Values are the document's texts: numbers as written, null as "null", nested
// objects and arrays as compact JSON.
//
// Data-item path: elements separated by "|": "{}" / "[]" (markers, change nothing), a member
// name, name^i^j (member, then element i, then j), or "[]^i" / "{}^i" (element i; on the first
// element of a line-layout file, record i). "" and "[]" mean every record of the file; "{}" the
// first value only.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

#include "reading/UFileReader.h"

class TdwsJSONValue;
class TJsonArrayStream;
class TJsonChildTables;
class TJsonObjectReader;

class TJsonReader : public TFileReader {
 public:
  TJsonReader();
  ~TJsonReader() override;

  // Throws what the record-reader cache and LocateDataItem throw.
  void Open() override;
  // Lets go of the last record read (its tree and its long values): a reader that read a type
  // sample is opened again for the run, and a record of many megabytes must not wait meanwhile.
  void Close() override;
  int RecordIndex() const override { return FRowIndex + 1; }
  void GotoIndex(int recordNo) override;
  bool HasNext() const override { return FRowIndex < FRowCount; }
  // A record of a line layout that does not parse leaves no values; CheckRecord tells why.
  void Next() override;
  int RowCount() const override { return FRowCount; }
  // Throws "TJsonReader.ColumnValueNoFileName row index <i> out of range, should little than
  // <RowCount>" after the last row. A member the record lacks gives the empty text here ...
  QString ColumnValueNoFileName(int index) const override;
  // ... and "null" here, so that the writer stores NULL for it, not an empty text.
  QString FilteredValue(int index) const override;
  // Throws EdwsJSONParseError for a record that does not parse: the parser's message (with its
  // place inside the record), CR LF, "Can not parse JSON on line <n> in file \"<path>\"".
  void CheckRecord() const override;
  bool HasRecordText() const override { return true; }
  // Records of line layouts: the text as read; rows of a document: the row's node, made into
  // compact JSON only when the bad-rows file asks for it.
  TRecordCopy CopyRecord() const override;
  QString RecordText(const TRecordCopy& copy) const override;

  // Opens with the path and answers whether it names at least one column; closes again.
  bool TryDataItem(const QString& path);
  // Opens with the path "{}" and answers the first child's name; closes again. Throws
  // "List index out of bounds (0)" for a first value without children.
  QString FirstChildName();

  // True for the paths "" and "[]": the file's records themselves.
  bool IsRootLevel() const;
  // After Open: the file's records are rows at its root (a line layout, or a document that is an
  // array).
  bool RecordsAtRoot() const;
  // After Open: the rows are read element by element from the file (see UJsonArrayStream.h)
  // instead of from the whole document's parse.
  bool IsStreamed() const { return FStream != nullptr; }

  QString DataItem;
  int Sublevel = 1;
  // Arrays of the records whose elements are rows of child tables ("items,items.discounts"), and
  // the record member that keys them (empty: a generated key); see UJsonChildTables.h.
  QString ChildArrays;
  QString ParentKey;
  QList<TChildTable> ChildTables() const override;
  TChildRows ChildRows() const override;
  // Columns the session names: read by name from every record even when none of the records
  // that name the columns has them (a member that first appears further down the file).
  QStringList RequiredColumns;
  // For previews and the structure tree: a large document may be read from its head (see
  // TJsonArrayStream::HeadReader), where arrays end after their first eleven elements, instead of
  // being parsed whole.
  bool PreviewHead = false;

  TdwsJSONValue* CurrentValue() const { return FCurrentValue; }
  const QString& LastElementName() const { return FLastElementName; }
  const QString& LastElement() const { return FLastElement; }
  // False after an Open whose data item leads nowhere in a document (an absent member, an
  // element out of range): such a reader gives one row without values. A line layout's path
  // walks its first record only, so there it is always true.
  bool DataItemFound() const { return FDataItemFound; }
  // Names of the located node's children for a structure tree: member names of an object, "{}"
  // for each element of an array, one "{}" for the records of a line-layout file.
  const QStringList& ChildNames() const;

 private:
  void LocateDataItem();
  // A path through an element of a streamed array (name^i, then further): the element alone is
  // parsed, and the rest of the path walked in it. False when the array is not streamed.
  bool LocateInStreamedElement();
  // The head of the document stands for it on the path: no element index past those it keeps.
  bool HeadHoldsPath() const;
  // Open for a streamed array: what LocateDataItem, the row count, the column names and the first
  // row would give from the whole document.
  void OpenStream();
  void SetLastElementOfPath();
  // The record the stream read last becomes the current one.
  void TakeStreamRecord();
  // The stream at record index (0-based), passing the records before it unparsed.
  void MoveStreamTo(int index);
  void CountRows();
  void BuildColumnNames(const QString& prefix, const TdwsJSONValue* value, int level, QStringList& names) const;
  // Line layouts at root level: the names of the first eleven records that parse, merged.
  void BuildRecordColumnNames();
  void AddRequiredColumns();
  void BuildChildNames();
  // The node the current row's values come from.
  const TdwsJSONValue* RowNode() const;
  // Past the end of a line layout's records: the rows end here.
  void EndRowsIfRecordsEnded();
  // The record the record reader moved to becomes the current one (line layouts).
  void TakeRecord();
  // The current row's values, or none past the last row.
  void ReadRow();
  // The child arrays' columns, from a record that names the columns.
  void LearnChildColumns(const TdwsJSONValue* row);
  // After the record's columns: the child tables' columns, and the record's columns without the
  // child arrays and with the generated key.
  void FinishChildTables();
  // The current row's child rows (or why they cannot be made, in FChildError).
  void ReadChildRows();
  void PrepareRowTable();
  void ReadRowValues();
  // The name being built is FNameBuffer's first prefixLength characters.
  void ReadValues(qsizetype prefixLength, const TdwsJSONValue* value, int level);
  // position: the member's place in a record (top level only), or -1.
  void StoreValue(QStringView name, const TdwsJSONValue* value, int position);
  int FindSlot(QStringView name) const;
  void ClearRowValues();
  // CurrentValue := the parse of the record reader's current record, which this reader owns; a
  // record that does not parse leaves no value and its message in FRecordError.
  void ParseCurrentRecord();

  TJsonObjectReader* FRecordReader = nullptr;    // owned by the record-reader or head cache; null when streamed
  std::unique_ptr<TJsonArrayStream> FStream;     // the streamed array's elements, or null
  TdwsJSONValue* FCurrentValue = nullptr;        // inside FRecordReader's root or FCurrentRecord
  std::unique_ptr<TdwsJSONValue> FCurrentRecord; // the record parsed last (line layouts, streamed elements)
  QString FRecordError;                          // why the current record does not parse
  std::unique_ptr<TJsonChildTables> FChildTables;  // null without child arrays
  QString FChildError;                           // why the current record's child rows cannot be made
  QString FLastElementName;
  QString FLastElement;
  bool FDataItemFound = true;
  int FRowCount = 0;
  int FRowIndex = 0;
  mutable QStringList FChildNames;
  // A streamed array's "{}" entries, made when asked for: a run never asks, and a list of
  // millions would cost more memory than the rows.
  mutable int FPendingChildMarkers = 0;

  // The current row's values. Each distinct column name has a slot; a value is filed under the
  // slot of its exact name, else under the first name equal without regard to letter case, so
  // that records spelling a member differently still fill the column, while members that differ
  // only in case (Name and name) keep their own values. Scalar values are views into the current
  // record's tree (which lives until the next record is parsed); only the texts of nested objects
  // and arrays are made, and only for columns that exist. A row costs no allocation but for those.
  QStringList FSlotNames;
  std::vector<int> FColumnSlots;          // column index -> slot
  std::vector<int> FSlotBuckets;          // open addressing over FSlotNames; -1 empty
  // A value at least this long is made into its own text once per row (in FSlotTexts) and shared.
  static constexpr qsizetype SharedValueLength = 4096;  // the parser's SharedTextLength
  std::vector<QStringView> FSlotValues;
  std::vector<char> FSlotPresent;         // the record has the member (its value may be "")
  std::vector<QString> FSlotTexts;  // compact JSON of nested values and long values, viewed by FSlotValues
  std::vector<int> FSlotGuess;            // member position in a record -> its slot last time
  QString FNameBuffer;                    // nested column names are built here
};
