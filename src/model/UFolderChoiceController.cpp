/*
 * Runs the folder step. TFolderChoiceView reaches the step's widgets only through
 * TFolderChoiceControls, and TFolderChoiceController copies values between those controls and a
 * TFolderChoiceOptions. The view registers with the controls when it is built and unregisters when
 * it goes, so actions arrive only while it lives. FQuiet counts changes the view makes itself;
 * while it is above zero the On... handlers ignore the reports those changes cause. Preview scans
 * through a throwaway TFolderChoiceOptions, so the step shows what Prepare will find without
 * touching the session's options.
 */
#include "model/UFolderChoiceController.h"

#include <QDir>
#include <QFileInfo>
#include <typeinfo>

#include "model/UFolderChoiceOptions.h"
#include "platform/UException.h"
#include "platform/URttiUtil.h"

namespace {

// Brackets a scan with BeginBusy and EndBusy; EndBusy runs in the destructor, so an exception
// leaving Preview still ends the busy state.
class TBusy {
 public:
  explicit TBusy(TFolderChoiceControls& controls) : FControls(controls) { FControls.BeginBusy(); }
  ~TBusy() { FControls.EndBusy(); }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  TFolderChoiceControls& FControls;
};

// Trimmed and normalised so that "/data/in/" and " /data/in" both become "/data/in" for the
// comparison in Validate.
QString CleanFolder(const QString& folder) { return QDir::cleanPath(folder.trimmed()); }

}  // namespace

TFolderChoiceControls::~TFolderChoiceControls() = default;

TFolderChoiceView::TFolderChoiceView(TFolderChoiceControls& controls) : FControls(controls) {
  // A step that lists masks of its own (those the session object factory named) keeps them.
  if (FControls.FilterItems().isEmpty()) SetFileMasks(TFolderChoiceTexts::DefaultFileMasks);
  // The enabled states are set before Connect, while the controls have no view to report to.
  UpdateEnabled();
  FControls.Connect(this);
}

// Disconnecting keeps the controls from calling a view that no longer exists.
TFolderChoiceView::~TFolderChoiceView() { FControls.Connect(nullptr); }

void TFolderChoiceView::SetFileMasks(const QString& masks) {
  // Raised so that the list and mask change is not taken as a user's folder change, which would
  // rescan the folder and report Changed.
  ++FQuiet;
  // Empty parts are dropped: ";*.json;;" gives one mask. A text with no mask empties the list and
  // leaves the chosen mask as it was.
  const QStringList items = masks.split(u';', Qt::SkipEmptyParts);
  FControls.SetFilterItems(items);
  if (!items.isEmpty()) FControls.SetFilter(items.first());
  --FQuiet;
}

int TFolderChoiceView::Preview() {
  TBusy busy(FControls);
  TFolderChoiceOptions choice;
  // Trimmed as ViewToModel trims it, so the preview scans the same folder the session saves.
  choice.DataFolder = FControls.DataFolder().trimmed();
  choice.Filter = FControls.Filter();
  choice.Recursive = FControls.Recursive();
  // An empty folder is not scanned at all.
  if (!choice.DataFolder.isEmpty()) choice.Prepare();
  FControls.SetFileCountText(TFolderChoiceTexts::FileCount(choice.FileCount()));
  FControls.SetFirstFileText(TFolderChoiceTexts::FirstFile(choice.GetSampleFile()));
  FControls.SetFiles(choice.RelativeNames());
  return choice.FileCount();
}

bool TFolderChoiceView::Validate() {
  const QString folder = FControls.DataFolder().trimmed();
  if (folder.isEmpty()) {
    FControls.ShowMessage(TFolderChoiceTexts::SelectDataFolder);
    FControls.FocusDataFolder();
    return false;
  }
  // The move checks apply only when moving is on; the folders are compared after CleanFolder, so a
  // trailing separator cannot hide that they are the same.
  if (FControls.MoveFiles()) {
    const QString target = FControls.MoveToFolder().trimmed();
    if (target.isEmpty()) {
      FControls.ShowMessage(TFolderChoiceTexts::SelectMoveToFolder);
      FControls.FocusMoveToFolder();
      return false;
    }
    if (!QFileInfo(target).isDir()) {
      FControls.ShowMessage(TFolderChoiceTexts::MoveToFolderNotExists(target));
      FControls.FocusMoveToFolder();
      return false;
    }
    if (CleanFolder(target) == CleanFolder(folder)) {
      FControls.ShowMessage(TFolderChoiceTexts::MoveToSameFolder);
      FControls.FocusMoveToFolder();
      return false;
    }
  }
  // The scan comes last, so it runs only after the cheaper checks pass; it also refreshes the list
  // shown to the user.
  if (Preview() == 0) {
    FControls.ShowMessage(TFolderChoiceTexts::NoFileInFolder(FControls.Filter()));
    return false;
  }
  return true;
}

