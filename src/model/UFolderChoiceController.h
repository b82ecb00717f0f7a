#pragma once
// The logic of the folder step of an N To 1 session: the data folder, the file mask, whether
// sub-folders count, the file-name column and where imported files are moved, with a preview of
// the files the session will read. TFolderChoiceView holds the rules; the step's widgets implement
// TFolderChoiceControls and hand the user's actions to the view's On... calls.
// TFolderChoiceController moves the values between the view and the TFolderChoiceOptions.
//
// Checks show their own message (TFolderChoiceTexts) and answer false; nothing here throws at the
// user. Everything runs on the main thread.

#include <QString>
#include <QStringList>

#include "model/UDataConvertController.h"

class TFolderChoiceOptions;
class TFolderChoiceView;

struct TFolderChoiceTexts {
  // The masks the session object factory hands the folder step, the first one chosen.
  static inline const QString DefaultFileMasks = QStringLiteral("*.json;*.dat;*.*");
  static inline const QString SelectDataFolder = QStringLiteral("Please select data folder.");
  static inline const QString SelectMoveToFolder = QStringLiteral("Please select Move To Folder.");
  static inline const QString MoveToSameFolder = QStringLiteral("The Move To Folder can not same to Data Folder.");
  static QString MoveToFolderNotExists(const QString& folder) {
    return QStringLiteral("The Move To Folder \"%1\" not exists.").arg(folder);
  }
  static QString NoFileInFolder(const QString& filter) { return QStringLiteral("No %1 file in this folder.").arg(filter); }
  static QString FileCount(int count) { return QStringLiteral("Files : %1").arg(count); }
  static QString FirstFile(const QString& file) { return QStringLiteral("First File : ") + file; }
};

class TFolderChoiceControls {
 public:
  virtual ~TFolderChoiceControls();

  // The view to hand the user's actions to; null when it goes.
  virtual void Connect(TFolderChoiceView* view) = 0;

  // Changes made through these calls report no actions back to the view.
  virtual QString DataFolder() const = 0;
  virtual void SetDataFolder(const QString& folder) = 0;
  virtual void FocusDataFolder() = 0;
  virtual QStringList FilterItems() const = 0;
  virtual void SetFilterItems(const QStringList& masks) = 0;
  virtual QString Filter() const = 0;
  virtual void SetFilter(const QString& mask) = 0;
  virtual bool Recursive() const = 0;
  virtual void SetRecursive(bool recursive) = 0;
  virtual bool FileNameAsColumn() const = 0;
  virtual void SetFileNameAsColumn(bool on) = 0;
  virtual bool WithoutExt() const = 0;
  virtual void SetWithoutExt(bool on) = 0;
  virtual void SetWithoutExtEnabled(bool enabled) = 0;
  virtual bool MoveFiles() const = 0;
  virtual void SetMoveFiles(bool on) = 0;
  virtual QString MoveToFolder() const = 0;
  virtual void SetMoveToFolder(const QString& folder) = 0;
  virtual void SetMoveToFolderEnabled(bool enabled) = 0;
  virtual void FocusMoveToFolder() = 0;

  // The preview: "Files : <n>", "First File : <file>" and the files found, relative to the folder.
  virtual void SetFileCountText(const QString& text) = 0;
  virtual void SetFirstFileText(const QString& text) = 0;
  virtual void SetFiles(const QStringList& files) = 0;

  virtual void ShowMessage(const QString& text) = 0;
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;
};

class TFolderChoiceView : public TDataConvertView {
 public:
  explicit TFolderChoiceView(TFolderChoiceControls& controls);
  ~TFolderChoiceView() override;

  TFolderChoiceControls& Controls() const { return FControls; }

  // The mask list from masks separated by ";" ("*.json;*.dat;*.*"), the first one chosen.
  void SetFileMasks(const QString& masks);
  // Scans the folder as the session will and shows what it found; answers the file count.
  int Preview();
  // "Please select data folder.", then the checks of moving files, then the preview's "No <mask>
  // file in this folder."; the first failure shows its message and answers false.
  bool Validate() override;

  // The user's actions.
  void OnFolderChanged();   // the data folder, the mask or the sub-folder choice
  void OnMoveFilesChanged();
  void OnColumnFlagsChanged();

 private:
  void UpdateEnabled();

  TFolderChoiceControls& FControls;
  int FQuiet = 0;
};

class TFolderChoiceController : public TDataConvertController {
 public:
  // With the view's change reports suspended; the options' mask is added to the list when it
  // lacks it; then the preview.
  void ModelToView() override;
  void ViewToModel() override;
  // The view over the package's controls, which must implement TFolderChoiceControls.
  void CreateView() override;

  TFolderChoiceView* FolderView() const;
  TFolderChoiceOptions* Options() const;
};
