#pragma once
// Creating the destination table from the structure of the source, on the destination-table step
// of the wizard: the source's sample rows give every column a field type, the destination kind's
// type map turns it into a SQL type, and the "Create Table" dialog (TCreateTableDlg) shows the
// proposal for the user to change and create. TDestTableCreator drives this; TTableCreateHelper
// maps the types; TCreateTableCommand feeds the dialog.
//
//   TDestTableCreator creator(factory);    // the destination's kind, executor and dictionary
//   creator.SetView(&dialogWidget);        // the dialog's widgets, borrowed
//   creator.SetSourceOptions(&source);     // prepared: columns and sample rows read
//   creator.SetSchema(stepSchema);
//   if (creator.Execute()) SelectTable(creator.GetTableName());

#include <QString>
#include <QStringList>
#include <memory>

#include "catalogue/UDorvaneFieldTypeMap.h"
#include "destination/UCreateTableDlg.h"
#include "platform/UNameValueList.h"

class TDBDictionary;
class TDBObjectFactory;
class TSourceOptions;
class TSqlExecutor;
class TTableCreator;

// The proposed table's name and columns.
class TTableCreateHelper {
 public:
  QString Schema;
  QString TableName;
  TNameValueList FieldTypes;  // column name = SQL type
  QStringList FieldNames;     // plain column names; read only while FieldTypes is empty

  TDorvaneFieldTypeMap& FieldTypeMap() { return FFieldTypeMap; }

  // FieldTypes := every line of fieldTypes (column name = field type name, "ftInteger") with the
  // kind's SQL type, in order, then adjusted by the kind's TDBHelper. Logs at debug level
  // "Source DB Type: Query", the list, "Dest DB Type: " + kind and FieldTypes. Throws the class
  // registry's error for a kind without a helper.
  void MapFieldTypes(const TNameValueList& fieldTypes, const QString& kind);

 private:
  TDorvaneFieldTypeMap FFieldTypeMap;
};

// Feeds the dialog with the helper's proposal and shows it.
class TCreateTableCommand {
 public:
  // All borrowed; set before ShowForFieldTypes. SetTableCreator prepares the dialog for it.
  void SetDictionary(TDBDictionary* dictionary) { FDictionary = dictionary; }
  void SetHelper(TTableCreateHelper* helper) { FHelper = helper; }
  void SetTableCreator(TTableCreator* creator);

  TCreateTableDlg& Dialog() { return FDialog; }
  const TCreateTableDlg& Dialog() const { return FDialog; }
  // The columns last handed to the dialog.
  const TNameValueList& Columns() const { return FColumns; }

  // The schema list from the dictionary, the table name cleaned by the creator, the columns: the
  // helper's FieldTypes, or when it has none its FieldNames, each with the creator's DefaultType
  // (an empty name becomes "Field_" + its 0-based position, a repeated one gets "_2", "_3", ...).
  // Then shows the dialog modally; true when a table was created. Throws what the catalogue
  // throws while the schema list is filled.
  bool ShowForFieldTypes();

 private:
  TNameValueList ColumnsFromFieldNames() const;

  TCreateTableDlg FDialog;
  TNameValueList FColumns;
  TDBDictionary* FDictionary = nullptr;    // not owned
  TTableCreateHelper* FHelper = nullptr;   // not owned
  TTableCreator* FTableCreator = nullptr;  // not owned
};

class TDestTableCreator {
 public:
  // The destination's kind ("MsSql"; provider names are taken too), its SQL executor and its
  // dictionary, both borrowed. Creates the kind's table creator (throws the class registry's
  // error for a kind without one) and hands it the executor.
  TDestTableCreator(const QString& kind, TSqlExecutor* executor, TDBDictionary* dictionary);
  // The same from the destination's object factory.
  explicit TDestTableCreator(const TDBObjectFactory& factory);
  TDestTableCreator(const TDestTableCreator&) = delete;
  TDestTableCreator& operator=(const TDestTableCreator&) = delete;
  ~TDestTableCreator();

  // The dialog's widgets, borrowed; the widgets pass the user's actions to Dialog().
  void SetView(TCreateTableView* view);
  TCreateTableDlg& Dialog() { return FCommand.Dialog(); }
  const TCreateTableDlg& Dialog() const { return FCommand.Dialog(); }
  TCreateTableCommand& Command() { return FCommand; }
  TTableCreateHelper& Helper() { return FHelper; }
  TTableCreator& TableCreator() { return *FTableCreator; }
  const QString& Kind() const { return FKind; }

  // The source of the proposal, borrowed; it must have been prepared (columns and sample rows).
  void SetSourceOptions(TSourceOptions* options) { FSourceOptions = options; }
  TSourceOptions* SourceOptions() const { return FSourceOptions; }
  // The schema chosen on the wizard step.
  void SetSchema(const QString& schema) { FSchema = schema; }
  const QString& Schema() const { return FSchema; }

  // The helper takes the schema and the source's SuggestedDestName; the source detects its field
  // types; the helper maps them; the dialog shows the proposal. True when a table was created.
  // Throws what detecting the types and filling the schema list throw.
  bool Execute();
  // The table name of the dialog, trimmed: the name the table was created under.
  QString GetTableName() const;

 private:
  QString FKind;
  std::unique_ptr<TTableCreator> FTableCreator;
  TTableCreateHelper FHelper;
  TCreateTableCommand FCommand;
  TSourceOptions* FSourceOptions = nullptr;  // not owned
  QString FSchema;
};
