#include "json/UJsonReader.h"

#include <QSet>
#include <QUuid>

#include "json/UJsonArrayStream.h"
#include "json/UJsonChildTables.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonObjectReader.h"
#include "json/UdwsJSON.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UStringUtils.h"

namespace {

const QString ObjectMarker = QStringLiteral("{}");
const QString ArrayMarker = QStringLiteral("[]");

bool IsMarker(const QString& element) { return element == ObjectMarker || element == ArrayMarker; }

bool IsObject(const TdwsJSONValue* value) { return JsonValueType(value) == jvtObject; }

// The first element is an object: the array's elements are rows (or, nested, column groups).
bool IsArrayOfObjects(const TdwsJSONValue* value) {
  return JsonValueType(value) == jvtArray && JsonElementCount(value) >= 1 && IsObject(JsonElements(value, 0));
}

// Marks a record copy whose text is a streamed element as written: the bad-rows file shows it as
// compact JSON, as it shows the rows of a parsed document.
const char StreamedElement = 0;

// Adds the names of one more record (or element) that no earlier one had, letter case ignored.
// Within one record the names are all kept: members "Name" and "name" are two columns.
void MergeColumnNames(const QStringList& names, QSet<QString>& seen, QStringList& merged) {
  QStringList added;
  for (const QString& name : names)
    if (!seen.contains(name.toCaseFolded())) added.append(name);
  for (const QString& name : std::as_const(added)) seen.insert(name.toCaseFolded());
  merged.append(added);
}

}  // namespace

TJsonReader::TJsonReader() { FHasFieldNames = true; }

TJsonReader::~TJsonReader() = default;

bool TJsonReader::IsRootLevel() const { return DataItem.isEmpty() || DataItem == ArrayMarker; }

void TJsonReader::Open() {
  LogFileInfo();
  FRowIndex = 0;
  FRowCount = 0;
  FColumnNames.clear();
  FChildNames.clear();
  FPendingChildMarkers = 0;
  FCurrentValue = nullptr;
  FCurrentRecord.reset();
  FRecordError.clear();
  FChildError.clear();
  FChildTables.reset();
  if (!ChildArrays.trimmed().isEmpty()) {
    FChildTables = std::make_unique<TJsonChildTables>();
    FChildTables->Configure(ChildArrays, ParentKey, Sublevel);
  }
  FRecordReader = nullptr;
  FStream = TJsonArrayStream::Open(FFileName, DataItem);
  if (FStream) {
    OpenStream();
    return;
  }
  if (!LocateInStreamedElement()) {
    if (PreviewHead && HeadHoldsPath()) FRecordReader = TJsonArrayStream::HeadReader(FFileName);
    if (!FRecordReader) FRecordReader = TJsonNodeCache::GetReader(FFileName);
    // The cached reader is shared: another user may have left it anywhere in the file.
    FRecordReader->MoveTo(0);
    LocateDataItem();
  }
  CountRows();
  PrepareRowTable();
  if (FRowCount <= 0) return;
  const bool records = IsRootLevel() && FRecordReader->IsLineBased();
  if (records) {
    BuildRecordColumnNames();
  } else {
    BuildColumnNames(QString(), FCurrentValue, Sublevel, FColumnNames);
    if (JsonValueType(FCurrentValue) != jvtArray) LearnChildColumns(FCurrentValue);
    for (int element = 0; element <= 10 && element < FRowCount && JsonValueType(FCurrentValue) == jvtArray; ++element)
      LearnChildColumns(JsonElements(FCurrentValue, element));
  }
  AddRequiredColumns();
  FinishChildTables();
  BuildChildNames();
  PrepareRowTable();
  if (records) {
    FRecordReader->MoveTo(0);
    ParseCurrentRecord();
  }
  ReadRowValues();
}

