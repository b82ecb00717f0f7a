#pragma once
// The progress outputers' views drawn with widgets: a bar with its message, percent and status
// labels, the list of run messages, and the grid of items of a run over several files.

#include <QStringList>

#include "engine/UConvertOutputer.h"
#include "engine/UProgressMonitor.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTableWidget;

class TProgressWidgetView : public TProgressView {
 public:
  // All borrowed; any label may be null.
  TProgressWidgetView(QProgressBar* bar, QLabel* message, QLabel* percent, QLabel* status)
      : FBar(bar), FMessage(message), FPercent(percent), FStatus(status) {}

  int BarMaximum() const override;
  void SetBarMaximum(int maximum) override;
  void SetBarPosition(int position) override;
  QString Message() const override;
  // Long messages are elided by the label; the whole text is its tooltip.
  void SetMessage(const QString& text) override;
  void SetStatus(const QString& text) override;
  void SetPercent(const QString& text) override;

 private:
  QProgressBar* FBar;
  QLabel* FMessage;
  QLabel* FPercent;
  QLabel* FStatus;
};

class TMessageListWidgetView : public TMessageListView {
 public:
  explicit TMessageListWidgetView(QPlainTextEdit* list) : FList(list) {}
  void AddLine(const QString& text) override;
  void Clear() override;

 private:
  QPlainTextEdit* FList;
};

class TBatchGridWidgetView : public TBatchGridView {
 public:
  explicit TBatchGridWidgetView(QTableWidget* grid) : FGrid(grid) {}

  // One row per name, the other cells empty.
  void SetItems(const QStringList& names);

  int RowCount() const override;
  QString CellText(int column, int row) const override;
  void SetCellText(int column, int row, const QString& text) override;
  TGridColumnKind ColumnKind(int) const override { return TGridColumnKind::Text; }
  QStringList ColumnChoices(int) const override { return {}; }
  void AddColumnChoice(int, const QString&) override {}
  void SetCellColor(int column, int row, TCellColor color) override;

 private:
  QTableWidget* FGrid;
};
