#pragma once
// The logic of the "Create Table" dialog: a proposed table (schema, name, columns with types,
// flags and defaults, indexes) that the user edits, checks on "OK", and the table creator's
// statements, shown ("View SQL") or run ("OK"). TCreateTableDlg holds the rules; the dialog's
// widgets implement TCreateTableView and only pass the user's actions on to TCreateTableDlg
// (tests implement the view in memory).
//
//   TCreateTableDlg dialog;
//   dialog.SetView(&view);                 // borrowed
//   dialog.SetTableCreator(&creator);      // borrowed; prepares the choices and visible columns
//   dialog.SetDictionary(&dictionary);     // the schema list
//   dialog.SetTableName(creator.NormalizeTableName("orders"));
//   dialog.SetFieldTypes(columns);         // column name = SQL type; fills the grid
//   bool created = dialog.ShowModal();
//
// Failures of the statements never leave the dialog: they are shown to the user, who can mend
// the proposal or cancel.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/UNameValueList.h"

class TDBDictionary;
class TTableCreator;
class TTableInfo;

// The texts of the dialog, kept here once: the widgets take their names and captions from here
// and the logic compares and reports with them. They are exact, the spelling "Auto Increament"
// and the trailing blanks of "Default " and "Field Type " included.
struct TCreateTableTexts {
  static inline const QString Caption = QStringLiteral("Create Table");
  static inline const QString SchemaListName = QStringLiteral("cbbSchema");
  static inline const QString SchemaLabel = QStringLiteral("Schema");
  static inline const QString TableNameEditName = QStringLiteral("edtTableName");
  static inline const QString FieldTypeModeListName = QStringLiteral("cbbFieldTypeMode");
  static inline const QString FieldTypeModeLabel = QStringLiteral("Field Type ");
  static inline const QString AutoDetect = QStringLiteral("Auto Detect");
  static inline const QString ColumnsPage = QStringLiteral("Columns");
  static inline const QString IndexesPage = QStringLiteral("Indexes");
  // The "Columns" grid, in the order of TColumnGridColumn.
  static inline const QStringList ColumnCaptions = {QStringLiteral("Field Name"),  QStringLiteral("Data Type"),
                                                    QStringLiteral("Default "),    QStringLiteral("Not Null"),
                                                    QStringLiteral("Primary Key"), QStringLiteral("Auto Increament")};
  static inline const QString InsertColumn = QStringLiteral("Insert Column");
  static inline const QString DeleteColumn = QStringLiteral("Delete Column");
  // The "Indexes" grid, in the order of TIndexGridColumn.
  static inline const QStringList IndexCaptions = {QStringLiteral("Index Name"), QStringLiteral("Columns"),
                                                   QStringLiteral("Index Type")};
  static inline const QString Unique = QStringLiteral("UNIQUE");
  static inline const QString NonUnique = QStringLiteral("NON_UNIQUE");
  static inline const QStringList IndexTypes = {Unique, NonUnique};
  static inline const QString InsertIndex = QStringLiteral("Insert Index");
  static inline const QString DeleteIndex = QStringLiteral("Delete Index");
  static inline const QString Ok = QStringLiteral("OK");
  static inline const QString Cancel = QStringLiteral("Cancel");
  static inline const QString ViewSql = QStringLiteral("View SQL");
  static inline const QString ViewForm = QStringLiteral("View Form");
  static inline const QString SqlMessageCaption = QStringLiteral("Sql Message");
  static inline const QString TableCreated = QStringLiteral("Table created.");

  static inline const QString SelectColumnToDelete = QStringLiteral("Please select the COLUMN you want to delete.");
  static inline const QString SelectIndexToDelete = QStringLiteral("Please select the INDEX you want to delete.");
  static inline const QString InputTableName = QStringLiteral("Please input Table Name");
  static inline const QString NoField = QStringLiteral("No Field, Please add");
};

enum TCreateTablePage : quint8 { ctpColumns, ctpIndexes };
enum TColumnGridColumn : quint8 { cgcFieldName, cgcDataType, cgcDefault, cgcNotNull, cgcPrimaryKey, cgcAutoInc };
enum TIndexGridColumn : quint8 { igcIndexName, igcColumns, igcIndexType };

