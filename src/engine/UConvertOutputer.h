#pragma once
// Where the texts and the progress of runs go. A convert outputer attaches itself to a
// converter's status and hears when a run starts, progresses, reports an error, stops early and
// ends. The command line uses TLogConvertOutputer (lines in the run's log file only; its terminal
// progress line is the run's feedback, not an outputer); the window's
// execute step uses TProgressConvertOutputer and, for runs over several items, a batch outputer.
// Window controls are reached through small view interfaces; everything runs on the main thread.

#include <QString>
#include <QStringList>
#include <memory>

#include "engine/UProgressMonitor.h"

class TConvertStatus;

class TOutputer {
 public:
  virtual ~TOutputer() = default;
  virtual void Attach() = 0;
  virtual void Clear() {}
  // One line in the log file when one is set ("[time stamp] " + text). Throws EInOutError when the
  // log file cannot be written.
  virtual void Output(const QString& text);

  // Empty: no file.
  void SetLogFile(const QString& fileName) { FLogFile = fileName; }
  const QString& LogFile() const { return FLogFile; }

 private:
  QString FLogFile;
};

class TConvertOutputer : public TOutputer {
 public:
  // The status to listen to (not owned); set before Attach.
  void SetStatus(TConvertStatus* status) { FStatus = status; }
  TConvertStatus* Status() const { return FStatus; }
  // Binds the status's events to the handlers below.
  void Attach() override;

  virtual void ShowError() = 0;
  virtual void ShowStopReason() = 0;
  virtual void RunStarted() = 0;
  virtual void RunFinished() = 0;
  virtual void RunProgress() = 0;

 protected:
  TConvertStatus* FStatus = nullptr;
};

class TLogConvertOutputer : public TConvertOutputer {
 public:
  void ShowError() override;
  void ShowStopReason() override;
  void RunStarted() override {}
  // "<n> records    Elapsed: hh:mm:ss", then ".  <f> rows can not convert." when records failed;
  // the source and destination descriptions first, each on its own line, when both are known.
  void RunFinished() override;
  void RunProgress() override {}
};

// The window's list of run messages.
class TMessageListView {
 public:
  virtual ~TMessageListView() = default;
  virtual void AddLine(const QString& text) = 0;
  virtual void Clear() = 0;
};

class TProgressConvertOutputer : public TConvertOutputer {
 public:
  TProgressConvertOutputer();
  ~TProgressConvertOutputer() override;

  // Borrowed views (the message list may be absent); the monitor counts "records".
  void SetControls(TProgressView* progress, TMessageListView* messages);

  void Clear() override;
  void Output(const QString& text) override;
  void ShowError() override;
  void ShowStopReason() override {}
  void RunStarted() override;
  void RunFinished() override;
  void RunProgress() override;

  TGUIProgressMonitor& Monitor() { return *FMonitor; }

 private:
  std::unique_ptr<TGUIProgressMonitor> FMonitor;
  TMessageListView* FMessages = nullptr;  // not owned
};

// One result per item of a run over several items.
class TBatchOutputer {
 public:
  virtual ~TBatchOutputer() = default;
  virtual void SetItem(const QString& name) = 0;
  virtual void SetStatus(const QString& text) = 0;
  virtual void SetRecords(int count) = 0;
  virtual void SetDestination(const QString& text) = 0;
  virtual void ResetBatch() = 0;
  virtual void SetItemCount(int count) = 0;
  virtual void ShowTotalRecords(int count) = 0;
  virtual void ShowNotice(const QString& text) = 0;
};

enum class TCellColor { Red, Purple, Green, Olive };
enum class TGridColumnKind { Text, Button, List };

// The execute step's grid of items.
class TBatchGridView {
 public:
  virtual ~TBatchGridView() = default;
  virtual int RowCount() const = 0;
  virtual QString CellText(int column, int row) const = 0;
  virtual void SetCellText(int column, int row, const QString& text) = 0;
  virtual TGridColumnKind ColumnKind(int column) const = 0;
  virtual QStringList ColumnChoices(int column) const = 0;
  virtual void AddColumnChoice(int column, const QString& text) = 0;
  virtual void SetCellColor(int column, int row, TCellColor color) = 0;
};

class TGridBatchOutputer : public TBatchOutputer {
 public:
  // destinationColumn < 0: the grid has no destination column.
  TGridBatchOutputer(TBatchGridView* grid, int nameColumn, int statusColumn, int recordsColumn, int destinationColumn)
      : FGrid(grid), FNameColumn(nameColumn), FStatusColumn(statusColumn), FRecordsColumn(recordsColumn),
        FDestinationColumn(destinationColumn) {}

  // The first row whose name is exactly name, else the first equal without regard to case.
  void SetItem(const QString& name) override;
  // "Failed" red, "Partly" purple, "Success" green, anything else olive.
  void SetStatus(const QString& text) override;
  void SetRecords(int count) override;
  void SetDestination(const QString& text) override;
  void ResetBatch() override;
  void SetItemCount(int) override {}
  void ShowTotalRecords(int) override {}
  void ShowNotice(const QString&) override {}

  int CurrentRow() const { return FRow; }

 private:
  TBatchGridView* FGrid;  // not owned
  int FNameColumn;
  int FStatusColumn;
  int FRecordsColumn;
  int FDestinationColumn;
  int FRow = -1;
};

// Results of a run over several items on a second progress bar, one step per finished item.
class TProgressBatchOutputer : public TBatchOutputer {
 public:
  TProgressBatchOutputer();
  ~TProgressBatchOutputer() override;

  // unitWord: what the items are ("files").
  void SetControls(TProgressView* progress, const QString& unitWord);

  void SetItem(const QString& name) override;
  void SetStatus(const QString& text) override;
  void SetRecords(int count) override;
  void SetDestination(const QString& text) override;
  void ResetBatch() override;
  void SetItemCount(int count) override;
  // Appends "Total Records: <n>" to the message.
  void ShowTotalRecords(int count) override;
  void ShowNotice(const QString& text) override;

  TGUIProgressMonitor& Monitor() { return *FMonitor; }
  int FinishedItems() const { return FFinished; }

 private:
  void Update();

  std::unique_ptr<TGUIProgressMonitor> FMonitor;
  QString FItemName;
  QString FDestination;
  int FFinished = 0;
  int FRecords = 0;
  int FItemCount = 0;
};
