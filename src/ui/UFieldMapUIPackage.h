#pragma once
// The column map grid "grdFieldMap" of the "Target" step, for the rules of TTableFieldMapController:
// per source column the "Include" check, the "File Column", the "Table Field" chooser, the
// "Date/Number Format" chooser and the "NULLIF" value; then the preview (TColumnPreview): the first
// record's value, the value as the load will write it, and whether the column is mapped, skipped
// or would be created. The preview follows every change of the map, computed once per burst of
// changes.

#include <QPointer>
#include <QStringList>

#include "mapping/UTableFieldMapController.h"
#include "model/UDataConvertController.h"

class QComboBox;
class QTableWidget;
class QTimer;
class QWidget;

class TFieldMapUIPackage : public TUIPackage, public TTableFieldMapView {
 public:
  TFieldMapUIPackage();
  ~TFieldMapUIPackage() override;

  // dialog: the step page. Throws "TFieldMapUIPackage.Attach: no control grdFieldMap" without the grid.
  void Attach(TObject* dialog) override;
  QTableWidget* Grid() const;

  void SetController(TTableFieldMapController* controller) override { FController = controller; }

  int RowCount() const override;
  TFieldMapRow Row(int i) const override;
  void SetRow(int i, const TFieldMapRow& row) override;
  void SetRows(const QList<TFieldMapRow>& rows) override;
  void ShowMessage(const QString& text) override;
  void FocusGrid() override;
  void SelectRow(int i) override;
  void SetTableFieldChoices(const QStringList& names) override;
  void SetFormatChoices(const QStringList& formats) override;

  // Computes the preview now instead of after the current burst of changes.
  void RefreshPreview();

 private:
  QComboBox* FieldBox(int row) const;
  QComboBox* FormatBox(int row) const;
  void PutRow(int i, const TFieldMapRow& row);
  void SchedulePreview();
  void SetAllIncluded(bool include);
  void UserChose(int row);

  QPointer<QTableWidget> FGrid;
  QTimer* FPreviewTimer = nullptr;  // owned by the grid
  TTableFieldMapController* FController = nullptr;  // not owned
  QStringList FFieldChoices;
  QStringList FFormatChoices;
  bool FFilling = false;  // rows are being set from here: no user actions
};
