/*
 * Puts the column map rules of TTableFieldMapController onto the grid found by Attach, which must
 * run before the other methods. PutRow writes a row: fresh items for the check, name and NULLIF
 * cells, and combo boxes made once per row and reused; Row reads a row back. FFilling is set while
 * the code itself fills the grid, so programmatic changes are not taken as user edits and do not
 * each start a preview. Changes only restart a zero-interval single-shot timer, so a burst of them
 * leads to one RefreshPreview after control returns to the event loop. The preview needs a
 * controller with both source and destination options.
 */
#include "ui/UFieldMapUIPackage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include "destination/UColumnPreview.h"
#include "destination/UTableDestOptions.h"
#include "model/USourceOptions.h"
#include "platform/UException.h"
#include "ui/UMessageBoxes.h"
#include "ui/USetTableDlg.h"

namespace {

QTableWidgetItem* TextItem(const QString& text, bool editable) {
  auto* item = new QTableWidgetItem(text);
  // The tooltip repeats the text so a value cut off by a narrow cell can still be read.
  item->setToolTip(text);
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  return item;
}

}  // namespace

TFieldMapUIPackage::TFieldMapUIPackage() = default;

TFieldMapUIPackage::~TFieldMapUIPackage() = default;

QTableWidget* TFieldMapUIPackage::Grid() const { return FGrid.data(); }

void TFieldMapUIPackage::Attach(TObject* dialog) {
  auto* page = dynamic_cast<QWidget*>(dialog);
  if (!page) throw Exception(QStringLiteral("TFieldMapUIPackage.Attach: the dialog is no window"));
  FGrid = page->findChild<QTableWidget*>(QStringLiteral("grdFieldMap"));
  if (!FGrid) throw Exception(QStringLiteral("TFieldMapUIPackage.Attach: no control grdFieldMap"));
  // The grid owns the timer, so the timer goes with it; restarting it within one burst still fires
  // it only once.
  FPreviewTimer = new QTimer(FGrid);
  FPreviewTimer->setSingleShot(true);
  FPreviewTimer->setInterval(0);
  QObject::connect(FPreviewTimer, &QTimer::timeout, FGrid, [this] { RefreshPreview(); });
  QObject::connect(FGrid, &QTableWidget::itemChanged, FGrid, [this](QTableWidgetItem* item) {
    // Only the Include check and NULLIF are editable items; the choosers report through their own
    // signals.
    if (FFilling) return;
    if (item->column() == TSetTableDlg::mcInclude || item->column() == TSetTableDlg::mcNullIf) SchedulePreview();
  });
  // The select buttons are optional: a page without them still attaches.
  if (auto* all = page->findChild<QAbstractButton*>(QStringLiteral("btnSelectAll")))
    QObject::connect(all, &QAbstractButton::clicked, FGrid, [this] { SetAllIncluded(true); });
  if (auto* none = page->findChild<QAbstractButton*>(QStringLiteral("btnSelectNone")))
    QObject::connect(none, &QAbstractButton::clicked, FGrid, [this] { SetAllIncluded(false); });
}

int TFieldMapUIPackage::RowCount() const { return FGrid->rowCount(); }

QComboBox* TFieldMapUIPackage::FieldBox(int row) const {
  return qobject_cast<QComboBox*>(FGrid->cellWidget(row, TSetTableDlg::mcTableField));
}

QComboBox* TFieldMapUIPackage::FormatBox(int row) const {
  return qobject_cast<QComboBox*>(FGrid->cellWidget(row, TSetTableDlg::mcFormat));
}

TFieldMapRow TFieldMapUIPackage::Row(int i) const {
  TFieldMapRow row;
  const QTableWidgetItem* include = FGrid->item(i, TSetTableDlg::mcInclude);
  // A missing item counts as not included; other missing cells leave the row's defaults.
  row.Include = include && include->checkState() == Qt::Checked;
  if (const QTableWidgetItem* item = FGrid->item(i, TSetTableDlg::mcFileColumn)) row.FileColumn = item->text();
  // The first entry of the chooser is the empty "no field".
  if (QComboBox* field = FieldBox(i)) row.TableField = field->currentIndex() > 0 ? field->currentText() : QString();
  if (QComboBox* format = FormatBox(i)) row.Format = format->currentText();
  if (const QTableWidgetItem* item = FGrid->item(i, TSetTableDlg::mcNullIf)) row.NullIf = item->text();
  return row;
}

