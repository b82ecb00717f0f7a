#pragma once
// The catalogue reader of one database kind: schemas, tables, views, the columns of a table with
// their SQL type texts, and a full table description (TTableInfo) with nullability, primary key,
// identity columns, defaults and indexes; plus the statements that name a table. The class of a
// kind is found by name through the class registry ("U" + kind + "DBDictionary.T" + kind +
// "DBDictionary") and bound to the connection it reads, which it borrows.
//
// TDBDictionary reads generically through the access layer's catalogue listings; each kind
// replaces what its own catalogue answers better. Catalogue errors (a lost connection) propagate
// as the access layer raises them; a table that does not exist gives empty results.

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/UNameValueList.h"
#include "platform/UObject.h"

class TConnection;
class TDBDictionary;
class TDBHelper;
class TUniDataSet;

// One table as the catalogue describes it. Truth values in the lists are "-1" and "0".
class TTableInfo {
 public:
  TTableInfo(QString schemaName, QString tableName)
      : SchemaName(std::move(schemaName)), TableName(std::move(tableName)) {}

  QString SchemaName;            // as passed in
  QString TableName;             // as passed in
  QStringList FieldNames;        // catalogue order
  TNameValueList FieldTypes;     // column = SQL type text
  TNameValueList NotNulls;       // column = "-1" (no NULL allowed) or "0"
  TNameValueList PrimaryKeys;    // column = "-1" for the primary key's columns
  TNameValueList AutoIncs;       // column = "-1" for identity (auto-increment, serial) columns
  TNameValueList DefaultValues;  // column = default expression as stored (empty when none)
  TNameValueList IndexColumns;   // index = its columns joined by "," in key order
  TNameValueList IndexTypes;     // index = "UNIQUE" or "NON_UNIQUE"; the generic reader also
                                 // lists every column with "No"

  // "-1" or "0".
  static QString TruthText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }
  // The column after the index's other columns in IndexColumns.
  void AppendIndexColumn(const QString& index, const QString& column);
  // The index's IndexTypes entry: "UNIQUE" or "NON_UNIQUE".
  void SetIndexType(const QString& index, bool unique) {
    IndexTypes.SetValue(index, unique ? QStringLiteral("UNIQUE") : QStringLiteral("NON_UNIQUE"));
  }
};

// Whatever holds the dictionary of one database kind (the database object factory of the kind,
// above the catalogue); the table structure reads the catalogue through it.
class TDictionaryProvider {
 public:
  virtual ~TDictionaryProvider() = default;
  virtual QString GetDBType() const = 0;
  // Borrowed; null when there is none.
  virtual TDBDictionary* GetDictionary() const = 0;
};

class TDBDictionary : public TObject {
 public:
  TDBDictionary();
  ~TDBDictionary() override;

  // The dictionary of the connection's kind (DBKindOfProvider of its provider name; none gives the
  // kind ""), bound to it; the caller owns it. Throws the registry's error when the kind has none.
  static std::unique_ptr<TDBDictionary> CreateOfConnection(TConnection* connection);

  // Remembers the connection and creates the TDBHelper of its provider (throws the registry's
  // error when the kind has none).
  virtual void SetConnection(TConnection* connection);
  TConnection* Connection() const { return FConnection; }
  TDBHelper* Helper() const { return FHelper.get(); }

  // The indexes of the table into IndexColumns and IndexTypes, through the catalogue listings;
  // the primary key's index is one of them.
  virtual void ReadIndexes(const QString& schema, const QString& table, TTableInfo& info);
  virtual void ReadExtra(const QString& schema, const QString& table, TTableInfo& info);
  // Every schema or table name passes through here before it restricts a catalogue listing.
  virtual QString NormalizeName(const QString& name) const { return name; }
  virtual QString GetConnectionDescription() const = 0;
  virtual QStringList GetSchemas() = 0;
  virtual QString GetDefaultSchema() = 0;
  virtual QStringList GetTables(const QString& schema) = 0;
  virtual QStringList GetViews(const QString& schema) = 0;
  // column name = SQL type text, one line per column in catalogue order.
  virtual TNameValueList GetDBFieldTypes(const QString& schema, const QString& table);
  // The caller owns the result.
  virtual std::unique_ptr<TTableInfo> GetTableInfo(const QString& schema, const QString& table);
  // In index order, the column of every unique single-column index (the primary key's
  // included); indexes over several columns are left out.
  virtual QStringList GetUniqueKeyColumns(const QString& schema, const QString& table);
  // "drop table " + qualified name.
  virtual QString GetDropTableSql(const QString& schema, const QString& table) const;

  // The schema last chosen in the database browser; empty until one is. The create-table dialog
  // proposes it before GetDefaultSchema.
  QString CurrentSchema;

  // The helper's quoted, qualified name ("[dbo].[orders]").
  QString GetQualifiedName(const QString& schema, const QString& table) const;
  // "select * from " + qualified name.
  QString GetSelectAllSql(const QString& schema, const QString& table) const;
  // "select count(1) from " + qualified name.
  QString GetCountSql(const QString& schema, const QString& table) const;
  // The result column names of GetSelectAllSql + " where 1=0"; any error gives an empty list.
  QStringList GetFieldNames(const QString& schema, const QString& table) const;
  // False for the providers "access", "sqlite", "dbf" (letter case ignored).
  bool SupportsSchemas() const;
  QString GetDatabaseName() const;

  // The SQL type text of a column: decimal and numeric as type(precision,scale); varchar,
  // nvarchar, varbinary (and, with generic set, varchar2, nvarchar2, vargraphic) as
  // type(length), a length of -1 written MAX when maxToMax is set; char and nchar as
  // type(length); every other type by its name. The type name is lower-cased first; with
  // decimalByContains a type containing "decimal" or "numeric" counts as one.
  static QString TypeText(const QString& dataType, const QString& precision, const QString& scale,
                          const QString& length, bool maxToMax, bool generic, bool decimalByContains);

 protected:
  // The field's value in the current row, as text.
  static QString FieldText(const TUniDataSet& row, const QString& field);
  // The text between single quotes, its quotes escaped by the helper: a schema or table name put
  // into a catalogue statement can never change what the statement does.
  QString Literal(const QString& text) const;

 private:
  TConnection* FConnection = nullptr;  // not owned
  std::unique_ptr<TDBHelper> FHelper;
};
