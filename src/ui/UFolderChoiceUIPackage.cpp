/*
 * Binds the folder step's controls, found by object name, to the folder-choice view. Attach
 * resolves every control once and wires its signals, and Connect sets the view that receives the
 * user's changes. Each setter the view calls blocks that control's signals, so only user actions
 * come back as view callbacks. The data folder box reports a change only when its trimmed text
 * differs from FShownFolder, which FolderEdited and SetDataFolder both keep current. Attach must
 * run before any other member, because all of them dereference the controls it stores.
 */
#include "ui/UFolderChoiceUIPackage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QWidget>

#include "platform/UException.h"
#include "ui/UBusyCursor.h"
#include "ui/UMessageBoxes.h"
#include "ui/UOpenFolderDlg.h"

TFolderChoiceUIPackage::TFolderChoiceUIPackage() = default;

TFolderChoiceUIPackage::~TFolderChoiceUIPackage() = default;

template <class T>
T* TFolderChoiceUIPackage::Find(const char* name) const {
  // A missing control, or one of another type under that name, throws an Exception naming it, so
  // an incomplete dialog fails in Attach rather than at first use.
  T* control = FDialog->findChild<T*>(QLatin1String(name));
  if (!control)
    throw Exception(QStringLiteral("TFolderChoiceUIPackage: no control \"%1\" in the step").arg(QLatin1String(name)));
  return control;
}

void TFolderChoiceUIPackage::Attach(TObject* dialog) {
  // The cast yields null for an object that is no QWidget; the throw then stops before Find
  // dereferences FDialog.
  FDialog = dynamic_cast<QWidget*>(dialog);
  if (!FDialog) throw Exception(QStringLiteral("TFolderChoiceUIPackage: the step is no window"));
  FDataFolder = Find<QLineEdit>("edtDataFolder");
  FFilter = Find<QComboBox>("cbbFilter");
  FRecursive = Find<QCheckBox>("chkRecursive");
  FFileNameAsColumn = Find<QCheckBox>("chkFileNameAsColumn");
  FWithoutExt = Find<QCheckBox>("chkWithoutExt");
  FMoveFiles = Find<QCheckBox>("chkMoveFiles");
  FMoveToFolder = Find<QLineEdit>("edtMoveToFolder");
  FFileCount = Find<QLabel>("lblFileCount");
  FFirstFile = Find<QLabel>("lblFirstFile");
  FFiles = Find<QListWidget>("lstFiles");
  // Signals are wired only after every Find succeeded, so a throw above leaves no connections
  // behind.
  ConnectSignals();
}

// The view may still be null; every handler checks FView, so user actions before Connect are
// dropped.
void TFolderChoiceUIPackage::Connect(TFolderChoiceView* view) { FView = view; }

void TFolderChoiceUIPackage::ConnectSignals() {
  // A typed folder and one chosen through the dialog's DataFolderChosen both pass through
  // FolderEdited and get the same duplicate check.
  connect(FDataFolder, &QLineEdit::editingFinished, this, &TFolderChoiceUIPackage::FolderEdited);
  // qobject_cast gives null for any other dialog class; then only the edit box is wired.
  if (auto* page = qobject_cast<TOpenFolderDlg*>(FDialog))
    connect(page, &TOpenFolderDlg::DataFolderChosen, this, &TFolderChoiceUIPackage::FolderEdited);
  const auto folderChanged = [this] {
    if (FView) FView->OnFolderChanged();
  };
  // Filter and recursion both change which files the folder yields, so they share OnFolderChanged,
  // without the duplicate check the folder box has.
  connect(FFilter, &QComboBox::currentIndexChanged, this, folderChanged);
  connect(FRecursive, &QCheckBox::toggled, this, folderChanged);
  connect(FMoveFiles, &QCheckBox::toggled, this, [this] {
    if (FView) FView->OnMoveFilesChanged();
  });
  const auto flagsChanged = [this] {
    if (FView) FView->OnColumnFlagsChanged();
  };
  connect(FFileNameAsColumn, &QCheckBox::toggled, this, flagsChanged);
  connect(FWithoutExt, &QCheckBox::toggled, this, flagsChanged);
}

// editingFinished also fires when focus leaves an unchanged box. Comparing trimmed text stops a
// second scan: "C:/data " after "C:/data" returns here.
void TFolderChoiceUIPackage::FolderEdited() {
  const QString folder = FDataFolder->text().trimmed();
  if (folder == FShownFolder) return;
  FShownFolder = folder;
  if (FView) FView->OnFolderChanged();
}

QString TFolderChoiceUIPackage::DataFolder() const { return FDataFolder->text(); }