void TFieldMapUIPackage::PutRow(int i, const TFieldMapRow& row) {
  auto* include = new QTableWidgetItem();
  include->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  include->setCheckState(row.Include ? Qt::Checked : Qt::Unchecked);
  include->setData(Qt::AccessibleTextRole, QStringLiteral("Include ") + row.FileColumn);
  FGrid->setItem(i, TSetTableDlg::mcInclude, include);
  FGrid->setItem(i, TSetTableDlg::mcFileColumn, TextItem(row.FileColumn, false));

  QComboBox* field = FieldBox(i);
  if (!field) {
    field = new QComboBox(FGrid);
    field->setAccessibleName(QStringLiteral("Table Field for ") + row.FileColumn);
    field->addItem(QString());
    field->addItems(FFieldChoices);
    // activated fires only on a user's choice, not on setCurrentIndex, so it needs no FFilling
    // check; the box's row is found by scanning at the time of the choice.
    QObject::connect(field, &QComboBox::activated, FGrid, [this, field] {
      for (int r = 0; r < FGrid->rowCount(); ++r)
        if (FieldBox(r) == field) UserChose(r);
    });
    FGrid->setCellWidget(i, TSetTableDlg::mcTableField, field);
  }
  // findText gives -1 for a name not among the choices; max turns that into 0, the empty entry, so
  // Row then reads no table field.
  field->setCurrentIndex(row.TableField.isEmpty() ? 0 : std::max(0, field->findText(row.TableField)));
  field->setToolTip(row.TableField);

  QComboBox* format = FormatBox(i);
  if (!format) {
    format = new QComboBox(FGrid);
    format->setEditable(true);
    format->setAccessibleName(QStringLiteral("Date/Number Format for ") + row.FileColumn);
    // The text box inside is what Tab reaches; it needs the name too.
    format->lineEdit()->setAccessibleName(format->accessibleName());
    format->addItem(QString());
    format->addItems(FFormatChoices);
    // currentTextChanged also fires on setCurrentText from code, hence the check of FFilling.
    QObject::connect(format, &QComboBox::currentTextChanged, FGrid, [this] {
      if (!FFilling) SchedulePreview();
    });
    FGrid->setCellWidget(i, TSetTableDlg::mcFormat, format);
  }
  // The box is editable, so a format outside the list is still shown as typed.
  format->setCurrentText(row.Format);
  format->setToolTip(row.Format);
  FGrid->setItem(i, TSetTableDlg::mcNullIf, TextItem(row.NullIf, true));
  for (int column : {TSetTableDlg::mcSample, TSetTableDlg::mcWritten, TSetTableDlg::mcStatus})
    if (!FGrid->item(i, column)) FGrid->setItem(i, column, TextItem(QString(), false));
}

void TFieldMapUIPackage::SetRow(int i, const TFieldMapRow& row) {
  // The flag holds back the signals PutRow causes; a single preview is scheduled afterwards.
  FFilling = true;
  PutRow(i, row);
  FFilling = false;
  SchedulePreview();
}

void TFieldMapUIPackage::SetRows(const QList<TFieldMapRow>& rows) {
  FFilling = true;
  // Clearing first removes the old items and cell widgets, so PutRow makes new choosers filled
  // from the current lists.
  FGrid->setRowCount(0);
  FGrid->setRowCount(int(rows.size()));
  for (int i = 0; i < rows.size(); ++i) PutRow(i, rows.at(i));
  FFilling = false;
  SchedulePreview();
}

void TFieldMapUIPackage::ShowMessage(const QString& text) { TMessageBoxes::Show(FGrid, text); }

void TFieldMapUIPackage::FocusGrid() { FGrid->setFocus(Qt::OtherFocusReason); }

void TFieldMapUIPackage::SelectRow(int i) {
  FGrid->selectRow(i);
  FGrid->scrollToItem(FGrid->item(i, TSetTableDlg::mcFileColumn));
  if (QComboBox* field = FieldBox(i)) field->setFocus(Qt::OtherFocusReason);
}

void TFieldMapUIPackage::SetTableFieldChoices(const QStringList& names) {
  FFieldChoices = names;
  FFilling = true;
  for (int i = 0; i < FGrid->rowCount(); ++i) {
    // Each row is read before its chooser is cleared, since clearing loses the selection; PutRow
    // selects the name again, or the empty entry when the new list lacks it. Every row must
    // already have its chooser.
    const TFieldMapRow row = Row(i);
    QComboBox* field = FieldBox(i);
    field->clear();
    field->addItem(QString());
    field->addItems(names);
    PutRow(i, row);
  }
  FFilling = false;
  SchedulePreview();
}

