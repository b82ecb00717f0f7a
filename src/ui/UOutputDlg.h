#pragma once
// The convert step: a progress bar with records done / total, elapsed and remaining time (the
// progress monitor's message), records per second, errors so far, the status line and the run's
// log lines, and the buttons "Stop", "Save Session", "View" and "Close". TOutputAllDlg adds the
// grid of files of an N To 1 run. Their packages (TConvertExecuteUIPackage,
// TNItemConvertExecuteUIPackage) find the controls by name and draw the run's outputers.

#include <QStringList>
#include <memory>

#include "model/UDataConvertController.h"
#include "session/UConvertSessionExecuteController.h"
#include "ui/UWizardDlg.h"

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TBatchGridWidgetView;
class TMessageListWidgetView;
class TProgressWidgetView;

class TOutputDlg : public TWizardDlg {
  Q_OBJECT

 public:
  explicit TOutputDlg(TObject* owner = nullptr);
  ~TOutputDlg() override;

  // While a run goes on: "Stop" enabled, "Save Session", "View" and "Close" disabled; afterwards
  // the reverse.
  void SetRunning(bool running);
  // Records per second and errors so far, from the run's counters.
  void ShowRate(int records, int errors, double elapsedMs);

  QPushButton* StopButton() const { return FStop; }
  QPushButton* SaveButton() const { return FSave; }
  QPushButton* ViewButton() const { return FView; }
  QPushButton* CloseButton() const { return FClose; }
  // Shows the wizard's "Back" in the step's own row of buttons, before "Close", so that the
  // step needs no second row; null gives it back (the caller puts it elsewhere).
  void HoldBackButton(QPushButton* back);

 protected:
  QPushButton* FStop;
  QPushButton* FSave;
  QPushButton* FView;
  QPushButton* FClose;
  QLabel* FRate;
  QLabel* FErrors;
  QHBoxLayout* FButtons;
};

class TOutputAllDlg : public TOutputDlg {
  Q_OBJECT

 public:
  explicit TOutputAllDlg(TObject* owner = nullptr);
};

class TConvertExecuteUIPackage : public TUIPackage, public TConvertExecuteControls {
 public:
  TConvertExecuteUIPackage();
  ~TConvertExecuteUIPackage() override;

  void Attach(TObject* dialog) override;
  TProgressView* ProgressView() override;
  TMessageListView* MessageList() override;

 protected:
  QWidget* FDialog = nullptr;

 private:
  std::unique_ptr<TProgressWidgetView> FProgress;
  std::unique_ptr<TMessageListWidgetView> FMessages;
};

class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
 public:
  TNItemConvertExecuteUIPackage();
  ~TNItemConvertExecuteUIPackage() override;

  void Attach(TObject* dialog) override;
  TBatchGridView* ItemGrid() override;
  void SetItems(const QStringList& names) override;

 private:
  std::unique_ptr<TBatchGridWidgetView> FGrid;
};
