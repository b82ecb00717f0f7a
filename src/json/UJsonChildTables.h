#pragma once
// Arrays of a record that become rows of tables of their own: child tables.
//
// A child array is named by its member path inside the record, levels separated by "."
// ("items", "addr.phones"). A path that continues a listed one ("items.discounts") names an array
// inside each element of that one: a grandchild table, one level deep at most. The rows of a
// child table carry the record's key, the element's 1-based "position", then the element's
// members opened to the sub-level as the record's are (nested objects into "a.b" columns, arrays
// as their JSON text). A grandchild's rows carry the record's key, the position of the element
// they are in ("parent_position"), and their own position. The key column is "parent_" + the key
// member's name, or "parent_record_key" when the records have no key member and each gets a
// generated one (a UUID, in the record's own "record_key" column).
//
// What bad input does (ReadRows throws, and the reader refuses the record with that message):
//   - a missing, null or empty array: no rows, the record is written alone;
//   - a member that is there but is no array, or an element that is no object: refused;
//   - a record with rows whose key member is missing or null: refused;
//   - a key that repeats: for the table's key to refuse (the tables made for children have one).
// The columns of a child table are the members of the elements of the first records that have
// the array, as the record's own columns are those of the first records.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class TdwsJSONValue;

struct TChildTableSpec {
  QString Path;             // as named: "items", "items.discounts"
  int Parent = -1;          // the child table it is a grandchild of; -1: a child of the record
  QStringList Members;      // the path inside the record, or inside an element of the parent
  QStringList Columns;      // key columns first, then the members'
  QStringList MemberNames;  // the members' names as the elements have them, for Columns after the keys
  QHash<QString, int> ColumnOfMember;  // MemberNames -> their index in Columns
  int KeyColumns = 2;       // 2: key, position; 3: key, parent_position, position
};

class TJsonChildTables {
 public:
  static inline const QString GeneratedKeyColumn = QStringLiteral("record_key");
  static inline const QString PositionColumn = QStringLiteral("position");
  static inline const QString ParentPositionColumn = QStringLiteral("parent_position");

  // paths: the child arrays, separated by ","; parentKey: the record member that keys them ("."
  // between levels), empty for a generated key. Throws Exception for an empty or repeated path, or
  // a path three levels down (a grandchild's child).
  void Configure(const QString& paths, const QString& parentKey, int sublevel);
  bool IsEmpty() const { return FTables.empty(); }
  bool GeneratesKeys() const { return FParentKey.isEmpty(); }
  // The name of the key column in the child tables.
  QString KeyColumn() const;

  // Adds the members of the arrays' first elements in a record to the tables' columns.
  void LearnColumns(const TdwsJSONValue* record);
  // After the last LearnColumns: the key columns go first, and members named like them are renamed.
  void FinishColumns();
  // Whether the record's own column of this name is one of the child arrays (or inside one): it
  // is not a column of the record then.
  bool HoldsColumn(const QString& recordColumn) const;

  // The rows of every table for a record; key: the generated key (ignored for a key member).
  // Throws Exception naming the fault for bad input (see above).
  void ReadRows(const TdwsJSONValue* record, const QString& generatedKey);
  void ClearRows();

  const std::vector<TChildTableSpec>& Tables() const { return FTables; }
  const std::vector<QList<QStringList>>& Rows() const { return FRows; }
  // The key of the record ReadRows read last; empty when it had none.
  const QString& Key() const { return FKey; }

 private:
  // The element's members as columns: name and value text, nested objects opened to level.
  static void Flatten(const QString& prefix, const TdwsJSONValue* value, int level, QStringList& names,
                      QStringList* values);
  void LearnArray(int table, const TdwsJSONValue* array);
  void ReadArray(int table, const TdwsJSONValue* owner, const QStringList& keys);
  const TdwsJSONValue* ArrayOf(int table, const TdwsJSONValue* owner) const;

  std::vector<TChildTableSpec> FTables;
  std::vector<QList<QStringList>> FRows;
  QString FKey;
  QStringList FParentKey;  // the key member's path
  int FSublevel = 1;
};
