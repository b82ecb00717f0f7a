/*
 * Sends a conversion run's texts and progress to a log file, a window's message list and progress
 * bars, and sends per-item results of runs over several items to a grid or a second progress bar.
 * Attach binds the status's callbacks to the virtual handlers, so SetStatus must be called before
 * it. Each Output override adds its own target and then calls the base, which writes to the log
 * only when a log file name is set. The progress outputers own their monitor and borrow their
 * views. The grid outputer picks a row in SetItem, and its later setters act only on that row.
 */
#include "engine/UConvertOutputer.h"

#include <cmath>

#include "engine/UIterativeConverter.h"
#include "platform/ULogger.h"

void TOutputer::Output(const QString& text) {
  if (!FLogFile.isEmpty()) AppendLogLine(FLogFile, text);
}

void TConvertOutputer::Attach() {
  Q_ASSERT(FStatus);
  // Each handler captures this, so the status must not fire these events once the outputer is
  // destroyed.
  FStatus->OnError = [this] { ShowError(); };
  FStatus->OnStop = [this] { ShowStopReason(); };
  FStatus->OnStart = [this] { RunStarted(); };
  FStatus->OnFinish = [this] { RunFinished(); };
  FStatus->OnProgress = [this] { RunProgress(); };
}

void TLogConvertOutputer::ShowError() { Output(FStatus->LastError); }

void TLogConvertOutputer::ShowStopReason() { Output(FStatus->StopReason); }

void TLogConvertOutputer::RunFinished() {
  QString text = QString::number(FStatus->SucceededRows) + QStringLiteral(" records    Elapsed: ") + ElapsedText(FStatus->Elapsed());
  // With 950 succeeded and 3 failed rows, the line reads "950 records    Elapsed: <time>.  3 rows
  // can not convert."
  if (FStatus->FailedRows > 0) text += QStringLiteral(".  ") + QString::number(FStatus->FailedRows) + QStringLiteral(" rows can not convert.");
  // The source and destination lines are written together or not at all, and always before the
  // totals line.
  if (!FStatus->SourceText.isEmpty() && !FStatus->DestText.isEmpty()) {
    Output(FStatus->SourceText);
    Output(FStatus->DestText);
  }
  Output(text);
}

TProgressConvertOutputer::TProgressConvertOutputer() : FMonitor(std::make_unique<TGUIProgressMonitor>()) {}

TProgressConvertOutputer::~TProgressConvertOutputer() = default;

void TProgressConvertOutputer::SetControls(TProgressView* progress, TMessageListView* messages) {
  FMonitor->SetView(progress);
  FMonitor->UnitWord = QStringLiteral("records");
  FMessages = messages;
  FMonitor->Reset();
}

void TProgressConvertOutputer::Clear() {
  if (FMessages) FMessages->Clear();
  FMonitor->Reset();
}

void TProgressConvertOutputer::Output(const QString& text) {
  if (FMessages) FMessages->AddLine(text);
  // The base call also writes the line to the log file when one is set.
  TConvertOutputer::Output(text);
}

void TProgressConvertOutputer::ShowError() { Output(FStatus->LastError); }

void TProgressConvertOutputer::RunStarted() {
  const int total = FStatus->TotalRows;
  FMonitor->StartTick = TConvertStatus::NowTick();
  FMonitor->SetMax(total);
  // About one drawing per percent up to 10,000 records, then one per 100 records.
  if (total < 100)
    FMonitor->UpdateStep = 1;
  else if (total <= 10000)
    FMonitor->UpdateStep = static_cast<int>(std::ceil(total / 100.0));
  else
    FMonitor->UpdateStep = 100;
  FMonitor->Progress(0);
}

void TProgressConvertOutputer::RunProgress() { FMonitor->Progress(FStatus->SucceededRows); }

void TProgressConvertOutputer::RunFinished() {
  // The maximum is set again from TotalRows as it stands at the end, and the bar is then set to
  // the succeeded count rather than to the last progress tick.
  FMonitor->SetMax(FStatus->TotalRows);
  FMonitor->SetDone(FStatus->SucceededRows);
  QString text = QString::number(FStatus->SucceededRows) + QStringLiteral(" records,    Elapsed: ") + ElapsedText(FStatus->Elapsed());
  if (!FStatus->SourceText.isEmpty() && !FStatus->DestText.isEmpty())
    text += QStringLiteral(".    ") + FStatus->SourceText + QStringLiteral(",    ") + FStatus->DestText;
  // The separator is added whether or not rows failed.
  text += QStringLiteral(".    ");
  if (FStatus->FailedRows > 0) text += QString::number(FStatus->FailedRows) + QStringLiteral(" rows can not convert.");
  FMonitor->ShowMessage(text);
  Output(text);
  // A run with an error and a stop reason shows "Error, please see log.    <reason>". With
  // neither, the status is left as it was.
  QString status = FStatus->LastError.isEmpty() ? QString() : QStringLiteral("Error, please see log.    ");
  status += FStatus->StopReason;
  if (!status.isEmpty()) FMonitor->ShowStatus(status);
}