void TJsonReader::OpenStream() {
  SetLastElementOfPath();
  FDataItemFound = true;
  FRowCount = FStream->RecordCount();
  PrepareRowTable();
  // As for a parsed array: the first eleven elements name the columns, merged.
  QSet<QString> seen;
  FStream->Rewind();
  for (int element = 0; element <= 10 && FStream->Next(); ++element) {
    const std::unique_ptr<TdwsJSONValue> value = FStream->TakeValue();
    if (!value) continue;  // reported when the element is read as a row
    QStringList names;
    BuildColumnNames(QString(), value.get(), Sublevel, names);
    MergeColumnNames(names, seen, FColumnNames);
    LearnChildColumns(value.get());
  }
  AddRequiredColumns();
  FinishChildTables();
  FPendingChildMarkers = FRowCount;
  PrepareRowTable();
  FStream->Rewind();
  FStream->Next();
  TakeStreamRecord();
  ReadRowValues();
}

bool TJsonReader::HeadHoldsPath() const {
  for (const QString& element : SplitString(DataItem, QStringLiteral("|"))) {
    const QStringList indexes = element.split(u'^').mid(1);
    for (const QString& index : indexes)
      if (index.toInt() > 10) return false;
  }
  return true;
}

void TJsonReader::SetLastElementOfPath() {
  FLastElementName.clear();
  FLastElement.clear();
  if (DataItem.isEmpty()) return;
  // Streamed paths hold no element indexes: the last element is the name.
  FLastElementName = FLastElement = SplitString(DataItem, QStringLiteral("|")).last();
}

void TJsonReader::TakeStreamRecord() {
  FCurrentRecord = FStream->TakeValue();
  FRecordError = FStream->Error();
  FCurrentValue = FRecordError.isEmpty() ? FCurrentRecord.get() : nullptr;
  if (FRecordError.isEmpty()) return;
  TLog::GetLogger().Debug(QStringLiteral("TJsonReader.Next, ") + FRecordError);
  TLog::GetLogger().Debug(QStringLiteral("Text: ") + FStream->RecordText());
}

void TJsonReader::MoveStreamTo(int index) {
  if (FStream->ReadCount() == index + 1) return;  // there already
  if (FStream->ReadCount() > index) FStream->Rewind();
  bool read = true;
  while (read && FStream->ReadCount() <= index) read = FStream->Next(FStream->ReadCount() == index);
  // The file holds fewer elements than it was counted with (it changed since): the rows end here.
  if (!read) FRowCount = std::min(FRowCount, FStream->ReadCount());
  TakeStreamRecord();
}

void TJsonReader::BuildRecordColumnNames() {
  // Records further down may have members the first lacks: as for the elements of an array, the
  // first eleven records name the columns, without reading the whole file.
  QSet<QString> seen;
  FRecordReader->Reset();
  for (int record = 0; record <= 10 && FRecordReader->HasNext(); ++record) {
    FRecordReader->Next();
    std::unique_ptr<TdwsJSONValue> value;
    try {
      value = TdwsJSONValue::ParseRecord(FRecordReader->RecordText());
    } catch (const EdwsJSONParseError&) {
      continue;  // reported when the record is read as a row
    }
    QStringList names;
    BuildColumnNames(QString(), value.get(), Sublevel, names);
    MergeColumnNames(names, seen, FColumnNames);
    LearnChildColumns(value.get());
  }
}

void TJsonReader::AddRequiredColumns() {
  for (const QString& name : std::as_const(RequiredColumns)) {
    if (name.isEmpty() || (AddFileNameColumn && name == QStringLiteral("FileName"))) continue;
    if (FColumnNames.contains(name, Qt::CaseInsensitive)) continue;
    FColumnNames.append(name);
  }
}

