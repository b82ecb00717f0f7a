/*
 * Builds the convert step's page: a progress bar with its percent label, the progress message, the
 * rate and error counters, a status line, a read-only log, and a row with Stop, Save Session, View
 * and Close. Every control the run must reach gets an object name, because the packages below find
 * controls by name with findChild and do not use the dialog's fields. TOutputAllDlg inserts a file
 * grid above the log. TConvertExecuteUIPackage::Attach wraps the named controls in progress and
 * message-list views, and the N-item package adds a grid view. ProgressView, MessageList and
 * ItemGrid return null until Attach has run.
 */
#include "ui/UOutputDlg.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/UProgressWidgets.h"

namespace {

// The object name lets packages look the label up, and the accessible name is what screen readers
// announce. Text is selectable so it can be copied. A minimum width of 1 with an Ignored
// horizontal policy keeps the text's length from setting the window's width.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& accessibleName) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setAccessibleName(accessibleName);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long message must not widen the window: the whole text is in the tooltip.
  label->setMinimumWidth(1);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QString& accessibleName) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setAccessibleName(accessibleName);
  return button;
}

}  // namespace

TOutputDlg::TOutputDlg(TObject* owner) : TWizardDlg(owner) {
  setObjectName(QStringLiteral("OutputDlg"));
  auto* bar = new QProgressBar(this);
  bar->setObjectName(QStringLiteral("pbProgress"));
  bar->setAccessibleName(QStringLiteral("Progress"));
  bar->setTextVisible(false);
  auto* percent = NewLabel(this, "lblPercent", QStringLiteral("Percent done"));
  // Overrides the Ignored policy from NewLabel: the percent label keeps a fixed width, measured on
  // "100 %  ", so it does not jump as the value grows from one digit to three.
  percent->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  percent->setMinimumWidth(percent->fontMetrics().horizontalAdvance(QStringLiteral("100 %  ")));
  percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* message = NewLabel(this, "lblMessage", QStringLiteral("Records done, elapsed and remaining time"));
  FRate = NewLabel(this, "lblRate", QStringLiteral("Records per second"));
  FErrors = NewLabel(this, "lblErrors", QStringLiteral("Errors so far"));
  auto* status = NewLabel(this, "lblStatus", QStringLiteral("Status"));
  // Long lines are elided to the width the window gives them, never widen it.
  for (QLabel* line : {message, status}) line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status->setStyleSheet(QStringLiteral("color: #1f4fbf;"));
  auto* output = new QPlainTextEdit(this);
  output->setObjectName(QStringLiteral("memOutput"));
  output->setAccessibleName(QStringLiteral("Run messages"));
  output->setReadOnly(true);
  output->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A fixed-pitch font gives every character the same width, so text in the log lines up in
  // columns.
  output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* outputLabel = new QLabel(QStringLiteral("&Messages:"), this);
  // The buddy makes Alt+M put the focus in the log.
  outputLabel->setBuddy(output);

  FStop = NewButton(this, "btnStop", QStringLiteral("S&top"), QStringLiteral("Stop"));
  FSave = NewButton(this, "btnSaveSession", QStringLiteral("&Save Session"), QStringLiteral("Save Session"));
  FView = NewButton(this, "btnView", QStringLiteral("&View"), QStringLiteral("View"));
  FClose = NewButton(this, "btnClose", QStringLiteral("&Close"), QStringLiteral("Close"));
  FClose->setToolTip(QStringLiteral("Close wizard and see import results"));
  // Stop stays disabled until SetRunning(true).
  FStop->setEnabled(false);

  auto* barRow = new QHBoxLayout;
  barRow->addWidget(bar, 1);
  barRow->addWidget(percent);
  auto* counters = new QHBoxLayout;
  counters->addWidget(FRate, 1);
  counters->addWidget(FErrors, 1);
  auto* buttons = new QHBoxLayout;
  // Kept so that HoldBackButton can insert a button into this row later.
  FButtons = buttons;
  buttons->addWidget(FStop);
  buttons->addStretch(1);
  buttons->addWidget(FSave);
  buttons->addWidget(FView);
  buttons->addSpacing(12);
  buttons->addWidget(FClose);

  auto* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("layOutput"));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(barRow);
  layout->addWidget(message);
  layout->addLayout(counters);
  layout->addWidget(status);
  layout->addWidget(outputLabel);
  // A stretch of 1 gives the log all spare height.
  layout->addWidget(output, 1);
  layout->addLayout(buttons);
}

