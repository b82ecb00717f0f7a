/*
 * Lists the runs scheduled in one user's crontab and lets the user add, change, start, delete and
 * re-read them. One window exists at a time: OpenWindow tracks it, and Open either reuses it or
 * creates it in an MDI area or on its own. Each change goes through a fresh TCrontab from
 * Crontab(), after which Changed re-reads the whole crontab through Refresh and reselects the
 * affected run. FRuns and the list's top-level rows are built in the same order, and Selected maps
 * a row to FRuns by index, so anything that rebuilds one must rebuild the other.
 */
#include "ui/UScheduledRunsWindow.h"
#include "ui/UChildWindow.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/UException.h"
#include "ui/UBusyCursor.h"
#include "ui/UMessageBoxes.h"
#include "ui/UScheduleRunDlg.h"

namespace {

// A QPointer becomes null once the window is deleted on close, so the next Open creates a new
// window instead of using a dangling one.
QPointer<TScheduledRunsWindow> OpenWindow;

QString& CrontabUser() {
  // A function-local static, so the user can be set before any window exists; an empty name is
  // passed to TCrontab as it is.
  static QString user;
  return user;
}

// A new TCrontab for each operation, so each one uses the user set at that moment.
TCrontab Crontab() { return TCrontab(CrontabUser()); }

QString UserName() {
  // This name is used only in the intro text: the user that was set, else $USER, else a phrase.
  if (!CrontabUser().isEmpty()) return CrontabUser();
  const QString user = qEnvironmentVariable("USER");
  return user.isEmpty() ? QStringLiteral("the current user") : user;
}

QPushButton* Button(const QString& text, const QString& objectName, const QString& accessibleName, const QString& tip) {
  auto* button = new QPushButton(text);
  button->setObjectName(objectName);
  button->setAccessibleName(accessibleName);
  button->setToolTip(tip);
  return button;
}

// The run of the batch file "<id> (<words>) of "<batch file>"" as a question names it.
QString RunName(const TScheduledRun& run) {
  return QStringLiteral("%1 (%2) of \"%3\"").arg(run.Id).arg(ScheduleInWords(run.Schedule), run.BatchFile);
}

// The same without the batch file, which the list shows, for the status line.
QString ShortRunName(const TScheduledRun& run) {
  return QStringLiteral("%1 (%2)").arg(run.Id).arg(ScheduleInWords(run.Schedule));
}

}  // namespace