void TJsonReader::LocateDataItem() {
  FCurrentValue = FRecordReader->RootValue();
  FLastElementName.clear();
  FLastElement.clear();
  FDataItemFound = true;
  if (DataItem.isEmpty()) return;
  try {
    const QStringList elements = SplitString(DataItem, QStringLiteral("|"));
    // A path into the first record of a line layout cannot go on when that record does not parse.
    const bool intoFirstRecord = !IsRootLevel() && !elements.first().contains(u'^');
    if (intoFirstRecord && !FRecordReader->RootValue() && !FRecordReader->FirstRecordError().isEmpty())
      throw EdwsJSONParseError(FRecordReader->FirstRecordError() + QStringLiteral("\r\nCan not parse JSON on line 1"));
    for (qsizetype i = 0; i < elements.size(); ++i) {
      const QString& element = elements.at(i);
      FLastElementName = FLastElement = element;
      if (IsMarker(element)) continue;
      QStringList indexes;
      if (element.contains(u'^')) {
        FLastElementName = TextBefore(element, QStringLiteral("^"));
        indexes = TextAfter(element, QStringLiteral("^")).split(u'^');
        if (i == 0 && FRecordReader->IsLineBased()) {
          FRecordReader->MoveTo(StrToInt(indexes.first()));
          FCurrentRecord = FRecordReader->EndReached() ? nullptr : TdwsJSONValue::ParseRecord(FRecordReader->RecordText());
          FCurrentValue = FCurrentRecord.get();
        }
      }
      if (!IsMarker(FLastElementName)) FCurrentValue = JsonItems(FCurrentValue, FLastElementName);
      for (const QString& index : indexes)
        if (JsonValueType(FCurrentValue) == jvtArray) FCurrentValue = JsonElements(FCurrentValue, StrToInt(index));
    }
    FDataItemFound = FCurrentValue || FRecordReader->IsLineBased();
  } catch (const Exception& error) {
    TLog::GetLogger().Debug(QStringLiteral("JsonReader.LocateDataItem: ") + error.Message());
    throw;
  }
}

bool TJsonReader::LocateInStreamedElement() {
  if (DataItem.isEmpty()) return false;
  const QStringList elements = SplitString(DataItem, QStringLiteral("|"));
  qsizetype indexed = 0;
  while (indexed < elements.size() && !elements.at(indexed).contains(u'^')) ++indexed;
  if (indexed == elements.size()) return false;
  // Indexes that are no numbers fail as LocateDataItem words it.
  QList<int> indexes;
  for (const QString& element : elements.mid(indexed)) {
    for (const QString& index : element.split(u'^').mid(1)) {
      bool number = false;
      indexes.append(index.toInt(&number));
      if (!number || indexes.last() < 0) return false;
    }
  }
  const QString& element = elements.at(indexed);
  const QString name = TextBefore(element, QStringLiteral("^"));
  QStringList arrayPath = elements.mid(0, indexed);
  if (!IsMarker(name)) arrayPath.append(name);
  const std::unique_ptr<TJsonArrayStream> stream = TJsonArrayStream::Open(FFileName, arrayPath.join(u'|'));
  if (!stream) return false;

  const int first = indexes.first();
  stream->Rewind();
  bool read = true;
  while (read && stream->ReadCount() <= first) read = stream->Next(stream->ReadCount() == first);
  if (read) {
    FCurrentRecord = stream->TakeValue();
    // An element that does not parse fails the path, as it fails the parse of the whole document.
    if (!FCurrentRecord) throw EdwsJSONParseError(stream->Error());
  }
  FCurrentValue = FCurrentRecord.get();
  FLastElementName = name;
  FLastElement = element;
  // The rest of the path, walked in the element as LocateDataItem walks it.
  qsizetype next = 1;
  for (const QString& index : element.split(u'^').mid(2)) {
    Q_UNUSED(index);
    if (JsonValueType(FCurrentValue) == jvtArray) FCurrentValue = JsonElements(FCurrentValue, indexes.at(next));
    ++next;
  }
  for (qsizetype i = indexed + 1; i < elements.size(); ++i) {
    const QString& step = elements.at(i);
    FLastElementName = FLastElement = step;
    if (IsMarker(step)) continue;
    const QStringList stepIndexes = step.split(u'^').mid(1);
    if (!stepIndexes.isEmpty()) FLastElementName = TextBefore(step, QStringLiteral("^"));
    if (!IsMarker(FLastElementName)) FCurrentValue = JsonItems(FCurrentValue, FLastElementName);
    for (qsizetype j = 0; j < stepIndexes.size(); ++j, ++next)
      if (JsonValueType(FCurrentValue) == jvtArray) FCurrentValue = JsonElements(FCurrentValue, indexes.at(next));
  }
  FDataItemFound = FCurrentValue != nullptr;
  return true;
}

