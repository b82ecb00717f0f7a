#pragma once
// The controls of the folder step (TOpenFolderDlg), found by name, offered to TFolderChoiceView.
// The user's actions go to the connected view; changes the view makes are not reported back. The
// package must outlive the controller whose view it serves.

#include <QObject>
#include <QString>

#include "model/UDataConvertController.h"
#include "model/UFolderChoiceController.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

class TFolderChoiceUIPackage : public QObject, public TUIPackage, public TFolderChoiceControls {
 public:
  TFolderChoiceUIPackage();
  ~TFolderChoiceUIPackage() override;

  // Finds the named controls in the step dialog (a TOpenFolderDlg); throws when one is missing.
  void Attach(TObject* dialog) override;
  void Connect(TFolderChoiceView* view) override;

  QString DataFolder() const override;
  void SetDataFolder(const QString& folder) override;
  void FocusDataFolder() override;
  QStringList FilterItems() const override;
  void SetFilterItems(const QStringList& masks) override;
  QString Filter() const override;
  void SetFilter(const QString& mask) override;
  bool Recursive() const override;
  void SetRecursive(bool recursive) override;
  bool FileNameAsColumn() const override;
  void SetFileNameAsColumn(bool on) override;
  bool WithoutExt() const override;
  void SetWithoutExt(bool on) override;
  void SetWithoutExtEnabled(bool enabled) override;
  bool MoveFiles() const override;
  void SetMoveFiles(bool on) override;
  QString MoveToFolder() const override;
  void SetMoveToFolder(const QString& folder) override;
  void SetMoveToFolderEnabled(bool enabled) override;
  void FocusMoveToFolder() override;

  void SetFileCountText(const QString& text) override;
  void SetFirstFileText(const QString& text) override;
  void SetFiles(const QStringList& files) override;

  void ShowMessage(const QString& text) override;
  void BeginBusy() override;
  void EndBusy() override;

 private:
  template <class T>
  T* Find(const char* name) const;
  void ConnectSignals();
  void FolderEdited();

  QWidget* FDialog = nullptr;
  TFolderChoiceView* FView = nullptr;  // not owned
  QLineEdit* FDataFolder = nullptr;
  QComboBox* FFilter = nullptr;
  QCheckBox* FRecursive = nullptr;
  QCheckBox* FFileNameAsColumn = nullptr;
  QCheckBox* FWithoutExt = nullptr;
  QCheckBox* FMoveFiles = nullptr;
  QLineEdit* FMoveToFolder = nullptr;
  QLabel* FFileCount = nullptr;
  QLabel* FFirstFile = nullptr;
  QListWidget* FFiles = nullptr;
  QString FShownFolder;  // the folder last previewed: leaving the box unchanged scans nothing
};
