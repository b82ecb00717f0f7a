/*
 * Builds the summary step's page: a summary label, a "Records" group (an All/Part choice, a record
 * count and a skip count), a "Run" group (errors to allow and a read-only log path with Browse),
 * and a preview grid. Three packages find these controls by object name in Attach and expose them
 * to their controllers. They pass user edits on through the OnUserChange and OnLogFileChosen
 * callbacks, each only when set. Their pointers start null, so Attach must run before any getter
 * or setter.
 */
#include "ui/UPreviewSummaryDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <limits>

#include "ui/UMessageBoxes.h"

namespace {

QSpinBox* NewNumberField(QWidget* parent, const char* name, const QString& accessibleName) {
  auto* field = new QSpinBox(parent);
  field->setObjectName(QLatin1String(name));
  // The range starts at 0, so negative counts cannot be entered, and it runs up to INT_MAX.
  field->setRange(0, std::numeric_limits<int>::max());
  field->setAccessibleName(accessibleName);
  // About 14 average characters: room for INT_MAX's 10 digits plus the spin arrows.
  field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 14);
  field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return field;
}

// Finds a named child of the dialog. Both asserts apply only in debug builds; in release a missing
// name yields null.
template <class T>
T* Find(TObject* dialog, const char* name) {
  auto* widget = dynamic_cast<QWidget*>(dialog);
  Q_ASSERT(widget);
  T* found = widget->findChild<T*>(QLatin1String(name));
  Q_ASSERT_X(found, "Attach", name);
  return found;
}

}  // namespace

TPreviewSummaryDlg::TPreviewSummaryDlg(TObject* owner) : TWizardDlg(owner) {
  setObjectName(QStringLiteral("PreviewSummaryDlg"));
  auto* summary = new QLabel(this);
  summary->setObjectName(QStringLiteral("lblSummary"));
  summary->setWordWrap(true);
  summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary->setAccessibleName(QStringLiteral("Session summary"));

  auto* rowsBox = new QGroupBox(QStringLiteral("Records"), this);
  auto* type = new QComboBox(rowsBox);
  type->setObjectName(QStringLiteral("cbbLoadRowsType"));
  // SetLoadRowsType selects by this exact text, so the item texts are part of the controller's
  // contract.
  type->addItems({QStringLiteral("All"), QStringLiteral("Part")});
  type->setAccessibleName(QStringLiteral("Records to convert"));
  auto* typeLabel = new QLabel(QStringLiteral("&Convert:"), rowsBox);
  typeLabel->setBuddy(type);
  auto* loadRows = NewNumberField(rowsBox, "edtLoadRows", QStringLiteral("Number of records"));
  auto* loadRowsLabel = new QLabel(QStringLiteral("&Records:"), rowsBox);
  loadRowsLabel->setObjectName(QStringLiteral("lblLoadRows"));
  loadRowsLabel->setBuddy(loadRows);
  auto* skipRows = NewNumberField(rowsBox, "edtSkipRows", QStringLiteral("Skip Rows"));
  auto* skipRowsLabel = new QLabel(QStringLiteral("S&kip Rows"), rowsBox);
  skipRowsLabel->setObjectName(QStringLiteral("lblSkipRows"));
  skipRowsLabel->setBuddy(skipRows);
  auto* rowsLayout = new QFormLayout(rowsBox);
  rowsLayout->addRow(typeLabel, type);
  rowsLayout->addRow(loadRowsLabel, loadRows);
  rowsLayout->addRow(skipRowsLabel, skipRows);

  auto* runBox = new QGroupBox(QStringLiteral("Run"), this);
  auto* errors = NewNumberField(runBox, "edtErrorsToAllow", QStringLiteral("Errors to allow"));
  errors->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* errorsLabel = new QLabel(QStringLiteral("&Errors to allow"), runBox);
  errorsLabel->setBuddy(errors);
  auto* logFile = new QLineEdit(runBox);
  logFile->setObjectName(QStringLiteral("edtLogFile"));
  logFile->setReadOnly(true);
  logFile->setAccessibleName(QStringLiteral("Log File"));
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), runBox);
  browse->setObjectName(QStringLiteral("btnLogFile"));
  browse->setAccessibleName(QStringLiteral("Choose the log file"));
  auto* logLabel = new QLabel(QStringLiteral("&Log File"), runBox);
  // The log field is read-only, so the label's shortcut focuses the Browse button.
  logLabel->setBuddy(browse);
  auto* logRow = new QHBoxLayout;
  logRow->addWidget(logFile, 1);
  logRow->addWidget(browse);
  auto* runLayout = new QFormLayout(runBox);
  runLayout->addRow(errorsLabel, errors);
  runLayout->addRow(logLabel, logRow);

  auto* previewLabel = new QLabel(QStringLiteral("&Preview (first records as they will be written):"), this);
  auto* preview = new QTableWidget(this);
  preview->setObjectName(QStringLiteral("grdPreview"));
  preview->setAccessibleName(QStringLiteral("Preview"));
  preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview->horizontalHeader()->setStretchLastSection(true);
  preview->setAlternatingRowColors(true);
  previewLabel->setBuddy(preview);

  auto* options = new QHBoxLayout;
  options->addWidget(rowsBox, 1);
  options->addWidget(runBox, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(summary);
  layout->addLayout(options);
  layout->addWidget(previewLabel);
  layout->addWidget(preview, 1);

  // Existing files raise no overwrite prompt. A cancelled dialog returns an empty name, and
  // nothing is emitted.
  connect(browse, &QPushButton::clicked, this, [this, logFile] {
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Log File"), logFile->text(),
                                                      QStringLiteral("Log File (*.log);;All Files (*)"), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    // Emitting textEdited leaves the field's text as it is. The misc package reports the name
    // through OnLogFileChosen, and the field only shows a path once SetLogFile is called.
    if (!name.isEmpty()) Q_EMIT logFile->textEdited(name);
  });
  // An explicit order makes Tab follow the groups from left to right and then reach the preview.
  setTabOrder(type, loadRows);
  setTabOrder(loadRows, skipRows);
  setTabOrder(skipRows, errors);
  setTabOrder(errors, browse);
  setTabOrder(browse, preview);
}