void TFolderChoiceView::OnFolderChanged() {
  // The change came from this view itself (SetFileMasks), and handling it would rescan the folder
  // in the middle of that call.
  if (FQuiet) return;
  Preview();
  Changed();
}

void TFolderChoiceView::OnMoveFilesChanged() {
  if (FQuiet) return;
  // Moving files changes only which fields are enabled, not which files are listed, so no preview
  // runs.
  UpdateEnabled();
  Changed();
}

void TFolderChoiceView::OnColumnFlagsChanged() {
  if (FQuiet) return;
  // The file-name column flags do not change the file list either, so only the enabled states are
  // updated.
  UpdateEnabled();
  Changed();
}

void TFolderChoiceView::UpdateEnabled() {
  FControls.SetMoveToFolderEnabled(FControls.MoveFiles());
  FControls.SetWithoutExtEnabled(FControls.FileNameAsColumn());
}

void TFolderChoiceController::ModelToView() {
  TFolderChoiceView* view = FolderView();
  TFolderChoiceOptions* options = Options();
  // Nothing happens before CreateView has made a view, or when the model is not folder options.
  if (!view || !options) return;
  TViewUpdate update(view);
  TFolderChoiceControls& controls = view->Controls();
  controls.SetDataFolder(options->DataFolder);
  // A saved mask missing from the list is appended before it is chosen, for example "*.csv" after
  // "*.json;*.dat;*.*". An empty saved mask keeps the list's current choice.
  if (!options->Filter.isEmpty() && !controls.FilterItems().contains(options->Filter))
    controls.SetFilterItems(controls.FilterItems() << options->Filter);
  if (!options->Filter.isEmpty()) controls.SetFilter(options->Filter);
  controls.SetRecursive(options->Recursive);
  controls.SetFileNameAsColumn(options->FileNameAsColumn);
  controls.SetWithoutExt(options->WithoutExt);
  controls.SetMoveFiles(options->MoveFilesEnabled);
  controls.SetMoveToFolder(options->MoveToFolder);
  controls.SetMoveToFolderEnabled(options->MoveFilesEnabled);
  controls.SetWithoutExtEnabled(options->FileNameAsColumn);
  // The preview comes last, so the file list shown matches the loaded folder.
  view->Preview();
}

void TFolderChoiceController::ViewToModel() {
  TFolderChoiceView* view = FolderView();
  TFolderChoiceOptions* options = Options();
  if (!view || !options) return;
  const TFolderChoiceControls& controls = view->Controls();
  options->DataFolder = controls.DataFolder().trimmed();
  options->Filter = controls.Filter();
  options->Recursive = controls.Recursive();
  options->FileNameAsColumn = controls.FileNameAsColumn();
  // WithoutExt is stored only when the file-name column is on, so a ticked but disabled box is
  // saved as false.
  options->WithoutExt = controls.FileNameAsColumn() && controls.WithoutExt();
  options->MoveFilesEnabled = controls.MoveFiles();
  options->MoveToFolder = controls.MoveToFolder().trimmed();
}

void TFolderChoiceController::CreateView() {
  auto* controls = dynamic_cast<TFolderChoiceControls*>(UIPackage());
  if (!controls) {
    // The message names the package's class, or "nil" when there is no package.
    const QString name = UIPackage() ? TRttiUtil::ClassName(typeid(*UIPackage())) : QStringLiteral("nil");
    throw Exception(QStringLiteral("TFolderChoiceController.CreateView: ") + name +
                    QStringLiteral(" has no folder choice controls"));
  }
  SetView(std::make_unique<TFolderChoiceView>(*controls));
}

// static_cast relies on the view being the TFolderChoiceView that CreateView sets.
TFolderChoiceView* TFolderChoiceController::FolderView() const { return static_cast<TFolderChoiceView*>(View()); }

// Answers null for a model of another class, which ModelToView and ViewToModel treat as nothing to
// do.
TFolderChoiceOptions* TFolderChoiceController::Options() const { return dynamic_cast<TFolderChoiceOptions*>(Model()); }
