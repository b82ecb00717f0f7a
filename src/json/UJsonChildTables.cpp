/*
 * Turns the arrays of a record that were named as child arrays into rows of tables of their own.
 * Configure parses the path list into TChildTableSpec entries, parents before grandchildren.
 * LearnColumns gathers member names from the first elements of each array over the first records,
 * and FinishColumns puts the key columns in front and fixes each member's column index. ReadRows
 * is then called per record and fills FRows, walking each child array and the grandchild arrays
 * inside its elements. FTables and FRows share indexes: FRows[i] holds the rows of FTables[i].
 */
#include "json/UJsonChildTables.h"

#include "json/UdwsJSON.h"
#include "platform/UException.h"
#include "platform/UStringUtils.h"

namespace {

// The first elements of an array name the columns, as the first records name the record's.
constexpr int LearnedElements = 11;

// Follows the member names down from value; a value that is no object, met before the path ends,
// gives nullptr, and an empty path gives value itself.
const TdwsJSONValue* MemberAt(const TdwsJSONValue* value, const QStringList& path) {
  for (const QString& name : path) {
    if (JsonValueType(value) != jvtObject) return nullptr;
    value = value->Items(name);
  }
  return value;
}

// Containers become their JSON text and scalars their string value; this is both the cell text of
// a row and the sample quoted in errors.
QString ValueText(const TdwsJSONValue* value) {
  return IsJsonContainer(value) ? value->ToString() : value->AsSharedString();
}

QString Quoted(const QString& path) { return u'"' + EscapeControlChars(path) + u'"'; }

// The column name is the array's path or lies inside it (a nested object opened into "a.b.c").
bool IsWithin(const QString& name, const QString& path) {
  // The check at path.size() keeps a sibling with a longer name out: for path "items", both
  // "items" and "items.price" are within, "itemsX" is not.
  return name.size() >= path.size() && name.startsWith(path) && (name.size() == path.size() || name.at(path.size()) == u'.');
}

}  // namespace

void TJsonChildTables::Configure(const QString& paths, const QString& parentKey, int sublevel) {
  FTables.clear();
  FRows.clear();
  FSublevel = sublevel;
  FParentKey = parentKey.trimmed().isEmpty() ? QStringList() : parentKey.trimmed().split(u'.');
  QStringList named;
  // Pieces are trimmed, so " items , addr.phones" names "items" and "addr.phones"; a piece of
  // blanks only is passed over.
  for (const QString& piece : paths.split(u',', Qt::SkipEmptyParts)) {
    const QString path = piece.trimmed();
    if (path.isEmpty()) continue;
    if (named.contains(path)) throw Exception(QStringLiteral("The child array %1 is named twice").arg(Quoted(path)));
    // A member name left empty, as in "a..b" or "items.", is refused.
    if (path.split(u'.').contains(QString()))
      throw Exception(QStringLiteral("The child array %1 has an empty member name").arg(Quoted(path)));
    named.append(path);
  }
  // Parents first, whatever order they were named in: the longest listed path a path continues.
  std::sort(named.begin(), named.end(), [](const QString& a, const QString& b) { return a.count(u'.') < b.count(u'.'); });
  for (const QString& path : std::as_const(named)) {
    TChildTableSpec spec;
    spec.Path = path;
    // Sorting by the count of dots put every possible parent in FTables already. For
    // "items.discounts,items" the spec of "items.discounts" gets Parent 0, Members ["discounts"]
    // and three key columns.
    for (int parent = 0; parent < int(FTables.size()); ++parent) {
      const QString& parentPath = FTables[size_t(parent)].Path;
      if (path.startsWith(parentPath + u'.') && (spec.Parent < 0 || parentPath.size() > FTables[size_t(spec.Parent)].Path.size()))
        spec.Parent = parent;
    }
    // A path whose nearest listed parent is itself a grandchild, such as "a.b.c" with "a" and
    // "a.b" listed, would be a third level.
    if (spec.Parent >= 0 && FTables[size_t(spec.Parent)].Parent >= 0)
      throw Exception(QStringLiteral("The child array %1 lies in a grandchild array: one level of grandchildren at most")
                          .arg(Quoted(path)));
    spec.Members = (spec.Parent < 0 ? path : path.mid(FTables[size_t(spec.Parent)].Path.size() + 1)).split(u'.');
    spec.KeyColumns = spec.Parent < 0 ? 2 : 3;
    FTables.push_back(spec);
  }
  // One row list per table, at the same index as its spec in FTables.
  FRows.resize(FTables.size());
}

