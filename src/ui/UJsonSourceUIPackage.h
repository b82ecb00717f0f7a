#pragma once
// The controls of the JSON source step (TOpenJsonDlg), found by name, offered to
// TJsonSourceView. The user's actions on them go to the connected view; changes the view makes
// itself are not reported back. The package must outlive the controller whose view it serves.

#include <QObject>
#include <QString>

#include "json/UJsonSourceView.h"
#include "model/UDataConvertController.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class TJsonSourceUIPackage : public QObject, public TUIPackage, public TJsonSourceControls {
 public:
  TJsonSourceUIPackage();
  ~TJsonSourceUIPackage() override;

  // Finds the named controls in the step dialog (a TOpenJsonDlg); throws "TJsonSourceUIPackage:
  // no control "<name>" in the step" when one is missing.
  void Attach(TObject* dialog) override;
  QWidget* Dialog() const { return FDialog; }

  void Connect(TJsonSourceView* view) override { FView = view; }

  QString DataFileName() const override;
  void SetDataFileName(const QString& name) override;
  bool DataFileEnabled() const override;
  void SetDataFileEnabled(bool enabled) override;
  void FocusDataFile() override;

  QString ShowAs() const override;
  void ShowTree(bool tree) override;
  void SetFileContent(const QString& text) override;

  void ClearTree() override;
  TSourceTreeNode AddNode(TSourceTreeNode parent, const QString& text, bool expandable) override;
  TSourceTreeNode RootNode() const override;
  TSourceTreeNode ParentNode(TSourceTreeNode node) const override;
  QString NodeText(TSourceTreeNode node) const override;
  int ChildCount(TSourceTreeNode node) const override;
  TSourceTreeNode ChildNode(TSourceTreeNode node, int index) const override;
  int NodeIndex(TSourceTreeNode node) const override;
  void SetExpandable(TSourceTreeNode node, bool expandable) override;
  void ShowExpanded(TSourceTreeNode node) override;
  TSourceTreeNode SelectedNode() const override;
  void SelectNode(TSourceTreeNode node) override;
  void ScrollTreeToTop() override;

  QStringList SublevelItems() const override;
  QString SublevelText() const override;
  void SelectSublevel(const QString& item) override;

  void SetValueNode(const QString& text) override;
  void SetRowsText(const QString& text) override;

  void SetGridSize(int columnCount, int rowCount) override;
  void SetCell(int column, int row, const QString& text) override;
  int ColumnWidth(int column) const override;
  void SetColumnWidth(int column, int width) override;
  int GridFontSize() const override;

  void ShowMessage(const QString& text) override;
  void BeginBusy() override;
  void EndBusy() override;

 private:
  template <class T>
  T* Find(const char* name) const;
  void ConnectSignals();
  void FileNameEdited();

  QWidget* FDialog = nullptr;
  TJsonSourceView* FView = nullptr;  // not owned
  QLineEdit* FDataFile = nullptr;
  QComboBox* FShowAs = nullptr;
  QStackedWidget* FStructure = nullptr;
  QTreeWidget* FNodes = nullptr;
  QPlainTextEdit* FFileContent = nullptr;
  QComboBox* FSublevel = nullptr;
  QLabel* FValueNode = nullptr;
  QLabel* FRows = nullptr;
  QTableWidget* FSheet = nullptr;
  QString FLoadedFileName;  // the name last handed to the view: leaving the box unchanged loads nothing
};