void TGridBatchOutputer::SetItem(const QString& name) {
  // With no matching row, FRow stays -1, and SetStatus, SetRecords and SetDestination then do
  // nothing.
  FRow = -1;
  for (int row = 0; row < FGrid->RowCount() && FRow < 0; ++row)
    if (FGrid->CellText(FNameColumn, row) == name) FRow = row;
  // The case-insensitive pass runs only when the exact pass found no row.
  for (int row = 0; row < FGrid->RowCount() && FRow < 0; ++row)
    if (FGrid->CellText(FNameColumn, row).compare(name, Qt::CaseInsensitive) == 0) FRow = row;
}

void TGridBatchOutputer::SetStatus(const QString& text) {
  if (FRow < 0) return;
  FGrid->SetCellText(FStatusColumn, FRow, text);
  TCellColor color = TCellColor::Olive;
  if (text == u"Failed") color = TCellColor::Red;
  else if (text == u"Partly") color = TCellColor::Purple;
  else if (text == u"Success") color = TCellColor::Green;
  FGrid->SetCellColor(FStatusColumn, FRow, color);
}

void TGridBatchOutputer::SetRecords(int count) {
  if (FRow >= 0) FGrid->SetCellText(FRecordsColumn, FRow, QString::number(count));
}

void TGridBatchOutputer::SetDestination(const QString& text) {
  if (FDestinationColumn < 0 || FRow < 0) return;
  // A list column gets the text added as a choice first, so the cell's value is one of its
  // options.
  if (FGrid->ColumnKind(FDestinationColumn) == TGridColumnKind::List && !FGrid->ColumnChoices(FDestinationColumn).contains(text))
    FGrid->AddColumnChoice(FDestinationColumn, text);
  FGrid->SetCellText(FDestinationColumn, FRow, text);
}

void TGridBatchOutputer::ResetBatch() {
  // Only the status and records cells are cleared; destination texts and cell colours stay.
  for (int row = 0; row < FGrid->RowCount(); ++row) {
    FGrid->SetCellText(FStatusColumn, row, QString());
    FGrid->SetCellText(FRecordsColumn, row, QString());
  }
}

TProgressBatchOutputer::TProgressBatchOutputer() : FMonitor(std::make_unique<TGUIProgressMonitor>()) {}

TProgressBatchOutputer::~TProgressBatchOutputer() = default;

void TProgressBatchOutputer::SetControls(TProgressView* progress, const QString& unitWord) {
  FMonitor->SetView(progress);
  FMonitor->UnitWord = unitWord;
  FMonitor->UpdateStep = 1;
  FMonitor->Reset();
}

void TProgressBatchOutputer::ResetBatch() {
  FMonitor->Reset();
  // The start tick is set after Reset, so the elapsed time counts from the start of the batch.
  FMonitor->StartTick = TConvertStatus::NowTick();
  FItemName.clear();
  FDestination.clear();
  FFinished = 0;
  FRecords = 0;
}

void TProgressBatchOutputer::SetItemCount(int count) {
  FMonitor->SetMax(count);
  FItemCount = count;
}

void TProgressBatchOutputer::SetItem(const QString& name) {
  FItemName = name;
  FDestination.clear();
  FRecords = 0;
}

void TProgressBatchOutputer::SetStatus(const QString& text) {
  // A failed item does not advance the bar.
  if (text != u"Failed") ++FFinished;
  Update();
}

void TProgressBatchOutputer::SetRecords(int count) {
  FRecords = count;
  Update();
}

void TProgressBatchOutputer::SetDestination(const QString& text) {
  FDestination = text;
  Update();
}

void TProgressBatchOutputer::Update() {
  // The bar is drawn only once the current item has both a name and a destination. A status
  // reported before the destination is counted, and it shows on the next draw.
  if (!FItemName.isEmpty() && !FDestination.isEmpty()) FMonitor->Progress(FFinished);
}

void TProgressBatchOutputer::ShowTotalRecords(int count) {
  // The total is appended to the monitor's message rather than replacing it.
  FMonitor->AppendMessage(QStringLiteral("Total Records: ") + QString::number(count));
}

void TProgressBatchOutputer::ShowNotice(const QString& text) { FMonitor->ShowStatus(text); }