TScheduledRunsWindow::TScheduledRunsWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ScheduledRunsWindow"));
  setWindowTitle(QStringLiteral("Scheduled Tasks"));
  setAttribute(Qt::WA_DeleteOnClose);

  auto* intro = new QLabel(
      QStringLiteral("Runs of batch files scheduled by Quillmarrow in the crontab of %1. Other entries of the crontab "
                     "are not listed and never changed.")
          .arg(UserName()));
  intro->setObjectName(QStringLiteral("lblIntro"));
  intro->setTextFormat(Qt::PlainText);
  intro->setWordWrap(true);

  FList = new QTreeWidget;
  FList->setObjectName(QStringLiteral("lstRuns"));
  FList->setAccessibleName(QStringLiteral("Scheduled runs"));
  FList->setHeaderLabels({QStringLiteral("Id"), QStringLiteral("Schedule"), QStringLiteral("Cron"),
                          QStringLiteral("Next Run"), QStringLiteral("Batch File")});
  FList->setRootIsDecorated(false);
  FList->setUniformRowHeights(true);
  FList->setAlternatingRowColors(true);
  FList->setAllColumnsShowFocus(true);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  // A long path keeps its first folders and its file name; the middle goes.
  FList->setTextElideMode(Qt::ElideMiddle);
  // The batch file column is left out and, as the header's last section, takes the remaining
  // width, where its path is elided.
  for (int column : {rcId, rcSchedule, rcCron, rcNextRun})
    FList->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);

  auto* add = Button(QStringLiteral("&Add..."), QStringLiteral("btnAdd"), QStringLiteral("Add a scheduled run"),
                     QStringLiteral("Schedule a batch file"));
  FChange = Button(QStringLiteral("&Change..."), QStringLiteral("btnChange"), QStringLiteral("Change the schedule"),
                   QStringLiteral("Change when the selected run starts"));
  FRunNow = Button(QStringLiteral("Run &Now"), QStringLiteral("btnRunNow"), QStringLiteral("Run now"),
                   QStringLiteral("Start the selected batch file now, in the background"));
  FDelete = Button(QStringLiteral("&Delete"), QStringLiteral("btnDelete"), QStringLiteral("Delete the scheduled run"),
                   QStringLiteral("Remove the selected run from the crontab"));
  auto* refresh = Button(QStringLiteral("&Refresh"), QStringLiteral("btnRefresh"), QStringLiteral("Refresh"),
                         QStringLiteral("Read the crontab again (F5)"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {add, FChange, FRunNow, FDelete}) buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(refresh);

  FStatus = new QLabel;
  FStatus->setObjectName(QStringLiteral("lblStatus"));
  FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FStatus->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(FList, 1);
  layout->addLayout(buttons);
  layout->addWidget(FStatus);

  // The same commands on the list's context menu and keys.
  const auto action = [this](const QString& text, const QKeySequence& key, auto slot) {
    auto* a = new QAction(text, FList);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, slot);
    FList->addAction(a);
    return a;
  };
  // Enter and a double click change the run through itemActivated.
  action(QStringLiteral("Add..."), QKeySequence(Qt::Key_Insert), [this] { AddRun(); });
  // Kept so that UpdateActions enables them together with the buttons; Add and Refresh need no
  // selection and are left out.
  FRunActions = {action(QStringLiteral("Change..."), QKeySequence(), &TScheduledRunsWindow::ChangeRun),
                 action(QStringLiteral("Run Now"), QKeySequence(), &TScheduledRunsWindow::RunNow),
                 action(QStringLiteral("Delete"), QKeySequence::Delete, &TScheduledRunsWindow::DeleteRun)};
  // F5 anywhere in the window.
  addAction(action(QStringLiteral("Refresh"), QKeySequence::Refresh, &TScheduledRunsWindow::Refresh));
  FList->setContextMenuPolicy(Qt::ActionsContextMenu);

  connect(add, &QPushButton::clicked, this, [this] { AddRun(); });
  connect(FChange, &QPushButton::clicked, this, &TScheduledRunsWindow::ChangeRun);
  connect(FRunNow, &QPushButton::clicked, this, &TScheduledRunsWindow::RunNow);
  connect(FDelete, &QPushButton::clicked, this, &TScheduledRunsWindow::DeleteRun);
  connect(refresh, &QPushButton::clicked, this, &TScheduledRunsWindow::Refresh);
  connect(FList, &QTreeWidget::itemSelectionChanged, this, &TScheduledRunsWindow::UpdateActions);
  connect(FList, &QTreeWidget::itemActivated, this, &TScheduledRunsWindow::ChangeRun);
  // Nothing is selected yet, so the run buttons start disabled; the list is filled by the Refresh
  // in Open.
  UpdateActions();

  const QFontMetrics metrics = fontMetrics();
  // About 120 average characters by 22 lines; in an MDI area Open shrinks this to fit the area.
  resize(metrics.averageCharWidth() * 120, metrics.lineSpacing() * 22);
}

TScheduledRunsWindow* TScheduledRunsWindow::Open(QMdiArea* area, const QString& batchFile) {
  TScheduledRunsWindow* window = OpenWindow;
  if (!window) {
    window = new TScheduledRunsWindow;
    OpenWindow = window;
    if (area) {
      QMdiSubWindow* child = area->addSubWindow(window);
      child->setAttribute(Qt::WA_DeleteOnClose);
      // The child keeps the window's size but at most the viewport's, and the viewport is first
      // grown to at least the minimum size hint; for example, a 960×330 window in an 800×600
      // viewport with a 500×200 hint gives an 800×330 child.
      child->resize(window->size().boundedTo(area->viewport()->size().expandedTo(window->minimumSizeHint())));
      child->show();
      FitIntoArea(child);
    } else {
      window->show();
    }
  } else if (auto* child = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
    // A second Open restores and activates the existing child instead of creating another window.
    if (child->isMinimized()) child->showNormal();
    child->mdiArea()->setActiveSubWindow(child);
  } else {
    window->showNormal();
    window->raise();
    window->activateWindow();
  }
  // Runs on every Open, so the list shows crontab changes made since it was last read.
  window->Refresh();
  // Later, so that the caller (a closing dialog, a menu) is done before the next dialog runs.
  if (!batchFile.isEmpty()) QTimer::singleShot(0, window, [window, batchFile] { window->AddRun(batchFile); });
  return window;
}

