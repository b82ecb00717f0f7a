/*
 * Builds the folder step's page. Every control is created here with a fixed object name and
 * accessible name, and none is stored in a field. The controls sit in a form above a group for the
 * files found. Only the two browse buttons, the move check box and the mask list get behaviour
 * here; the other controls stay empty for code that finds them by name. SetFileMasks must run
 * after the constructor, because it looks the mask list up by the name "cbbFilter".
 */
#include "ui/UOpenFolderDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/UFolderChoiceController.h"

namespace {

// With autoDefault off, the button does not become the dialog's default button when it takes
// focus.
QPushButton* BrowseButton(const QString& name, const QString& accessibleName) {
  auto* button = new QPushButton(QObject::tr("Bro&wse..."));
  button->setObjectName(name);
  button->setAccessibleName(accessibleName);
  button->setAutoDefault(false);
  return button;
}

QLineEdit* FolderEdit(const QString& name, const QString& accessibleName) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  edit->setAccessibleName(accessibleName);
  edit->setClearButtonEnabled(true);
  return edit;
}

// The accessible name is the text without its '&' marks, so "Include &sub-folders" is read as
// "Include sub-folders".
QCheckBox* Check(const QString& name, const QString& text) {
  auto* box = new QCheckBox(text);
  box->setObjectName(name);
  box->setAccessibleName(QString(text).remove(u'&'));
  return box;
}

}  // namespace