void TJsonReader::CountRows() {
  if (JsonValueType(FCurrentValue) == jvtArray)
    FRowCount = IsArrayOfObjects(FCurrentValue) ? JsonElementCount(FCurrentValue) : 1;
  else if (IsRootLevel())
    FRowCount = FRecordReader->RecordCount();
  else
    FRowCount = 1;
}

void TJsonReader::BuildColumnNames(const QString& prefix, const TdwsJSONValue* value, int level, QStringList& names) const {
  const QString memberPrefix = prefix.isEmpty() ? QString() : prefix + u'.';
  switch (JsonValueType(value)) {
    case jvtUndefined:
      return;
    case jvtArray: {
      if (!IsArrayOfObjects(value)) {
        names.append(prefix.isEmpty() ? FLastElementName : prefix);
        return;
      }
      // Records further down may have members the first lacks: the first eleven elements name
      // the columns, without scanning the whole array.
      QSet<QString> seen;
      const int last = std::min(10, JsonElementCount(value));
      for (int element = 0; element <= last; ++element) {
        QStringList elementNames;
        BuildColumnNames(prefix, JsonElements(value, element), level, elementNames);
        MergeColumnNames(elementNames, seen, names);
      }
      return;
    }
    case jvtObject:
      for (int i = 0; i < value->ElementCount(); ++i) {
        const QString name = memberPrefix + value->Names(i);
        const TdwsJSONValue* child = value->Values(i);
        if (level >= 2 && IsJsonContainer(child))
          BuildColumnNames(name, child, level - 1, names);
        else
          names.append(name);
      }
      return;
    default:
      names.append(prefix.isEmpty() ? FLastElementName : prefix);
  }
}

const QStringList& TJsonReader::ChildNames() const {
  if (FPendingChildMarkers > 0) {
    FChildNames.reserve(FChildNames.size() + FPendingChildMarkers);
    for (; FPendingChildMarkers > 0; --FPendingChildMarkers) FChildNames.append(ObjectMarker);
  }
  return FChildNames;
}

void TJsonReader::BuildChildNames() {
  if (IsRootLevel() && FRecordReader->IsLineBased()) {
    FChildNames.append(ObjectMarker);
    return;
  }
  const int count = JsonElementCount(FCurrentValue);
  for (int i = 0; i < count; ++i)
    FChildNames.append(IsObject(FCurrentValue) ? FCurrentValue->Names(i) : ObjectMarker);
}

void TJsonReader::PrepareRowTable() {
  FSlotNames.clear();
  FColumnSlots.clear();
  // A power of two at least twice the columns, every bucket empty (a table grown by resize would
  // hold 0, the first slot, in its new buckets).
  size_t buckets = 64;
  while (buckets < static_cast<size_t>(FColumnNames.size()) * 2) buckets *= 2;
  FSlotBuckets.assign(buckets, -1);
  for (const QString& name : std::as_const(FColumnNames)) {
    size_t bucket = qHash(QStringView(name)) & (FSlotBuckets.size() - 1);
    while (FSlotBuckets[bucket] >= 0 && FSlotNames.at(FSlotBuckets[bucket]) != name)
      bucket = (bucket + 1) & (FSlotBuckets.size() - 1);
    if (FSlotBuckets[bucket] < 0) {
      FSlotBuckets[bucket] = static_cast<int>(FSlotNames.size());
      FSlotNames.append(name);
    }
    FColumnSlots.push_back(FSlotBuckets[bucket]);
  }
  FSlotValues.assign(FSlotNames.size(), QStringView());
  FSlotPresent.assign(FSlotNames.size(), char(0));
  FSlotTexts.assign(FSlotNames.size(), QString());
  FSlotGuess.assign(64, -1);
}