void TScheduledRunsWindow::SetCrontabUser(const QString& user) { CrontabUser() = user; }

void TScheduledRunsWindow::Refresh() {
  // The Id is remembered before reloading, with 0 when nothing is selected, so the same run can be
  // selected again afterwards.
  const int selected = Selected() ? Selected()->Id : 0;
  TBusyCursor busy;
  try {
    FRuns = Crontab().List();
  } catch (const std::exception& error) {
    // The normal cursor comes back before the message box; both FRuns and the list are cleared, so
    // they stay the same length.
    busy.Restore();
    FRuns.clear();
    FList->clear();
    SetStatus(QStringLiteral("The crontab could not be read."));
    TMessageBoxes::ShowError(this, ExceptionMessage(error));
    return;
  }
  FList->clear();
  const QDateTime now = QDateTime::currentDateTime();
  const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  for (const TScheduledRun& run : FRuns) {
    auto* item = new QTreeWidgetItem(FList);
    // Stored as an int under DisplayRole, so SelectRun can compare it with toInt.
    item->setData(rcId, Qt::DisplayRole, run.Id);
    item->setText(rcSchedule, ScheduleInWords(run.Schedule));
    item->setText(rcCron, run.Schedule);
    item->setText(rcBatchFile, run.BatchFile);
    item->setToolTip(rcBatchFile, run.BatchFile);
    // Checked only on each refresh; a file removed later is flagged at the next one.
    if (!QFileInfo(run.BatchFile).isFile()) {
      item->setIcon(rcBatchFile, warning);
      item->setToolTip(rcBatchFile, run.BatchFile + QStringLiteral("\nThis batch file does not exist: its runs fail."));
    }
    QDateTime next;
    try {
      // NextRunTime counts from a single now taken before the loop, so every row is computed
      // against the same moment.
      next = NextRunTime(run.Schedule, now);
    } catch (const Exception&) {
      // An entry edited by hand into a schedule we do not read: cron decides, we show nothing.
    }
    item->setText(rcNextRun, next.isValid() ? QLocale().toString(next, QStringLiteral("ddd yyyy-MM-dd HH:mm")) : QString());
  }
  // For example, if run 7 was selected and has disappeared from the crontab, SelectRun fails and
  // the first row is selected instead.
  if (!SelectRun(selected) && !FRuns.isEmpty()) FList->setCurrentItem(FList->topLevelItem(0));
  UpdateActions();
  SetStatus(FRuns.isEmpty() ? QStringLiteral("No scheduled runs yet: \"Add...\" schedules a batch file.")
                            : QStringLiteral("%1 scheduled run(s).").arg(FRuns.size()));
}

// A linear search of the Id column; returns false when no row has this Id.
bool TScheduledRunsWindow::SelectRun(int id) {
  for (int row = 0; row < FList->topLevelItemCount(); ++row)
    if (QTreeWidgetItem* item = FList->topLevelItem(row); item->data(rcId, Qt::DisplayRole).toInt() == id) {
      FList->setCurrentItem(item);
      return true;
    }
  return false;
}

const TScheduledRun* TScheduledRunsWindow::Selected() const {
  const QTreeWidgetItem* item = FList->currentItem();
  // The current item can remain set while nothing is selected, so both conditions are checked.
  if (!item || !item->isSelected()) return nullptr;
  const int row = FList->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
  // The pointer points into FRuns and is invalidated by the next Refresh, which is why callers
  // that open dialogs copy the run first.
  return row >= 0 && row < FRuns.size() ? &FRuns[row] : nullptr;
}

