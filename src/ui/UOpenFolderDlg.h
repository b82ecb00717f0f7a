#pragma once
// The folder step of an N To 1 session: the data folder, the file mask, sub-folders, the file-name
// column, moving imported files, and the list of the files the session will read. The page only
// builds the named controls; TFolderChoiceUIPackage finds them and TFolderChoiceView (model/)
// holds the logic.
//
// Named controls: edtDataFolder, btnBrowseDataFolder, cbbFilter, chkRecursive,
// chkFileNameAsColumn, chkWithoutExt, chkMoveFiles, edtMoveToFolder, btnBrowseMoveToFolder,
// lblFileCount, lblFirstFile, lstFiles.

#include "model/UFileMasksStep.h"
#include "ui/UWizardDlg.h"

class QLineEdit;

class TOpenFolderDlg : public TWizardDlg, public TFileMasksStep {
  Q_OBJECT

 public:
  explicit TOpenFolderDlg(TObject* owner = nullptr);
  ~TOpenFolderDlg() override;

  // The masks the session object factory names, separated by ";", the first one chosen;
  // "*.json;*.dat;*.*" until set.
  void SetFileMasks(const QString& masks) override;
  const QString& FileMasks() const { return FFileMasks; }

 Q_SIGNALS:
  // The user chose a folder in a browse dialog (the name is in its box already).
  void DataFolderChosen();
  void MoveToFolderChosen();

 private:
  void BrowseFolder(QLineEdit* edit);

  QString FFileMasks;
};
