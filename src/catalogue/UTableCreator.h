#pragma once
// CREATE TABLE and CREATE INDEX for one database kind, from a table description (TTableInfo), and
// the naming rules of the create-table dialog: how a proposed table or column name is cleaned, how
// an entered name is checked, and which column types and type modes are offered. TTableCreator
// holds the generic algorithm; each kind supplies its pieces ("U" + kind + "TableCreator.T" + kind
// + "TableCreator", created through TDBObjectFactory::CreateTableCreator).
//
// Construction fills the lists through the kind's virtual operations, so a concrete creator calls
// Initialize at the end of its own constructor. The creator borrows the table description and the
// SQL executor; it owns its database helper.
//
//   auto creator = TDBObjectFactory::CreateTableCreator("Sqlite");
//   creator->SetExecutor(&executor);
//   creator->SetTableInfo(&info);          // FieldNames, FieldTypes, PrimaryKeys, ... filled
//   creator->Execute();                    // BuildSql, then CREATE TABLE and CREATE INDEX
//   log(creator->GetSql());
//
// Table and column names are quoted by the kind's helper, index and constraint names as the kind
// decides (QuoteObjectName), and every default value is a quoted, escaped text literal, so none
// of them can change what a statement does. Column types are written as given: they are SQL the
// user chose.
//
// The config.ini setting "DefaultFieldType" replaces every kind's DefaultType: it is one setting
// for the program, like the type map's text columns.

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/UObject.h"

class TDBHelper;
class TSqlExecutor;
class TTableInfo;

// The column being written.
struct TFieldInfo {
  QString Name;
  QString FieldType;  // SQL type text
  bool NotNull = false;
  bool PrimaryKey = false;
  bool AutoInc = false;
  QString DefaultValue;
};

class TTableCreator : public TObject {
 public:
  TTableCreator();
  ~TTableCreator() override;

  // Borrowed; BuildSql rewrites its NotNulls (the not-null rule).
  void SetTableInfo(TTableInfo* tableInfo) { FTableInfo = tableInfo; }
  TTableInfo* TableInfo() const { return FTableInfo; }

  // The not-null rule, the create statement and the index statements of the current TableInfo.
  // The not-null rule replaces the description's NotNulls: the primary key's columns and the
  // column of every unique index over one column, nothing else. Throws what the kind's clauses
  // throw (SQLite: an auto-increment column that is not the whole primary key).
  void BuildSql();
  // BuildSql, then BeforeExecute, the create statement, the index statements (their results not
  // checked), AfterExecute. Throws the executor's error of the create statement (no index is made
  // then) or of an index statement (the table exists then). True when the create statement ran.
  bool Execute();
  // CreateSql + CR LF + every index statement followed by CR LF.
  QString GetSql() const;

  // Proposed names cleaned: quote and invalid characters removed, replace characters made "_",
  // cut to the kind's maximum, then AdjustName.
  QString NormalizeTableName(const QString& name) const;
  QString NormalizeFieldName(const QString& name) const;
  // An error message ("Table Name length can not > 255.", "Field Name can not contain char \" ...
  // \".", ...), or empty when the name is acceptable. Lengths are counted as NameLength does.
  QString ValidateTableName(const QString& name) const;
  QString ValidateFieldName(const QString& name) const;
  QString ValidateIndexName(const QString& name) const;
  // Whether a column of this type may not belong to a primary key (case ignored, whole text).
  bool IsNoKeyType(const QString& type) const;

  const QString& CreateSql() const { return FCreateSql; }
  const QStringList& IndexSqls() const { return FIndexSqls; }
  const QStringList& FinalFieldNames() const { return FFinalFieldNames; }
  const QString& DefaultType() const { return FDefaultType; }
  const QStringList& FieldTypeList() const { return FFieldTypeList; }
  const QStringList& TypeModeChoices() const { return FTypeModeChoices; }
  const QStringList& NoKeyTypes() const { return FNoKeyTypes; }
  const QStringList& QuoteChars() const { return FQuoteChars; }
  const QStringList& InvalidChars() const { return FInvalidChars; }
  const QStringList& ReplaceChars() const { return FReplaceChars; }
  const QStringList& WideReplaceChars() const { return FWideReplaceChars; }
  TDBHelper* DBHelper() const { return FDBHelper.get(); }