void TScheduledRunsWindow::UpdateActions() {
  const bool selected = Selected() != nullptr;
  for (QPushButton* button : {FChange, FRunNow, FDelete}) button->setEnabled(selected);
  for (QAction* action : FRunActions) action->setEnabled(selected);
}

void TScheduledRunsWindow::SetStatus(const QString& text) {
  FStatus->setText(text);
  FStatus->setToolTip(text);
}

void TScheduledRunsWindow::Changed(int id, const QString& status) {
  // Refresh sets its own selection and count status; the run's Id and the given status then
  // replace them.
  Refresh();
  SelectRun(id);
  SetStatus(status);
}

void TScheduledRunsWindow::AddRun(const QString& batchFile) {
  TScheduledRun added;
  TScheduleRunDlg dialog(QStringLiteral("Add Scheduled Run"),
                         [&](const QString& file, const QString& at) { added = Crontab().Add(file, at); }, this);
  dialog.SetBatchFile(batchFile);
  // added is read only when the dialog was accepted, that is, after Add succeeded.
  if (dialog.exec() != QDialog::Accepted) return;
  Changed(added.Id, QStringLiteral("Scheduled run %1 added.").arg(ShortRunName(added)));
}

void TScheduledRunsWindow::ChangeRun() {
  const TScheduledRun* selected = Selected();
  if (!selected) return;
  // A copy, so the Id and batch file no longer depend on FRuns while the modal dialog runs.
  const TScheduledRun run = *selected;
  TScheduledRun changed;
  TScheduleRunDlg dialog(QStringLiteral("Change Scheduled Run %1").arg(run.Id),
                         [&](const QString&, const QString& at) { changed = Crontab().Change(run.Id, at); }, this);
  dialog.SetBatchFile(run.BatchFile, true);
  dialog.SetSchedule(run.Schedule);
  if (dialog.exec() != QDialog::Accepted) return;
  Changed(changed.Id, QStringLiteral("Scheduled run %1 changed.").arg(ShortRunName(changed)));
}

void TScheduledRunsWindow::RunNow() {
  const TScheduledRun* run = Selected();
  if (!run) return;
  const QString batchFile = run->BatchFile;
  if (!QFileInfo(batchFile).isFile()) {
    TMessageBoxes::ShowError(this, QStringLiteral("Batch file \"%1\" not found.").arg(batchFile));
    return;
  }
  qint64 process = 0;
  // Detached: the run outlives this window, as a run started by cron would.
  if (!QProcess::startDetached(QStringLiteral("sh"), {batchFile}, QFileInfo(batchFile).absolutePath(), &process)) {
    TMessageBoxes::ShowError(this, QStringLiteral("Can not run \"%1\": the command sh could not be started.").arg(batchFile));
    return;
  }
  SetStatus(QStringLiteral("%1 started at %2 (process %3).")
                .arg(QFileInfo(batchFile).fileName(), QLocale().toString(QTime::currentTime(), QStringLiteral("HH:mm:ss")))
                .arg(process));
  TMessageBoxes::Show(
      this, QStringLiteral("Batch file \"%1\" started in the background (process %2); its log file tells how the run went.")
                .arg(batchFile)
                .arg(process));
}

void TScheduledRunsWindow::DeleteRun() {
  const TScheduledRun* selected = Selected();
  if (!selected) return;
  const TScheduledRun run = *selected;
  if (!TMessageBoxes::AskYesNo(this, QStringLiteral("Delete the scheduled run %1?").arg(RunName(run)), false)) return;
  try {
    TBusyCursor busy;
    Crontab().Delete(run.Id);
  } catch (const std::exception& error) {
    TMessageBoxes::ShowError(this, ExceptionMessage(error));
    // After a failed delete the list is re-read, so it shows the crontab as it now is.
    Refresh();
    return;
  }
  // Id 0 matches a row only if a run has that Id; otherwise the selection made by Refresh stays.
  Changed(0, QStringLiteral("Scheduled run %1 deleted.").arg(ShortRunName(run)));
}
