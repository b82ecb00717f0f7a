#pragma once
// The "Scheduled Tasks" window: the runs of batch files that this program put into the user's
// crontab (its id, the schedule in words and as cron text, the batch file, the next run), with
// "Add...", "Change...", "Run Now", "Delete" and "Refresh". Entries of the crontab that are not
// ours are neither listed nor touched (the crontab engine keeps them byte for byte). A crontab
// that cannot be read or written is named in one message, and nothing is changed.
//
// One window per process: opening it again brings the open one to the front. In the main window
// it is a child window of the MDI area; without an area it is a window of its own, deleted when
// closed.
//
// Named controls: lstRuns, btnAdd, btnChange, btnRunNow, btnDelete, btnRefresh, lblStatus.

#include <QList>
#include <QWidget>
#include <functional>

#include "cmdline/UScheduledRuns.h"

class QAction;
class QLabel;
class QMdiArea;
class QPushButton;
class QTreeWidget;

class TScheduledRunsWindow : public QWidget {
  Q_OBJECT

 public:
  // The columns of lstRuns; the batch file last, where it has the room that is left.
  enum TColumn { rcId, rcSchedule, rcCron, rcNextRun, rcBatchFile };

  // Opens the window (or brings the open one up) in area, or as a window of its own when area is
  // null, and reads the crontab. With a batch file the "Add Scheduled Run" dialog then opens for
  // it (after Open has returned).
  static TScheduledRunsWindow* Open(QMdiArea* area, const QString& batchFile = QString());
  // The user whose crontab the windows use (crontab -u, root only); empty, the default: the
  // current user's. Tests point it at a user of their own.
  static void SetCrontabUser(const QString& user);

  // Reads the crontab again; keeps the selection where the run is still there.
  void Refresh();
  // The actions of the buttons. Add asks for the batch file unless one is given.
  void AddRun(const QString& batchFile = QString());
  void ChangeRun();
  void RunNow();
  void DeleteRun();

  // The runs as last read, in crontab order (the list's order).
  const QList<TScheduledRun>& Runs() const { return FRuns; }
  // Selects the run with that id in the list; false when it is not there.
  bool SelectRun(int id);

 private:
  explicit TScheduledRunsWindow(QWidget* parent = nullptr);
  // The selected run; null when none is.
  const TScheduledRun* Selected() const;
  void UpdateActions();
  void SetStatus(const QString& text);
  // After a change: the list read again with the run selected, and what was done in the status.
  void Changed(int id, const QString& status);

  QList<TScheduledRun> FRuns;
  QTreeWidget* FList;
  QLabel* FStatus;
  QPushButton* FChange;
  QPushButton* FRunNow;
  QPushButton* FDelete;
  QList<QAction*> FRunActions;  // the list's commands that need a selected run
};
