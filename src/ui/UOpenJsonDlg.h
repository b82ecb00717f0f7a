#pragma once
// The JSON source step: the data file, the file's structure as a tree (or its head as text), the
// sub-level, and a preview of the first rows as they will be read. The page only builds the named
// controls; TJsonSourceUIPackage finds them and TJsonSourceView (json/) holds the logic.
//
// Named controls: lblDataFile, edtDataFile, btnBrowseDataFile, cbbShowAs, tvNodes,
// edtFileContent, cbbSublevel, lblValueNode, lblRows, grdSheet.

#include "ui/UWizardDlg.h"

class QLineEdit;

class TOpenJsonDlg : public TWizardDlg {
  Q_OBJECT

 public:
  explicit TOpenJsonDlg(TObject* owner = nullptr);
  ~TOpenJsonDlg() override;

  // The browse dialog's filter, made from the step's filter text ("name|patterns|...").
  static QString QtFileFilter(const QString& filter);

 Q_SIGNALS:
  // The user chose a file in the browse dialog (the name is in edtDataFile already).
  void DataFileChosen();

 private:
  void Browse();

  QLineEdit* FDataFile = nullptr;
};