int TJsonReader::FindSlot(QStringView name) const {
  const size_t mask = FSlotBuckets.size() - 1;
  for (size_t bucket = qHash(name) & mask; FSlotBuckets[bucket] >= 0; bucket = (bucket + 1) & mask)
    if (FSlotNames.at(FSlotBuckets[bucket]) == name) return FSlotBuckets[bucket];
  // Rare: a member spelled in another letter case than the column, or no column at all.
  for (int slot = 0; slot < FSlotNames.size(); ++slot)
    if (name.compare(FSlotNames.at(slot), Qt::CaseInsensitive) == 0) return slot;
  return -1;
}

void TJsonReader::ClearRowValues() {
  std::fill(FSlotValues.begin(), FSlotValues.end(), QStringView());
  std::fill(FSlotPresent.begin(), FSlotPresent.end(), char(0));
}

void TJsonReader::ReadRowValues() {
  ClearRowValues();
  FNameBuffer.clear();
  ReadValues(0, FCurrentValue, Sublevel);
  ReadChildRows();
}

void TJsonReader::LearnChildColumns(const TdwsJSONValue* row) {
  if (FChildTables && JsonValueType(row) == jvtObject) FChildTables->LearnColumns(row);
}

void TJsonReader::FinishChildTables() {
  if (!FChildTables) return;
  FChildTables->FinishColumns();
  FColumnNames.removeIf([&](const QString& name) { return FChildTables->HoldsColumn(name); });
  if (FChildTables->GeneratesKeys() && !FColumnNames.contains(TJsonChildTables::GeneratedKeyColumn))
    FColumnNames.append(TJsonChildTables::GeneratedKeyColumn);
}

void TJsonReader::ReadChildRows() {
  FChildError.clear();
  if (!FChildTables) return;
  FChildTables->ClearRows();
  const TdwsJSONValue* row = RowNode();
  if (JsonValueType(row) != jvtObject) return;
  QString key;
  if (FChildTables->GeneratesKeys()) {
    key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const int slot = FindSlot(TJsonChildTables::GeneratedKeyColumn); slot >= 0) {
      FSlotTexts[size_t(slot)] = key;
      FSlotValues[size_t(slot)] = FSlotTexts[size_t(slot)];
      FSlotPresent[size_t(slot)] = 1;
    }
  }
  try {
    FChildTables->ReadRows(row, key);
  } catch (const Exception& error) {
    FChildError = error.Message();
  }
}

QList<TChildTable> TJsonReader::ChildTables() const {
  QList<TChildTable> tables;
  if (!FChildTables) return tables;
  for (const TChildTableSpec& spec : FChildTables->Tables()) tables.append({spec.Path, spec.Parent, spec.Columns, spec.KeyColumns});
  return tables;
}

TChildRows TJsonReader::ChildRows() const {
  if (!FChildTables) return {};
  return {FChildTables->Key(), FChildTables->Rows()};
}