TOutputDlg::~TOutputDlg() = default;

void TOutputDlg::HoldBackButton(QPushButton* back) {
  // Inserting at Close's index places the button after the 12-pixel spacing and directly before
  // Close. A null button changes nothing.
  if (back) FButtons->insertWidget(FButtons->indexOf(FClose), back);
}

void TOutputDlg::SetRunning(bool running) {
  FStop->setEnabled(running);
  FSave->setEnabled(!running);
  FView->setEnabled(!running);
  FClose->setEnabled(!running);
  // The counters are cleared only when a run starts, so a finished run's last rate and error count
  // stay visible.
  if (running) {
    FRate->clear();
    FErrors->clear();
  }
}

void TOutputDlg::ShowRate(int records, int errors, double elapsedMs) {
  // Example: 5000 records in 2500 ms gives 2.5 s and "2000 records/s". An elapsed time of zero or
  // less leaves the rate empty, so there is no division by zero.
  const double seconds = elapsedMs / 1000.0;
  FRate->setText(seconds > 0 ? QStringLiteral("%1 records/s").arg(qRound64(records / seconds)) : QString());
  FErrors->setText(QStringLiteral("Errors so far: %1").arg(errors));
}

TOutputAllDlg::TOutputAllDlg(TObject* owner) : TOutputDlg(owner) {
  setObjectName(QStringLiteral("OutputAllDlg"));
  // The grid starts with no rows; TBatchGridWidgetView fills them through SetItems.
  auto* grid = new QTableWidget(0, 4, this);
  grid->setObjectName(QStringLiteral("grdItems"));
  grid->setAccessibleName(QStringLiteral("Files of the run"));
  grid->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Status"), QStringLiteral("Records"),
                                   QStringLiteral("Destination")});
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  grid->verticalHeader()->setVisible(false);
  auto* label = new QLabel(QStringLiteral("&Files:"), this);
  label->setBuddy(grid);
  // The static_cast depends on the TOutputDlg constructor having installed a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // The grid goes above the messages: the files are what an N To 1 run is about.
  const int at = layout->indexOf(findChild<QPlainTextEdit*>(QStringLiteral("memOutput"))) - 1;
  layout->insertWidget(at, label);
  layout->insertWidget(at + 1, grid, 1);
}

TConvertExecuteUIPackage::TConvertExecuteUIPackage() = default;

TConvertExecuteUIPackage::~TConvertExecuteUIPackage() = default;

void TConvertExecuteUIPackage::Attach(TObject* dialog) {
  // The passed object must be a QWidget. The assert checks this only in debug builds.
  FDialog = dynamic_cast<QWidget*>(dialog);
  Q_ASSERT(FDialog);
  // These names must match the ones set in the TOutputDlg constructor; renaming a control there
  // breaks the lookup here.
  FProgress = std::make_unique<TProgressWidgetView>(FDialog->findChild<QProgressBar*>(QStringLiteral("pbProgress")),
                                                    FDialog->findChild<QLabel*>(QStringLiteral("lblMessage")),
                                                    FDialog->findChild<QLabel*>(QStringLiteral("lblPercent")),
                                                    FDialog->findChild<QLabel*>(QStringLiteral("lblStatus")));
  FMessages = std::make_unique<TMessageListWidgetView>(FDialog->findChild<QPlainTextEdit*>(QStringLiteral("memOutput")));
}

TProgressView* TConvertExecuteUIPackage::ProgressView() { return FProgress.get(); }

TMessageListView* TConvertExecuteUIPackage::MessageList() { return FMessages.get(); }

TNItemConvertExecuteUIPackage::TNItemConvertExecuteUIPackage() = default;

TNItemConvertExecuteUIPackage::~TNItemConvertExecuteUIPackage() = default;

void TNItemConvertExecuteUIPackage::Attach(TObject* dialog) {
  TConvertExecuteUIPackage::Attach(dialog);
  // A plain TOutputDlg has no grdItems, so FGrid stays null: ItemGrid then returns null and
  // SetItems does nothing.
  if (auto* grid = FDialog->findChild<QTableWidget*>(QStringLiteral("grdItems")))
    FGrid = std::make_unique<TBatchGridWidgetView>(grid);
}

TBatchGridView* TNItemConvertExecuteUIPackage::ItemGrid() { return FGrid.get(); }

void TNItemConvertExecuteUIPackage::SetItems(const QStringList& names) {
  if (FGrid) FGrid->SetItems(names);
}