void TPreviewSummaryDlg::SetSummary(const QString& summary) {
  auto* label = findChild<QLabel*>(QStringLiteral("lblSummary"));
  QString text = summary;
  // Line breaks that arrive as CR LF become LF before display. The tooltip repeats the full text.
  label->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  label->setToolTip(label->text());
}

void TConvertRowsSelectUIPackage::Attach(TObject* dialog) {
  FType = Find<QComboBox>(dialog, "cbbLoadRowsType");
  FLoadRows = Find<QSpinBox>(dialog, "edtLoadRows");
  FSkipRows = Find<QSpinBox>(dialog, "edtSkipRows");
  FLoadRowsLabel = Find<QLabel>(dialog, "lblLoadRows");
  FSkipRowsLabel = Find<QLabel>(dialog, "lblSkipRows");
  // Shared by all three controls. A null OnUserChange is skipped.
  auto changed = [this] {
    if (OnUserChange) OnUserChange();
  };
  // Qt emits these signals for programmatic changes too, so the setters below also trigger
  // OnUserChange when a value actually changes. Using each control as the context ends its
  // connection when that control is destroyed.
  QObject::connect(FType, &QComboBox::currentIndexChanged, FType, changed);
  QObject::connect(FLoadRows, &QSpinBox::valueChanged, FLoadRows, changed);
  QObject::connect(FSkipRows, &QSpinBox::valueChanged, FSkipRows, changed);
  // The count and skip fields with their labels stay hidden until SetPartVisible(true) is called.
  SetPartVisible(false);
}

QString TConvertRowsSelectUIPackage::LoadRowsType() const { return FType->currentText(); }

void TConvertRowsSelectUIPackage::SetLoadRowsType(const QString& type) {
  // Text that matches no item leaves the current selection unchanged.
  const int index = FType->findText(type);
  if (index >= 0) FType->setCurrentIndex(index);
}

int TConvertRowsSelectUIPackage::LoadRows() const { return FLoadRows->value(); }

// QSpinBox clamps the value to its range, so a negative number is set as 0.
void TConvertRowsSelectUIPackage::SetLoadRows(int rows) { FLoadRows->setValue(rows); }

int TConvertRowsSelectUIPackage::SkipRows() const { return FSkipRows->value(); }

void TConvertRowsSelectUIPackage::SetSkipRows(int rows) { FSkipRows->setValue(rows); }

void TConvertRowsSelectUIPackage::SetPartVisible(bool visible) {
  FLoadRows->setVisible(visible);
  FLoadRowsLabel->setVisible(visible);
  FSkipRows->setVisible(visible);
  FSkipRowsLabel->setVisible(visible);
}

void TConvertMiscUIPackage::Attach(TObject* dialog) {
  // Kept as the parent for ShowMessage's error box.
  FDialog = dynamic_cast<QWidget*>(dialog);
  FErrors = Find<QSpinBox>(dialog, "edtErrorsToAllow");
  FLogFile = Find<QLineEdit>(dialog, "edtLogFile");
  QObject::connect(FErrors, &QSpinBox::valueChanged, FErrors, [this] {
    if (OnUserChange) OnUserChange();
  });
  // The field is read-only: only its file dialog changes it (the page emits textEdited then).
  QObject::connect(FLogFile, &QLineEdit::textEdited, FLogFile, [this](const QString& name) {
    if (OnLogFileChosen) OnLogFileChosen(name);
  });
}

int TConvertMiscUIPackage::ErrorsToAllow() const { return FErrors->value(); }

void TConvertMiscUIPackage::SetErrorsToAllow(int count) { FErrors->setValue(count); }

QString TConvertMiscUIPackage::LogFile() const { return FLogFile->text(); }

void TConvertMiscUIPackage::SetLogFile(const QString& fileName) {
  FLogFile->setText(fileName);
  FLogFile->setToolTip(fileName);
  // The end of a long path shows: the file's name.
  FLogFile->setCursorPosition(static_cast<int>(fileName.size()));
}

void TConvertMiscUIPackage::ShowMessage(const QString& text) { TMessageBoxes::ShowError(FDialog, text); }

void TGridPreviewUIPackage::Attach(TObject* dialog) { FGrid = Find<QTableWidget>(dialog, "grdPreview"); }

// clear() removes the items and header texts but keeps the grid's size, so the column and row
// counts are set again from the new data.
void TGridPreviewUIPackage::SetPreview(const QStringList& headers, const QList<QStringList>& rows) {
  FGrid->clear();
  FGrid->setColumnCount(static_cast<int>(headers.size()));
  FGrid->setHorizontalHeaderLabels(headers);
  FGrid->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < rows.size(); ++row)
    for (int column = 0; column < rows[row].size() && column < headers.size(); ++column) {
      auto* item = new QTableWidgetItem(rows[row][column]);
      item->setToolTip(rows[row][column]);
      FGrid->setItem(row, column, item);
    }
  // Columns are sized after filling so each fits its widest value.
  FGrid->resizeColumnsToContents();
}