TOpenFolderDlg::TOpenFolderDlg(TObject* owner) : TWizardDlg(owner), FFileMasks(TFolderChoiceTexts::DefaultFileMasks) {
  setObjectName(QStringLiteral("OpenFolderDlg"));

  auto* dataFolder = FolderEdit(QStringLiteral("edtDataFolder"), tr("Data folder"));
  dataFolder->setPlaceholderText(tr("Folder that holds the JSON files"));
  auto* browseData = BrowseButton(QStringLiteral("btnBrowseDataFolder"), tr("Browse for the data folder"));
  // Each browse handler captures the box it fills, so a single BrowseFolder serves both the data
  // folder and the move-to folder.
  connect(browseData, &QPushButton::clicked, this, [this, dataFolder] {
    BrowseFolder(dataFolder);
    Q_EMIT DataFolderChosen();
  });
  auto* dataRow = new QHBoxLayout;
  dataRow->addWidget(dataFolder, 1);
  dataRow->addWidget(browseData);

  auto* filter = new QComboBox;
  filter->setObjectName(QStringLiteral("cbbFilter"));
  filter->setAccessibleName(tr("File mask"));
  // Empty pieces are skipped, so "*.json;;*.dat;" gives two items; the first item added to the
  // empty list becomes the current mask.
  filter->addItems(FFileMasks.split(u';', Qt::SkipEmptyParts));
  auto* recursive = Check(QStringLiteral("chkRecursive"), tr("Include &sub-folders"));
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(filter);
  filterRow->addSpacing(12);
  filterRow->addWidget(recursive);
  filterRow->addStretch(1);

  auto* nameColumn = Check(QStringLiteral("chkFileNameAsColumn"), tr("Add the file &name as a column"));
  auto* withoutExt = Check(QStringLiteral("chkWithoutExt"), tr("File name without &extension"));
  auto* columnRow = new QHBoxLayout;
  columnRow->addWidget(nameColumn);
  columnRow->addSpacing(12);
  columnRow->addWidget(withoutExt);
  columnRow->addStretch(1);

  auto* moveFiles = Check(QStringLiteral("chkMoveFiles"), tr("&Move imported files to"));
  auto* moveTo = FolderEdit(QStringLiteral("edtMoveToFolder"), tr("Move To Folder"));
  moveTo->setPlaceholderText(tr("Folder that receives each file imported without errors"));
  auto* browseMove = BrowseButton(QStringLiteral("btnBrowseMoveToFolder"), tr("Browse for the Move To Folder"));
  // A text of its own gives this button the Alt+E mnemonic, distinct from the Alt+W of the data
  // folder's button.
  browseMove->setText(tr("Brows&e..."));
  connect(browseMove, &QPushButton::clicked, this, [this, moveTo] {
    BrowseFolder(moveTo);
    Q_EMIT MoveToFolderChosen();
  });
  // Only the browse button follows the check box, while the move-to box stays editable either way.
  // It starts disabled because toggled is not sent for the box's initial unchecked state.
  connect(moveFiles, &QCheckBox::toggled, browseMove, &QWidget::setEnabled);
  browseMove->setEnabled(false);
  auto* moveRow = new QHBoxLayout;
  moveRow->addWidget(moveTo, 1);
  moveRow->addWidget(browseMove);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  auto* dataLabel = new QLabel(tr("&Data folder:"));
  dataLabel->setBuddy(dataFolder);
  form->addRow(dataLabel, dataRow);
  auto* filterLabel = new QLabel(tr("File &mask:"));
  filterLabel->setBuddy(filter);
  form->addRow(filterLabel, filterRow);
  // An empty label puts the two check boxes in the field column, in line with the fields above.
  form->addRow(QString(), columnRow);
  // The check box stands in the label column, so its text captions the move-to row.
  form->addRow(moveFiles, moveRow);

  auto* files = new QListWidget;
  files->setObjectName(QStringLiteral("lstFiles"));
  files->setAccessibleName(tr("Files found"));
  files->setUniformItemSizes(true);
  files->setTextElideMode(Qt::ElideMiddle);
  auto* count = new QLabel;
  count->setObjectName(QStringLiteral("lblFileCount"));
  count->setAccessibleName(tr("Number of files"));
  // Room for a large count, so that the path beside it never squeezes it.
  count->setMinimumWidth(count->fontMetrics().horizontalAdvance(QStringLiteral("Files : 0000000")));
  auto* first = new QLabel;
  first->setObjectName(QStringLiteral("lblFirstFile"));
  first->setAccessibleName(tr("First file"));
  // With an Ignored horizontal policy, a long first path widens neither the group nor the dialog;
  // the label shows what fits.
  first->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  first->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  auto* found = new QGroupBox(tr("Files the session will read"));
  auto* foundLayout = new QVBoxLayout(found);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(count);
  countRow->addSpacing(16);
  countRow->addWidget(first, 1);
  foundLayout->addLayout(countRow);
  foundLayout->addWidget(files, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addSpacing(6);
  layout->addWidget(found, 1);

  // Tab order runs through the rows top to bottom and left to right, and ends in the file list.
  setTabOrder(dataFolder, browseData);
  setTabOrder(browseData, filter);
  setTabOrder(filter, recursive);
  setTabOrder(recursive, nameColumn);
  setTabOrder(nameColumn, withoutExt);
  setTabOrder(withoutExt, moveFiles);
  setTabOrder(moveFiles, moveTo);
  setTabOrder(moveTo, browseMove);
  setTabOrder(browseMove, files);
}

TOpenFolderDlg::~TOpenFolderDlg() = default;

// The blocker keeps clear and addItems from sending index-change signals while the list is
// refilled, so connected slots see no passing empty state.
void TOpenFolderDlg::SetFileMasks(const QString& masks) {
  FFileMasks = masks;
  auto* filter = findChild<QComboBox*>(QStringLiteral("cbbFilter"));
  const QSignalBlocker blocker(filter);
  filter->clear();
  filter->addItems(masks.split(u';', Qt::SkipEmptyParts));
}

// The dialog opens at the box's trimmed text. A canceled dialog returns an empty name, and the box
// keeps its text.
void TOpenFolderDlg::BrowseFolder(QLineEdit* edit) {
  const QString folder = QFileDialog::getExistingDirectory(this, edit->accessibleName(), edit->text().trimmed());
  if (!folder.isEmpty()) edit->setText(folder);
}