void TJsonReader::StoreValue(QStringView name, const TdwsJSONValue* value, int position) {
  static_assert(SharedValueLength == TdwsJSONValue::SharedTextLength);
  // Records of one file mostly list their members in the same order: the slot the member at this
  // position had last time is checked before any hashing.
  int slot = -1;
  const bool guessable = position >= 0 && position < static_cast<int>(FSlotGuess.size());
  if (guessable) {
    const int guess = FSlotGuess[position];
    if (guess >= 0 && FSlotNames.at(guess) == name) slot = guess;
  }
  if (slot < 0) {
    slot = FindSlot(name);
    if (guessable) FSlotGuess[position] = slot;
  }
  if (slot < 0) return;
  FSlotPresent[size_t(slot)] = 1;
  if (IsJsonContainer(value)) {
    FSlotTexts[slot] = value->ToString();
    FSlotValues[slot] = FSlotTexts[slot];
  } else if (const QStringView text = value->AsStringView(); text.size() >= SharedValueLength) {
    // Made once and shared from then on (mostly a piece of the record's own text): the reading
    // thread, the type sample and the converter each ask for it, and a value of many megabytes
    // must not be copied for each of them.
    FSlotTexts[slot] = value->AsSharedString();
    FSlotValues[slot] = FSlotTexts[slot];
  } else {
    FSlotValues[slot] = text;
  }
}

void TJsonReader::ReadValues(qsizetype prefixLength, const TdwsJSONValue* value, int level) {
  const QStringView ownName = prefixLength == 0 ? QStringView(FLastElementName) : QStringView(FNameBuffer).left(prefixLength);
  switch (JsonValueType(value)) {
    case jvtUndefined:
      return;
    case jvtArray: {
      const int element = level == Sublevel ? FRowIndex : 0;
      const TdwsJSONValue* row = JsonElements(value, element);
      if (!IsObject(row)) {
        StoreValue(ownName, value, -1);
        return;
      }
      value = row;
      break;
    }
    case jvtObject:
      break;
    default:
      StoreValue(ownName, value, -1);
      return;
  }
  for (int i = 0; i < value->ElementCount(); ++i) {
    const TdwsJSONValue* child = value->Values(i);
    const bool leaf = level < 2 || !IsJsonContainer(child);
    if (prefixLength == 0 && leaf) {
      StoreValue(value->NameView(i), child, i);
      continue;
    }
    FNameBuffer.truncate(prefixLength);
    if (prefixLength > 0) FNameBuffer.append(u'.');
    FNameBuffer.append(value->NameView(i));
    if (leaf)
      StoreValue(FNameBuffer, child, -1);
    else
      ReadValues(FNameBuffer.size(), child, level - 1);
  }
}

void TJsonReader::ParseCurrentRecord() {
  FCurrentValue = nullptr;
  FCurrentRecord.reset();
  FRecordError.clear();
  try {
    FCurrentRecord = TdwsJSONValue::ParseRecord(FRecordReader->RecordText());
  } catch (const Exception& error) {
    FRecordError = error.Message() + QStringLiteral("\r\nCan not parse JSON on line ") +
                   QString::number(FRecordReader->LineNo()) + QStringLiteral(" in file \"") + EscapeControlChars(FFileName) + u'"';
    TLog::GetLogger().Debug(QStringLiteral("TJsonReader.Next, ") + FRecordError);
    TLog::GetLogger().Debug(QStringLiteral("Text: ") + FRecordReader->RecordText());
    return;
  }
  FCurrentValue = FCurrentRecord.get();
}

void TJsonReader::EndRowsIfRecordsEnded() {
  // The file holds fewer records than it was counted with (it changed since): the rows end here,
  // instead of repeating the last record's values.
  if (FRecordReader->EndReached() && FRowIndex < FRowCount) FRowCount = FRowIndex;
}

void TJsonReader::GotoIndex(int recordNo) {
  FRowIndex = recordNo - 1;
  if (FStream) {
    if (FRowIndex >= 0 && FRowIndex < FRowCount) MoveStreamTo(FRowIndex);
  } else if (IsRootLevel()) {
    FRecordReader->MoveTo(FRowIndex);
    TakeRecord();
  }
  ReadRow();
}