void TFolderChoiceUIPackage::SetDataFolder(const QString& folder) {
  // The blocker keeps setText from reaching the view. FShownFolder is updated so that a later
  // editingFinished on the same text scans nothing.
  const QSignalBlocker blocker(FDataFolder);
  FDataFolder->setText(folder);
  FShownFolder = folder.trimmed();
}

void TFolderChoiceUIPackage::FocusDataFolder() { FDataFolder->setFocus(Qt::OtherFocusReason); }

QStringList TFolderChoiceUIPackage::FilterItems() const {
  QStringList items;
  for (int i = 0; i < FFilter->count(); ++i) items.append(FFilter->itemText(i));
  return items;
}

void TFolderChoiceUIPackage::SetFilterItems(const QStringList& masks) {
  // Rebuilding the list must not tell the view. The former selection is restored only when the new
  // masks contain it.
  const QSignalBlocker blocker(FFilter);
  const QString current = FFilter->currentText();
  FFilter->clear();
  FFilter->addItems(masks);
  if (masks.contains(current)) FFilter->setCurrentText(current);
}

QString TFolderChoiceUIPackage::Filter() const { return FFilter->currentText(); }

void TFolderChoiceUIPackage::SetFilter(const QString& mask) {
  const QSignalBlocker blocker(FFilter);
  // findText returns -1 for a mask not in the list, and index -1 selects no item.
  FFilter->setCurrentIndex(FFilter->findText(mask));
}

bool TFolderChoiceUIPackage::Recursive() const { return FRecursive->isChecked(); }

void TFolderChoiceUIPackage::SetRecursive(bool recursive) {
  const QSignalBlocker blocker(FRecursive);
  FRecursive->setChecked(recursive);
}

bool TFolderChoiceUIPackage::FileNameAsColumn() const { return FFileNameAsColumn->isChecked(); }

void TFolderChoiceUIPackage::SetFileNameAsColumn(bool on) {
  const QSignalBlocker blocker(FFileNameAsColumn);
  FFileNameAsColumn->setChecked(on);
}

bool TFolderChoiceUIPackage::WithoutExt() const { return FWithoutExt->isChecked(); }

void TFolderChoiceUIPackage::SetWithoutExt(bool on) {
  const QSignalBlocker blocker(FWithoutExt);
  FWithoutExt->setChecked(on);
}

void TFolderChoiceUIPackage::SetWithoutExtEnabled(bool enabled) { FWithoutExt->setEnabled(enabled); }

bool TFolderChoiceUIPackage::MoveFiles() const { return FMoveFiles->isChecked(); }

void TFolderChoiceUIPackage::SetMoveFiles(bool on) {
  const QSignalBlocker blocker(FMoveFiles);
  FMoveFiles->setChecked(on);
  // The browse button is looked up by name on each call and skipped when absent; it follows the
  // check box although the view is not told of the change.
  if (auto* browse = FDialog->findChild<QWidget*>(QStringLiteral("btnBrowseMoveToFolder"))) browse->setEnabled(on);
}

QString TFolderChoiceUIPackage::MoveToFolder() const { return FMoveToFolder->text(); }

void TFolderChoiceUIPackage::SetMoveToFolder(const QString& folder) {
  const QSignalBlocker blocker(FMoveToFolder);
  FMoveToFolder->setText(folder);
}

void TFolderChoiceUIPackage::SetMoveToFolderEnabled(bool enabled) { FMoveToFolder->setEnabled(enabled); }

void TFolderChoiceUIPackage::FocusMoveToFolder() { FMoveToFolder->setFocus(Qt::OtherFocusReason); }

void TFolderChoiceUIPackage::SetFileCountText(const QString& text) { FFileCount->setText(text); }

void TFolderChoiceUIPackage::SetFirstFileText(const QString& text) {
  // The path is elided in the middle to the label's width, but never to less than 200 px; a label
  // 120 px wide still gets 200 px of text. The tooltip keeps the whole path.
  FFirstFile->setText(FFirstFile->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(FFirstFile->width(), 200)));
  FFirstFile->setToolTip(text);
}

void TFolderChoiceUIPackage::SetFiles(const QStringList& files) {
  // The list is replaced whole; no earlier entries stay.
  FFiles->clear();
  FFiles->addItems(files);
}

void TFolderChoiceUIPackage::ShowMessage(const QString& text) { TMessageBoxes::Show(FDialog, text); }

void TFolderChoiceUIPackage::BeginBusy() { TBusyCursor::Begin(); }

void TFolderChoiceUIPackage::EndBusy() { TBusyCursor::End(); }
