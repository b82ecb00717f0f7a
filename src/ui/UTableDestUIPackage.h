#pragma once
// The schema and table controls of the "Target" step, found by name in the step page
// (TSetTableDlg or any page with the same names), for the logic of TTableDestController. Only the
// user's own choices are reported; lists filled by the logic stay silent. The "Create Table"
// dialog is made here on first use and lives with the package.

#include <QPointer>
#include <memory>

#include "destination/UTableDestController.h"
#include "model/UDataConvertController.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QAbstractButton;
class QWidget;
class TCreateTableForm;

class TTableDestUIPackage : public TUIPackage, public TTableDestControls {
 public:
  TTableDestUIPackage();
  ~TTableDestUIPackage() override;

  // dialog: the step page (a QWidget). Throws "TTableDestUIPackage.Attach: no control <name>"
  // when a required control is missing.
  void Attach(TObject* dialog) override;
  QWidget* Page() const;
  // The "Create Table" dialog once made; null before.
  TCreateTableForm* CreateTableForm() const;

  void SetItems(TList list, const QStringList& items) override;
  QStringList Items(TList list) const override;
  int ItemIndex(TList list) const override;
  void SetItemIndex(TList list, int index) override;
  QString Text(TList list) const override;
  void Focus(TList list) override;
  void SetSchemaVisible(bool visible) override;
  void SetUpdateKeyVisible(bool visible) override;
  bool UpdateKeyVisible() const override;
  bool HasTableGrid() const override { return FTableGrid != nullptr; }
  void SetTableGrid(const QStringList& tables) override;
  bool HasShowButtons() const override { return FShowData && FShowCount; }
  void ShowMessage(const QString& text) override;
  void BeginBusy() override;
  void EndBusy() override;
  TCreateTableView* CreateTableView(TCreateTableDlg& logic) override;
  void OpenQuery(TDBObjectFactory* factory, const QString& sql) override;

 private:
  QComboBox* List(TList list) const { return FLists[list]; }
  void ShowTip(QComboBox* list);

  QPointer<QWidget> FPage;
  QComboBox* FLists[4] = {};
  QLabel* FSchemaLabel = nullptr;
  QLabel* FUpdateKeyLabel = nullptr;
  QTableWidget* FTableGrid = nullptr;      // optional
  QAbstractButton* FShowData = nullptr;    // optional
  QAbstractButton* FShowCount = nullptr;   // optional
  // A child of the page (a window of its own): whichever goes first takes it along.
  QPointer<TCreateTableForm> FCreateTableForm;
  int FBusyDepth = 0;
};
