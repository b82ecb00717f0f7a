#pragma once
// The "Target" step of both wizards: the schema and table that receive the data, the load type and
// update key, and the column map with its preview. The page only builds the named controls; the
// UI packages (TTableDestUIPackage, TFieldMapUIPackage) find them by name and the controllers
// below ui/ hold the logic.

#include "ui/UWizardDlg.h"

class TSetTableDlg : public TWizardDlg {
  Q_OBJECT

 public:
  // The columns of the column map "grdFieldMap": the map's own, then the preview's.
  enum TMapColumn { mcInclude, mcFileColumn, mcTableField, mcFormat, mcNullIf, mcSample, mcWritten, mcStatus };
  static const QStringList MapCaptions;

  explicit TSetTableDlg(TObject* owner = nullptr);
  ~TSetTableDlg() override;
};