QString TJsonChildTables::KeyColumn() const {
  // With key member path ["id", "value"] the column is "parent_id.value"; with a generated key,
  // "parent_record_key".
  return QStringLiteral("parent_") + (FParentKey.isEmpty() ? GeneratedKeyColumn : FParentKey.join(u'.'));
}

// Only arrays of the record itself are tested: a grandchild array lies inside a child's elements,
// never among the record's columns.
bool TJsonChildTables::HoldsColumn(const QString& recordColumn) const {
  for (const TChildTableSpec& table : FTables)
    if (table.Parent < 0 && IsWithin(recordColumn, table.Path)) return true;
  return false;
}

void TJsonChildTables::Flatten(const QString& prefix, const TdwsJSONValue* value, int level, QStringList& names,
                               QStringList* values) {
  // With level 2, {"a":{"b":1}} gives the column "a.b" holding "1"; with level 1 it gives "a"
  // holding the object's JSON text. Arrays are never opened.
  for (int i = 0; i < value->ElementCount(); ++i) {
    const QString name = prefix.isEmpty() ? value->Names(i) : prefix + u'.' + value->Names(i);
    const TdwsJSONValue* member = value->Values(i);
    if (level >= 2 && JsonValueType(member) == jvtObject) {
      Flatten(name, member, level - 1, names, values);
      continue;
    }
    names.append(name);
    if (values) values->append(ValueText(member));
  }
}

const TdwsJSONValue* TJsonChildTables::ArrayOf(int table, const TdwsJSONValue* owner) const {
  return MemberAt(owner, FTables[size_t(table)].Members);
}

void TJsonChildTables::LearnArray(int table, const TdwsJSONValue* array) {
  // A missing, null or non-array value teaches nothing; only the first eleven elements count, and
  // those that are no object are passed over.
  if (JsonValueType(array) != jvtArray) return;
  TChildTableSpec& spec = FTables[size_t(table)];
  const int count = std::min(LearnedElements, array->ElementCount());
  for (int element = 0; element < count; ++element) {
    const TdwsJSONValue* item = array->Elements(element);
    if (JsonValueType(item) != jvtObject) continue;
    QStringList names;
    Flatten(QString(), item, FSublevel, names, nullptr);
    for (const QString& name : std::as_const(names)) {
      if (spec.Columns.contains(name)) continue;
      // A grandchild array is a table of its own, not a column of its parent's rows.
      bool grandchild = false;
      for (const TChildTableSpec& other : FTables)
        if (other.Parent == table && IsWithin(name, other.Members.join(u'.'))) grandchild = true;
      if (!grandchild) spec.Columns.append(name);
    }
    // Each learned element also teaches the grandchild tables from the array inside it, so a
    // grandchild learns from up to eleven arrays per record.
    for (int child = 0; child < int(FTables.size()); ++child)
      if (FTables[size_t(child)].Parent == table) LearnArray(child, ArrayOf(child, item));
  }
}

void TJsonChildTables::LearnColumns(const TdwsJSONValue* record) {
  for (int table = 0; table < int(FTables.size()); ++table)
    if (FTables[size_t(table)].Parent < 0) LearnArray(table, ArrayOf(table, record));
}

void TJsonChildTables::FinishColumns() {
  for (TChildTableSpec& spec : FTables) {
    // Keys come in a fixed order: the parent key, then parent_position for a grandchild, then
    // position; KeyColumns becomes their count, 2 or 3.
    QStringList keys{KeyColumn()};
    if (spec.Parent >= 0) keys.append(ParentPositionColumn);
    keys.append(PositionColumn);
    // A member named like a key column keeps its value under a name of its own.
    QStringList members;
    for (const QString& name : std::as_const(spec.Columns)) {
      QString column = name;
      // The match ignores letter case: members "Position" then "position" become "Position_2" and
      // "position_3".
      for (int n = 2; keys.contains(column, Qt::CaseInsensitive) || members.contains(column, Qt::CaseInsensitive); ++n)
        column = name + u'_' + QString::number(n);
      members.append(column);
    }
    spec.MemberNames = spec.Columns;
    spec.Columns = keys + members;
    spec.KeyColumns = int(keys.size());
    spec.ColumnOfMember.clear();
    // ColumnOfMember is keyed by the name as the elements have it, so ReadArray finds a renamed
    // column from the flattened name.
    for (int member = 0; member < spec.MemberNames.size(); ++member)
      spec.ColumnOfMember.insert(spec.MemberNames.at(member), spec.KeyColumns + member);
  }
}