  // The operations each kind may override.
 protected:
  virtual void BeforeExecute() {}
  virtual void AfterExecute() {}
  virtual std::unique_ptr<TDBHelper> CreateDBHelper() const = 0;
  // The helper's GetQualifiedName of the table description's schema and table.
  virtual QString GetQualifiedTableName() const;
  // The type written for FieldInfo's column; the base writes the type as given.
  virtual QString MapFieldType(const QString& type) const { return type; }
  // The clause of FieldInfo's default value, the value as an escaped text literal; the base
  // writes " default '" + the value with its quotes doubled + "'".
  virtual QString GetDefaultClause() const;
  // The clause that makes FieldInfo's column number itself. When the kind's clause declares the
  // primary key too, the statement gets no separate primary-key constraint.
  virtual QString GetAutoIncClause() const = 0;
  virtual QString GetTableSuffix() const { return QString(); }
  // False for kinds whose index names share one name space per schema: an index name that does
  // not end with the table name (case ignored) then gets "_" + table name.
  virtual bool IndexNameWithoutTable() const { return true; }
  // Fills FFieldTypeList and sets FDefaultType.
  virtual void FillFieldTypes() = 0;
  virtual void FillNoKeyTypes() = 0;

 public:
  virtual void SetExecutor(TSqlExecutor* executor) { FExecutor = executor; }
  virtual int GetMaxTableNameLength() const { return 255; }
  // Also the limit of index and constraint names.
  virtual int GetMaxFieldNameLength() const { return 255; }

 protected:
  virtual QString AdjustName(const QString& name) const { return name; }

 public:
  virtual bool SupportsAutoInc() const { return false; }
  virtual bool SupportsDefaultValue() const { return true; }
  virtual bool SupportsNotNull() const { return true; }
  virtual bool SupportsIndexes() const { return true; }

  // What the kinds add to those operations.

  // The length of a name as the kind's limits count it; the base counts UTF-16 code units.
  virtual int NameLength(const QString& name) const { return static_cast<int>(name.size()); }
  // The longest start of the name that is at most maxLength long as NameLength counts, never
  // ending in half a character.
  virtual QString CutName(const QString& name, int maxLength) const;

 protected:
  // An index or constraint name as it stands in a statement; the base quotes it with the
  // helper's QuoteName.
  virtual QString QuoteObjectName(const QString& name) const;
  // The column list of an index statement; the base: the helper's JoinQuotedNames.
  virtual QString IndexColumnList(const QStringList& columns) const;

  // Fills the lists (FillFieldTypes, FillNoKeyTypes, the character lists), creates the helper,
  // builds TypeModeChoices and applies the default field type of config.ini to DefaultType.
  void Initialize();

  TFieldInfo FFieldInfo;    // the column being written
  int FKeyColumnCount = 0;  // primary-key columns of the statement being built
  QString FCreateSql;
  QStringList FIndexSqls;
  QStringList FQuoteChars;
  QStringList FInvalidChars;
  QStringList FReplaceChars;
  QStringList FWideReplaceChars;
  QStringList FFinalFieldNames;
  QString FDefaultType;
  QStringList FFieldTypeList;
  QStringList FTypeModeChoices;
  QStringList FNoKeyTypes;
  TTableInfo* FTableInfo = nullptr;   // not owned
  TSqlExecutor* FExecutor = nullptr;  // not owned
  std::unique_ptr<TDBHelper> FDBHelper;

 private:
  void ApplyNotNullRule();
  void MakeFinalFieldNames();
  void BuildCreateSql();
  void BuildIndexSqls();
  void ReadFieldInfo(const QString& finalName);
  QString ConstraintName() const;
  QString IndexName(const QString& indexName) const;
  QString NormalizeName(const QString& name, int maxLength) const;
  QString ValidateName(const QString& name, const QString& what, int maxLength) const;
  bool IsKeyColumn(const QString& name) const;
};
