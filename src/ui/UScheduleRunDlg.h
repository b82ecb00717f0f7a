#pragma once
// The dialog that adds or changes one scheduled run: the batch file and when it runs, daily or
// weekly at a time, hourly at a minute, or as a cron expression, with the schedule in words and
// its next run shown as it is set. "OK" hands both to the apply function; what that throws (a
// schedule cron would not take, a missing batch file, a crontab that cannot be written) is shown
// and the dialog stays open, so nothing typed is lost.
//
// Named controls: edtBatchFile, btnBrowseBatchFile, cbbRepeat, cbbDay, tmeTime, spnMinute,
// edtCron, lblPreview, btnOK, btnCancel.

#include <QDialog>
#include <functional>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

class TScheduleRunDlg : public QDialog {
  Q_OBJECT

 public:
  // Stores the run; throws on failure (its message is shown).
  using TApply = std::function<void(const QString& batchFile, const QString& at)>;

  TScheduleRunDlg(const QString& title, TApply apply, QWidget* parent = nullptr);

  // fixed: the batch file is shown but cannot be changed (a change of schedule).
  void SetBatchFile(const QString& batchFile, bool fixed = false);
  // Sets the fields from a cron schedule: its daily, weekly or hourly form, else the expression.
  void SetSchedule(const QString& cron);
  // The schedule as the crontab engine takes it ("daily 02:30", "weekly mon 02:30", "hourly 5",
  // or the cron expression as typed).
  QString ScheduleText() const;

 private:
  void RepeatChanged();
  void UpdatePreview();
  void Browse();
  void TryAccept();

  TApply FApply;
  QFormLayout* FForm;
  QLineEdit* FBatchFile;
  QPushButton* FBrowse;
  QComboBox* FRepeat;
  QComboBox* FDay;
  QTimeEdit* FTime;
  QSpinBox* FMinute;
  QLineEdit* FCron;
  QLabel* FPreview;
};
