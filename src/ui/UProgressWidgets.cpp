#include "ui/UProgressWidgets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>

int TProgressWidgetView::BarMaximum() const { return FBar->maximum(); }

void TProgressWidgetView::SetBarMaximum(int maximum) { FBar->setMaximum(maximum); }

// Drawn with the window's next events (at most 20 ms away during a run): painting at once cost a
// run of 1,000,000 records about a quarter of its time for 10,000 paints nobody sees apart.
void TProgressWidgetView::SetBarPosition(int position) { FBar->setValue(position); }

QString TProgressWidgetView::Message() const { return FMessage ? FMessage->toolTip() : QString(); }

namespace {

// A line longer than its label is shortened in the middle (the file name stays readable at both
// ends); the tooltip keeps the whole text.
void SetElided(QLabel* label, const QString& text) {
  label->setToolTip(text);
  const int width = label->contentsRect().width();
  label->setText(width > 0 ? label->fontMetrics().elidedText(text, Qt::ElideMiddle, width) : text);
}

}  // namespace

void TProgressWidgetView::SetMessage(const QString& text) {
  if (FMessage) SetElided(FMessage, text);
}

void TProgressWidgetView::SetStatus(const QString& text) {
  if (FStatus) SetElided(FStatus, text);
}

void TProgressWidgetView::SetPercent(const QString& text) {
  if (FPercent) FPercent->setText(text);
}

void TMessageListWidgetView::AddLine(const QString& text) { FList->appendPlainText(text); }

void TMessageListWidgetView::Clear() { FList->clear(); }

void TBatchGridWidgetView::SetItems(const QStringList& names) {
  FGrid->setRowCount(0);
  FGrid->setRowCount(static_cast<int>(names.size()));
  for (int row = 0; row < names.size(); ++row) {
    for (int column = 0; column < FGrid->columnCount(); ++column) FGrid->setItem(row, column, new QTableWidgetItem);
    FGrid->item(row, 0)->setText(names[row]);
    FGrid->item(row, 0)->setToolTip(names[row]);
  }
}

int TBatchGridWidgetView::RowCount() const { return FGrid->rowCount(); }

QString TBatchGridWidgetView::CellText(int column, int row) const {
  const QTableWidgetItem* item = FGrid->item(row, column);
  return item ? item->text() : QString();
}

void TBatchGridWidgetView::SetCellText(int column, int row, const QString& text) {
  if (row < 0 || row >= FGrid->rowCount()) return;
  QTableWidgetItem* item = FGrid->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    FGrid->setItem(row, column, item);
  }
  item->setText(text);
}

void TBatchGridWidgetView::SetCellColor(int column, int row, TCellColor color) {
  QTableWidgetItem* item = FGrid->item(row, column);
  if (!item) return;
  switch (color) {
    case TCellColor::Red: item->setForeground(QColor(0xc0, 0x00, 0x00)); break;
    case TCellColor::Purple: item->setForeground(QColor(0x80, 0x00, 0x80)); break;
    case TCellColor::Green: item->setForeground(QColor(0x00, 0x80, 0x00)); break;
    case TCellColor::Olive: item->setForeground(QColor(0x80, 0x80, 0x00)); break;
  }
}
