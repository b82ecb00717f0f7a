#pragma once
// The "Create Table" dialog's widgets: the schema, the table name, the type mode, the "Columns"
// and "Indexes" grids, "OK", "Cancel" and the split button with "View SQL" and "View Form". The
// rules live in TCreateTableDlg (destination/); this window only shows what it is told and passes
// the user's actions on.

#include <QDialog>

#include "destination/UCreateTableDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;

class TCreateTableForm : public QDialog, public TCreateTableView {
  Q_OBJECT

 public:
  // logic is borrowed and must outlive the form.
  TCreateTableForm(TCreateTableDlg& logic, QWidget* parent = nullptr);
  ~TCreateTableForm() override;

  void SetDataTypeChoices(const QStringList& types) override;
  void SetFieldTypeModeChoices(const QStringList& choices) override;
  void SetColumnVisible(TColumnGridColumn column, bool visible) override;
  void SetPageVisible(TCreateTablePage page, bool visible) override;
  void SetSchemaVisible(bool visible) override;
  void SetSchemas(const QStringList& schemas, int selected) override;
  QString SchemaText() const override;
  QString TableName() const override;
  void SetTableName(const QString& name) override;
  void FocusTableName() override;
  QString FieldTypeMode() const override;
  void SetFieldTypeMode(const QString& mode) override;
  QList<TCreateTableColumn> ColumnRows() const override;
  void SetColumnRows(const QList<TCreateTableColumn>& rows) override;
  void SetColumnRow(int i, const TCreateTableColumn& row) override;
  int SelectedColumnRow() const override;
  void SelectColumnCell(int row, TColumnGridColumn column) override;
  QList<TCreateTableIndex> IndexRows() const override;
  void SetIndexRows(const QList<TCreateTableIndex>& rows) override;
  int SelectedIndexRow() const override;
  void SelectIndexCell(int row, TIndexGridColumn column) override;
  void ShowPage(TCreateTablePage page) override;
  void SetReadOnly(bool readOnly) override;
  void ShowSql(const QString& sql) override;
  void ShowForm() override;
  void ShowMessage(const QString& text) override;
  void ShowError(const QString& text) override;
  void ShowSqlMessage(const QString& caption, const QString& message, const QString& sql) override;
  void ShowModal() override;
  void CloseModal() override;

 protected:
  void reject() override;

 private:
  void BuildControls();
  void PutColumnRow(int i, const TCreateTableColumn& row);
  void PutIndexRow(int i, const TCreateTableIndex& row);
  QComboBox* TypeBox(int row) const;
  QComboBox* IndexTypeBox(int row) const;
  bool Checked(int row, TColumnGridColumn column) const;
  void ColumnCellChanged(int row, int column);

  TCreateTableDlg& FLogic;
  QStringList FDataTypes;
  bool FFilling = false;  // the grids are being filled: no user actions
  bool FClosing = false;  // CloseModal is closing the window

  QLabel* FSchemaLabel = nullptr;
  QComboBox* FSchema = nullptr;
  QLineEdit* FTableName = nullptr;
  QComboBox* FTypeMode = nullptr;
  QStackedWidget* FStack = nullptr;
  QTabWidget* FPages = nullptr;
  QWidget* FColumnsPage = nullptr;
  QWidget* FIndexesPage = nullptr;
  QTableWidget* FColumns = nullptr;
  QTableWidget* FIndexes = nullptr;
  QPlainTextEdit* FSql = nullptr;
  QPushButton* FOk = nullptr;
  QToolButton* FViewSql = nullptr;
  QList<QWidget*> FEditors;  // enabled only while the dialog is not read-only
};