// One row of the "Columns" grid, as the user sees it (texts untrimmed).
struct TCreateTableColumn {
  QString FieldName;
  QString DataType;
  QString DefaultValue;
  bool NotNull = false;
  bool PrimaryKey = false;
  bool AutoInc = false;

  bool operator==(const TCreateTableColumn&) const = default;
};

// One row of the "Indexes" grid.
struct TCreateTableIndex {
  QString IndexName;
  QString Columns;    // column names separated by ","
  QString IndexType;  // TCreateTableTexts::Unique or NonUnique

  bool operator==(const TCreateTableIndex&) const = default;
};

// What the dialog's widgets offer the logic. Rows are numbered from 0.
class TCreateTableView {
 public:
  virtual ~TCreateTableView();

  // Choices and visibility, set once per table creator.
  virtual void SetDataTypeChoices(const QStringList& types) = 0;
  virtual void SetFieldTypeModeChoices(const QStringList& choices) = 0;
  virtual void SetColumnVisible(TColumnGridColumn column, bool visible) = 0;
  virtual void SetPageVisible(TCreateTablePage page, bool visible) = 0;

  // The schema list "cbbSchema" and its label, shown or hidden together.
  virtual void SetSchemaVisible(bool visible) = 0;
  // The items and the selected one (-1: none).
  virtual void SetSchemas(const QStringList& schemas, int selected) = 0;
  // The selected item's text; empty when none is selected.
  virtual QString SchemaText() const = 0;

  // "edtTableName".
  virtual QString TableName() const = 0;
  virtual void SetTableName(const QString& name) = 0;
  virtual void FocusTableName() = 0;

  // "cbbFieldTypeMode".
  virtual QString FieldTypeMode() const = 0;
  virtual void SetFieldTypeMode(const QString& mode) = 0;

  virtual QList<TCreateTableColumn> ColumnRows() const = 0;
  virtual void SetColumnRows(const QList<TCreateTableColumn>& rows) = 0;
  virtual void SetColumnRow(int i, const TCreateTableColumn& row) = 0;
  // The row of the grid's current cell; -1 when none.
  virtual int SelectedColumnRow() const = 0;
  // Makes the cell the grid's current cell.
  virtual void SelectColumnCell(int row, TColumnGridColumn column) = 0;

  virtual QList<TCreateTableIndex> IndexRows() const = 0;
  virtual void SetIndexRows(const QList<TCreateTableIndex>& rows) = 0;
  virtual int SelectedIndexRow() const = 0;
  virtual void SelectIndexCell(int row, TIndexGridColumn column) = 0;

  virtual void ShowPage(TCreateTablePage page) = 0;
  // Nothing in the dialog can be edited.
  virtual void SetReadOnly(bool readOnly) = 0;
  // The read-only SQL view in place of the grids ("View SQL"), and the grids again ("View Form").
  virtual void ShowSql(const QString& sql) = 0;
  virtual void ShowForm() = 0;

  // A check's message (a message box).
  virtual void ShowMessage(const QString& text) = 0;
  // A failed statement's error (an error box).
  virtual void ShowError(const QString& text) = 0;
  // The message window after creation: caption, message, and the statements below it.
  virtual void ShowSqlMessage(const QString& caption, const QString& message, const QString& sql) = 0;

  // Shows the dialog modally; returns when CloseModal is called or the user closes the window.
  virtual void ShowModal() = 0;
  virtual void CloseModal() = 0;
};

class TCreateTableDlg {
 public:
  TCreateTableDlg();
  TCreateTableDlg(const TCreateTableDlg&) = delete;
  TCreateTableDlg& operator=(const TCreateTableDlg&) = delete;
  ~TCreateTableDlg();

