#pragma once
// The destination options of every session type: schema and table (TDestSchemaOptions,
// TDestTableOptions), load type and update key, an optional SQL script file written instead of
// the database, and the destination field list (TDestOptions). Before a run they fill the
// destination table's structure from the catalogue, apply the field list to it and choose the
// writer: the database writer of the destination kind, or the SQL script writer.
//
// Keys, written in this order after those of TDestSchemaOptions and TDestTableOptions:
//   DestFields  one item per field, joined by "|"; an item is name*sqltype*format*nullif, the SQL
//               type taken from the structure (empty when the table has no such column). Example:
//               id*int**|created*datetime*yyyy-mm-dd*|note*varchar(MAX)**NULL
//               An item whose NULLIF ends with a blank is followed by one more "*", as reading
//               trims every item.
// Reading "DestFields" (when empty, the older key "Fields"; when both are empty the field list is
// left as it is): the separator inside items is "*" when the text holds one, else the first of
// ",", "#" that it holds, else "*". An item of three parts is the older form name*sqltype*nullif;
// the SQL type is never read back.
//
// Ownership: the options own the two option parts, the destination structure, its date-format
// matcher and both writers; the writer chosen by SelectWriter stays theirs. They borrow the
// destination object factories, which must outlive them.

#include <QString>
#include <QStringList>
#include <memory>

#include "model/UDestOptions.h"
#include "platform/UNameValueList.h"

class TDBConvertObjectFactory;
class TDBObjectFactory;
class TDBTableStruct;
class TDBWriter;
class TDestSchemaOptions;
class TDestTableOptions;
class TSqlWriter;
class TTableDateFormatMatcher;

class TTableDestOptions : public TDestOptions {
 public:
  // Bound to no destination database: the form the class registry creates by name. The session
  // object factory makes its table options with its destination factories instead.
  TTableDestOptions();
  // Bound to the given factories (borrowed; either may be null, see below). Takes the default
  // schema from the factory's dictionary; when the destination connection is closed and the
  // dictionary needs it for that answer, the schema starts empty. Creates the database writer of
  // the convert factory's kind (none while that factory has no connection) and throws the class
  // registry's error when the kind has no writer.
  TTableDestOptions(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory);
  ~TTableDestOptions() override;

  TDestSchemaOptions& SchemaOptions() const { return *FSchemaOptions; }
  TDestTableOptions& TableOptions() const { return *FTableOptions; }
  // The destination structure, rebuilt by every Prepare; owned.
  TDBTableStruct* TableStruct() const { return FTableStruct.get(); }
  TDBObjectFactory* Factory() const { return FFactory; }

  QString GetSchema() const;
  QString GetTable() const;
  QString GetLoadType() const;
  QString GetUpdateKey() const;
  QString GetSaveToSqlFile() const;
  QString GetSqlToSqlEncoding() const;
  // Every column of the table with its SQL type (column=type), and their names, in table order,
  // as the last Prepare read them.
  TNameValueList GetAllFieldTypes() const;
  QStringList GetAllFieldNames() const;

  // Throws "TTableDestOptions.SaveToFile: a field name, format or NULLIF value cannot hold "|" or
  // "*": <item>" before writing anything, since such a value would come back as other fields or
  // parts.
  void SaveToIni(TIniFile& ini, const QString& section) const override;
  // Throws "TTableDestOptions.LoadFromFile, Parse Fields Error." for a "DestFields" item of fewer
  // than three parts; the items before it stay added.
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  // Same schema, the same five table texts, the same field names, and each field the same format
  // and NULLIF value (letter case counts).
  bool IsSameAs(const TDataConvertModel& other) const override;
  // Clears the structure; for a non-empty table fills it from the catalogue (schema, table, load
  // type, update key, columns and types) and, when the field list is not empty, applies the field
  // names, formats and NULLIF values to it. Throws the catalogue's errors (a table that does not
  // exist, a lost connection), and "TTableDestOptions.Prepare: no destination database for table
  // <table>" when the options have no destination factory.
  void Prepare() override;
  // The model's description, then the structure's field types and the table's SQL types.
  QString GetDescription() const override;

  void CreateWriters() override;
  void FreeWriters() override;
  // The SQL script writer (file name, encoding, structure) when SaveToSqlFile is set, otherwise
  // the database writer (structure). Throws "TTableDestOptions.SelectWriter: no destination
  // database writer" when the database is wanted and the options have none.
  void SelectWriter() override;
  // False only for the load type "Struct Only".
  bool NeedConvert() const override;
  // "DB: " + the destination connection's description + ", Table: " + [schema "."] table, both
  // trimmed; the schema and its dot are left out when empty.
  QString GetLocation() const override;
  // The trimmed table name.
  QString GetItemName() const override;
  // Appends every column of the table with the format "auto detect", which only its date fields keep.
  void AddAllFieldsAutoDetect() override;
  // With CreateMissingTables, a table that does not exist is created from the source's selected
  // columns (TTableProposal) through the kind's table creator, and its statement logged at info
  // level to the command line's log before the first record. An existing table is never changed.
  // Throws the creator's and the server's errors.
  void EnsureDestination(const TSourceOptions& source) override;
  // The table has columns in the catalogue.
  bool TableExists() const;

  // A run of the command line with create_table=1: destination tables that do not exist are made
  // from the data (Prepare then leaves a missing table's structure empty instead of failing).
  static inline bool CreateMissingTables = false;

 private:
  QString DestFieldsText() const;
  void ReadDestFields(const QString& text);

  TDBObjectFactory* FFactory = nullptr;                // not owned
  TDBConvertObjectFactory* FConvertFactory = nullptr;  // not owned
  // Declared in the order of construction; the writers are destroyed first, since they point to
  // the structure.
  std::unique_ptr<TDestSchemaOptions> FSchemaOptions;
  std::unique_ptr<TDestTableOptions> FTableOptions;
  std::unique_ptr<TDBTableStruct> FTableStruct;
  std::unique_ptr<TTableDateFormatMatcher> FMatcher;
  std::unique_ptr<TDBWriter> FDBWriter;
  std::unique_ptr<TSqlWriter> FSqlWriter;
};