void TJsonReader::Next() {
  ++FRowIndex;
  if (FStream) {
    if (FRowIndex < FRowCount) MoveStreamTo(FRowIndex);
  } else if (IsRootLevel() && FRecordReader->HasNext()) {
    FRecordReader->Next();
    TakeRecord();
  }
  ReadRow();
}

void TJsonReader::TakeRecord() {
  if (!FRecordReader->IsLineBased()) return;
  EndRowsIfRecordsEnded();
  ParseCurrentRecord();
}

void TJsonReader::ReadRow() {
  if (FRowIndex < FRowCount)
    ReadRowValues();
  else
    ClearRowValues();
}

void TJsonReader::Close() {
  ClearRowValues();
  if (FChildTables) FChildTables->ClearRows();
  for (QString& text : FSlotTexts) text = QString();
  if (FCurrentRecord) {
    FCurrentValue = nullptr;
    FCurrentRecord.reset();
  }
}

QString TJsonReader::ColumnValueNoFileName(int index) const {
  if (FRowIndex > FRowCount - 1)
    throw Exception(QStringLiteral("TJsonReader.ColumnValueNoFileName row index %1 out of range, should little than %2")
                        .arg(FRowIndex)
                        .arg(FRowCount));
  const int slot = FColumnSlots.at(index);
  const QStringView value = FSlotValues.at(slot);
  // A nested or long value's text was made for this row already: shared, not copied.
  const QString& text = FSlotTexts.at(slot);
  if (!value.isEmpty() && value.data() == text.constData() && value.size() == text.size()) return text;
  return value.toString();
}

QString TJsonReader::FilteredValue(int index) const {
  const QString value = ColumnValue(index);
  if (index < FColumnNames.size() && !FSlotPresent.at(size_t(FColumnSlots.at(index)))) return QStringLiteral("null");
  return value;
}

void TJsonReader::CheckRecord() const {
  if (!FRecordError.isEmpty()) throw EdwsJSONParseError(FRecordError);
  if (!FChildError.isEmpty()) throw Exception(FChildError);
}

const TdwsJSONValue* TJsonReader::RowNode() const {
  if (JsonValueType(FCurrentValue) == jvtArray) {
    const TdwsJSONValue* row = JsonElements(FCurrentValue, FRowIndex);
    if (IsObject(row)) return row;
  }
  return FCurrentValue;
}

TRecordCopy TJsonReader::CopyRecord() const {
  TRecordCopy copy;
  if (FStream) {
    // The element's text, not its node: the node is freed when the next element is read, maybe
    // on another thread than the one that files the copy.
    copy.Text = FStream->RecordText();
    copy.Source = &StreamedElement;
  } else if (IsRootLevel() && FRecordReader && FRecordReader->IsLineBased())
    copy.Text = FRecordReader->RecordText();
  else
    copy.Source = RowNode();
  return copy;
}

QString TJsonReader::RecordText(const TRecordCopy& copy) const {
  if (copy.Source == &StreamedElement) {
    try {
      return TdwsJSONValue::ParseRecord(copy.Text)->ToString();
    } catch (const EdwsJSONParseError&) {
      return copy.Text;
    }
  }
  if (copy.Source) return JsonToString(static_cast<const TdwsJSONValue*>(copy.Source));
  return copy.Text;
}

bool TJsonReader::RecordsAtRoot() const {
  if (FStream) return FStream->RootIsArray();
  return FRecordReader && (FRecordReader->IsLineBased() || JsonValueType(FRecordReader->RootValue()) == jvtArray);
}

bool TJsonReader::TryDataItem(const QString& path) {
  DataItem = path;
  Open();
  const bool found = !FColumnNames.isEmpty();
  Close();
  return found;
}

QString TJsonReader::FirstChildName() {
  DataItem = ObjectMarker;
  Open();
  if (FChildNames.isEmpty()) throw Exception(QStringLiteral("List index out of bounds (0)"));
  const QString name = FChildNames.first();
  Close();
  return name;
}