  // Both borrowed, in either order; both must be set before any other call. Once both are, the
  // view is prepared for the creator: the "Data Type" choices := FieldTypeList; "Auto
  // Increament", "Default " and "Not Null" shown as the creator supports them, the "Indexes"
  // page likewise; the "Field Type " choices := "Auto Detect" + TypeModeChoices.
  void SetView(TCreateTableView* view);
  TCreateTableView* View() const { return FView; }
  void SetTableCreator(TTableCreator* creator);
  TTableCreator* TableCreator() const { return FTableCreator; }
  // The schema list: shown only when the dictionary SupportsSchemas; its items GetSchemas, the
  // selected one the dictionary's CurrentSchema when set, else GetDefaultSchema (none when the
  // list lacks it). A hidden list holds no items, so the table is created without a schema; so
  // does a null dictionary. Throws what the catalogue throws.
  void SetDictionary(TDBDictionary* dictionary);
  void SetTableName(const QString& name);
  // The column list (column name = SQL type) into the grid: names cleaned by the creator, a name
  // an earlier row has (case ignored) suffixed ("_001", ...), an empty type replaced by the
  // creator's DefaultType, every type remembered for "Auto Detect", no default, no flags. The
  // index grid is emptied, the type mode set to "Auto Detect", the "Columns" page shown.
  void SetFieldTypes(const TNameValueList& columns);
  const TNameValueList& FieldTypes() const { return FFieldTypes; }
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const { return FReadOnly; }

  // Shows the dialog modally; true when a table was created.
  bool ShowModal();
  bool Result() const { return FResult; }
  // The table name as the table was (or would be) created: the trimmed text of "edtTableName".
  QString TableName() const;
  // The schema the table was (or would be) created in: the text of "cbbSchema"; empty for a kind
  // without schemas.
  QString SchemaName() const;

  // The user's actions.

  // "Auto Detect" gives every row the type remembered for its name (empty for a name edited
  // since); any other mode puts the mode's text into every row.
  void FieldTypeModeChanged();
  // A row's "Not Null" unchecked also unchecks its "Primary Key" and "Auto Increament".
  void NotNullChanged(int row);
  // An empty row after the selected one (at the top when none is selected), made current.
  void InsertColumn();
  // The selected row deleted, or "Please select the COLUMN you want to delete.".
  void DeleteColumn();
  // An empty "NON_UNIQUE" index row after the selected one (at the top when none is selected).
  void InsertIndex();
  void DeleteIndex();
  // Read-only: closes with false. Otherwise the checks (Validate); then the table is created from
  // the grid and, on success, the "Sql Message" window shows "Table created." and the statements
  // and the dialog closes with true. A failing statement shows its error; the dialog stays open.
  void Ok();
  void Cancel();
  // The statements of the grid's table into the SQL view; nothing runs. A statement that cannot
  // be built shows its error.
  void ViewSql();
  void ViewForm();

  // The checks of "OK", in order; the first failure shows its message, selects what it names
  // (the table name, the "Columns" page, the cell of the row; for a column of a type that cannot
  // be a primary key it also unchecks "Primary Key"), and gives false. Messages count rows from 1.
  bool Validate();
  // The grid as a table description: schema list text, trimmed names, types and defaults, the
  // flags "-1" or "0", indexes with their columns and "UNIQUE" or "NON_UNIQUE".
  std::unique_ptr<TTableInfo> BuildTableInfo() const;

 private:
  void PrepareForTableCreator();
  // The view and the creator are set before any other call.
  void AssertReady() const { Q_ASSERT(FView && FTableCreator); }
  // Shows the message after making the offending cell current on its page.
  bool FailAtColumn(int row, TColumnGridColumn column, const QString& message);
  bool FailAtIndex(int row, TIndexGridColumn column, const QString& message);
  bool ValidateColumns();
  bool ValidateIndexes();
  // BuildTableInfo handed to the creator; the description lives until the next one.
  void PrepareTableInfo();
  void Close(bool result);

  TCreateTableView* FView = nullptr;                 // not owned
  TTableCreator* FTableCreator = nullptr;            // not owned
  TNameValueList FFieldTypes;                        // the column list last handed in
  TNameValueList FProposedTypes{Qt::CaseSensitive};  // grid name = proposed type, for "Auto Detect"
  std::unique_ptr<TTableInfo> FTableInfo;            // the description the creator borrows
  bool FReadOnly = false;
  bool FResult = false;
};
