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

  void SetTableInfo(TTableInfo* tableInfo) { FTableInfo = tableInfo; }
  TTableInfo* TableInfo() const { return FTableInfo; }
  virtual void SetExecutor(TSqlExecutor* executor) { FExecutor = executor; }

  // The not-null rule, the create statement and the index statements of the current TableInfo.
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
  // \".", ...), or empty when the name is acceptable.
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
  TDBHelper* DBHelper() const { return FDBHelper.get(); }

  // The kind's answers, in the order of the design's slots.
  virtual int GetMaxTableNameLength() const { return 255; }
  // Also the limit of index and constraint names.
  virtual int GetMaxFieldNameLength() const { return 255; }
  virtual bool SupportsAutoInc() const { return false; }
  virtual bool SupportsDefaultValue() const { return true; }
  virtual bool SupportsNotNull() const { return true; }
  virtual bool SupportsIndexes() const { return true; }

 protected:
  // Fills the lists (FillFieldTypes, FillNoKeyTypes, the character lists), creates the helper,
  // builds TypeModeChoices and applies the default field type of config.ini to DefaultType.
  void Initialize();

  virtual void BeforeExecute() {}
  virtual void AfterExecute() {}
  virtual std::unique_ptr<TDBHelper> CreateDBHelper() const = 0;
  // The helper's GetQualifiedName of the table description's schema and table.
  virtual QString GetQualifiedTableName() const;
  virtual QString MapFieldType(const QString& type) const { return type; }
  // The clause of FieldInfo's default value.
  virtual QString GetDefaultClause() const = 0;
  virtual QString GetAutoIncClause() const = 0;
  virtual QString GetTableSuffix() const { return QString(); }
  virtual bool IndexNameWithoutTable() const { return true; }
  // Fills FFieldTypeList and sets FDefaultType.
  virtual void FillFieldTypes() = 0;
  virtual void FillNoKeyTypes() = 0;
  virtual QString AdjustName(const QString& name) const { return name; }

  TFieldInfo FFieldInfo;  // the column being written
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
  TTableInfo* FTableInfo = nullptr;     // not owned
  TSqlExecutor* FExecutor = nullptr;    // not owned
  std::unique_ptr<TDBHelper> FDBHelper;
};