void TJsonChildTables::ClearRows() {
  FKey.clear();
  for (QList<QStringList>& rows : FRows) rows.clear();
}

void TJsonChildTables::ReadArray(int table, const TdwsJSONValue* owner, const QStringList& keys) {
  const TChildTableSpec& spec = FTables[size_t(table)];
  const TdwsJSONValue* array = ArrayOf(table, owner);
  const TdwsJSONValueType type = JsonValueType(array);
  // A missing or null array gives no rows and no error; an empty one gives none because the loop
  // never runs.
  if (type == jvtUndefined || type == jvtNull) return;
  if (type != jvtArray) throw Exception(QStringLiteral("The child array %1 is no array: %2").arg(Quoted(spec.Path), ValueText(array).left(200)));
  QStringList names;
  QStringList values;
  for (int element = 0; element < array->ElementCount(); ++element) {
    const TdwsJSONValue* item = array->Elements(element);
    if (JsonValueType(item) != jvtObject)
      throw Exception(QStringLiteral("Element %1 of the child array %2 is no object: %3")
                          .arg(element + 1)
                          .arg(Quoted(spec.Path), ValueText(item).left(200)));
    // Cells start as the keys, the 1-based element position, then the text "null" for every member
    // column, so a member the element lacks reads null.
    QStringList row = keys;
    row.append(QString::number(element + 1));
    for (qsizetype column = row.size(); column < spec.Columns.size(); ++column) row.append(QStringLiteral("null"));
    names.clear();
    values.clear();
    Flatten(QString(), item, FSublevel, names, &values);
    // Members first seen past the records that named the columns have no column, as the record's own.
    for (qsizetype i = 0; i < names.size(); ++i)
      if (const auto found = spec.ColumnOfMember.constFind(names.at(i)); found != spec.ColumnOfMember.cend())
        row[*found] = values.at(i);
    // Flattened names without a column, such as a grandchild array's member, are dropped.
    // Grandchild rows get the record key and this element's position, then their own:
    // ["7","2","1",...] for the first discount of the second item.
    FRows[size_t(table)].append(row);
    for (int child = 0; child < int(FTables.size()); ++child)
      if (FTables[size_t(child)].Parent == table) ReadArray(child, item, {keys.first(), QString::number(element + 1)});
  }
}

void TJsonChildTables::ReadRows(const TdwsJSONValue* record, const QString& generatedKey) {
  ClearRows();
  QString key = generatedKey;
  bool keyMissing = false;
  if (!FParentKey.isEmpty()) {
    const TdwsJSONValue* member = MemberAt(record, FParentKey);
    // Objects and arrays cannot key rows, so they count as missing like null or an absent member;
    // the generated key then stays in key and FKey.
    keyMissing = JsonValueType(member) == jvtUndefined || JsonValueType(member) == jvtNull || IsJsonContainer(member);
    if (!keyMissing) key = member->AsString();
  }
  FKey = key;
  // A throw midway leaves no partial rows behind: every table is cleared before the error goes on.
  try {
    for (int table = 0; table < int(FTables.size()); ++table)
      if (FTables[size_t(table)].Parent < 0) ReadArray(table, record, {key});
  } catch (...) {
    ClearRows();
    throw;
  }
  // A record with no usable key member is accepted as long as none of its arrays gave a row.
  if (!keyMissing) return;
  for (const QList<QStringList>& rows : FRows)
    if (!rows.isEmpty()) {
      ClearRows();
      throw Exception(QStringLiteral("The record has child rows but no key %1 for them").arg(Quoted(FParentKey.join(u'.'))));
    }
}