void TFieldMapUIPackage::SetFormatChoices(const QStringList& formats) {
  FFormatChoices = formats;
  // With no formats the format column is hidden, though the boxes stay.
  FGrid->setColumnHidden(TSetTableDlg::mcFormat, formats.isEmpty());
  FFilling = true;
  for (int i = 0; i < FGrid->rowCount(); ++i) {
    QComboBox* format = FormatBox(i);
    const QString text = format->currentText();
    format->clear();
    format->addItem(QString());
    format->addItems(formats);
    // The typed text is put back, since clear empties the editable box.
    format->setCurrentText(text);
  }
  FFilling = false;
}

void TFieldMapUIPackage::SetAllIncluded(bool include) {
  // Not under FFilling: each check change starts the timer, and the timer merges them into one
  // preview.
  for (int i = 0; i < FGrid->rowCount(); ++i)
    if (QTableWidgetItem* item = FGrid->item(i, TSetTableDlg::mcInclude))
      item->setCheckState(include ? Qt::Checked : Qt::Unchecked);
}

void TFieldMapUIPackage::UserChose(int row) {
  // The controller acts on the choice first, since it may change rows; the preview then shows the
  // result.
  if (FController) FController->TableFieldChosen(row);
  SchedulePreview();
}

void TFieldMapUIPackage::SchedulePreview() {
  if (FPreviewTimer) FPreviewTimer->start();
}

void TFieldMapUIPackage::RefreshPreview() {
  // Stopping the timer keeps a direct call from being followed by a second, pending computation.
  if (FPreviewTimer) FPreviewTimer->stop();
  if (!FGrid || !FController || !FController->SourceOptions() || !FController->TableDestOptions()) return;
  const TSourceOptions& source = *FController->SourceOptions();
  QList<TColumnPreviewInput> inputs;
  for (int i = 0; i < FGrid->rowCount(); ++i) {
    const TFieldMapRow row = Row(i);
    // indexOf gives -1 for a file column not among the source's origin columns.
    inputs.append({row.Include, int(source.OriginColumns.indexOf(row.FileColumn)), row.TableField, row.Format, row.NullIf});
  }
  QList<TColumnPreviewRow> preview;
  try {
    // The override cursor is restored on both the normal and the failing path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    preview = TColumnPreview::Compute(source, *FController->TableDestOptions(), inputs);
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& error) {
    QApplication::restoreOverrideCursor();
    // The preview is a help, never an obstacle: its failure is shown in the rows, not in a box.
    for (int i = 0; i < FGrid->rowCount(); ++i) {
      // On failure each row's Written cell shows the message; Sample and Status keep their old
      // text.
      FGrid->item(i, TSetTableDlg::mcWritten)->setText(ExceptionMessage(error));
      FGrid->item(i, TSetTableDlg::mcWritten)->setToolTip(ExceptionMessage(error));  // longer than the cell
    }
    return;
  }
  // setText emits itemChanged; the flag keeps those signals from counting as user edits.
  FFilling = true;
  // Bounded by both lists: if the preview is shorter, the extra rows keep their old text.
  for (int i = 0; i < preview.size() && i < FGrid->rowCount(); ++i) {
    const TColumnPreviewRow& row = preview.at(i);
    auto set = [this, i](int column, const QString& text, const QString& tip) {
      QTableWidgetItem* item = FGrid->item(i, column);
      item->setText(text);
      // An empty tip falls back to the cell's text.
      item->setToolTip(tip.isEmpty() ? text : tip);
    };
    set(TSetTableDlg::mcSample, row.Sample, QString());
    set(TSetTableDlg::mcWritten, row.Refused ? QStringLiteral("Refused: ") + row.Written : row.Written, QString());
    FGrid->item(i, TSetTableDlg::mcWritten)->setForeground(row.Refused ? QColor(180, 0, 0) : FGrid->palette().text().color());
    QString tip;
    switch (row.Mark) {
      case TColumnMark::Mapped:
        tip = QStringLiteral("Written into the table field");
        break;
      case TColumnMark::Created:
        tip = QStringLiteral("The table does not exist yet: a new table gets this column");
        break;
      case TColumnMark::Skipped:
        tip = QStringLiteral("Not read");
        break;
      case TColumnMark::Unmapped:
        tip = QStringLiteral("Choose a table field or leave the column out");
        break;
    }
    set(TSetTableDlg::mcStatus, TColumnPreview::MarkText(row.Mark), tip);
  }
  FFilling = false;
}
