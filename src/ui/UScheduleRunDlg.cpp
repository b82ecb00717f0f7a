/*
 * Edits one scheduled run, keeping no schedule state apart from the widgets themselves.
 * ScheduleText builds a TScheduleForm from the fields that the chosen repeat kind uses and turns
 * it into text. Each edit re-runs UpdatePreview through the signals connected in the constructor,
 * and UpdatePreview turns that text into cron form, describes it and computes the next run.
 * SetSchedule goes the other way and fills every field from a cron string. OK calls TryAccept,
 * which passes the batch file and the schedule text to FApply and closes only if FApply does not
 * throw.
 */
#include "ui/UScheduleRunDlg.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

#include "cmdline/UScheduledRuns.h"
#include "platform/UException.h"
#include "ui/UBusyCursor.h"
#include "ui/UMessageBoxes.h"

namespace {

// The items of cbbRepeat, in the order of TScheduleForm's kinds.
const QStringList RepeatItems{QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Hourly"),
                              QStringLiteral("Cron expression")};

}  // namespace

TScheduleRunDlg::TScheduleRunDlg(const QString& title, TApply apply, QWidget* parent)
    : QDialog(parent), FApply(std::move(apply)) {
  setObjectName(QStringLiteral("ScheduleRunDlg"));
  setWindowTitle(title);

  FBatchFile = new QLineEdit;
  FBatchFile->setObjectName(QStringLiteral("edtBatchFile"));
  FBatchFile->setAccessibleName(QStringLiteral("Batch file"));
  FBatchFile->setPlaceholderText(QStringLiteral("The batch file (.sh) to run"));
  FBatchFile->setMinimumWidth(fontMetrics().averageCharWidth() * 56);
  FBrowse = new QPushButton(QStringLiteral("B&rowse..."));
  FBrowse->setObjectName(QStringLiteral("btnBrowseBatchFile"));
  FBrowse->setAccessibleName(QStringLiteral("Browse for the batch file"));
  FBrowse->setAutoDefault(false);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FBatchFile, 1);
  fileRow->addWidget(FBrowse);

  FRepeat = new QComboBox;
  FRepeat->setObjectName(QStringLiteral("cbbRepeat"));
  FRepeat->addItems(RepeatItems);
  FDay = new QComboBox;
  FDay->setObjectName(QStringLiteral("cbbDay"));
  // Monday first, as a week is read; the data is cron's day number.
  const QStringList days{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // day runs from 1 to 7, so day % 7 yields 1 to 6 and then 0: Monday (data 1) comes first and
  // Sunday (data 0) comes last.
  for (int day = 1; day <= 7; ++day) FDay->addItem(days[day % 7], day % 7);
  // A new run starts daily at 02:00, and the hourly minute starts at 0.
  FTime = new QTimeEdit(QTime(2, 0));
  FTime->setObjectName(QStringLiteral("tmeTime"));
  FTime->setDisplayFormat(QStringLiteral("HH:mm"));
  FMinute = new QSpinBox;
  FMinute->setObjectName(QStringLiteral("spnMinute"));
  FMinute->setRange(0, 59);
  FMinute->setToolTip(QStringLiteral("The minute of every hour at which the batch file runs"));
  FCron = new QLineEdit;
  FCron->setObjectName(QStringLiteral("edtCron"));
  FCron->setPlaceholderText(QStringLiteral("minute hour day-of-month month day-of-week, e.g. 30 2 * * 1-5"));
  FCron->setToolTip(QStringLiteral("Five fields with *, lists, ranges and steps (*/15), or @daily, @weekly, @monthly ..."));
  FPreview = new QLabel;
  FPreview->setObjectName(QStringLiteral("lblPreview"));
  FPreview->setWordWrap(true);
  FPreview->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // Fixed sizes keep these short fields from stretching across the form; only the batch file and
  // cron fields grow with the dialog.
  for (QWidget* field : {static_cast<QWidget*>(FRepeat), static_cast<QWidget*>(FDay), static_cast<QWidget*>(FTime),
                         static_cast<QWidget*>(FMinute)})
    field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  FPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* fileLabel = new QLabel(QStringLiteral("&Batch file:"));
  fileLabel->setBuddy(FBatchFile);
  FForm = new QFormLayout;
  FForm->addRow(fileLabel, fileRow);
  FForm->addRow(QStringLiteral("R&epeat:"), FRepeat);
  FForm->addRow(QStringLiteral("&Day:"), FDay);
  FForm->addRow(QStringLiteral("&Time:"), FTime);
  FForm->addRow(QStringLiteral("&Minute:"), FMinute);
  FForm->addRow(QStringLiteral("&Cron expression:"), FCron);
  // The buddies name the controls for a screen reader too; the labels keep the width of the
  // widest, so the fields stay put when the rows of another choice show.
  QList<QLabel*> labels{fileLabel};
  for (QWidget* field : {static_cast<QWidget*>(FRepeat), static_cast<QWidget*>(FDay), static_cast<QWidget*>(FTime),
                         static_cast<QWidget*>(FMinute), static_cast<QWidget*>(FCron)})
    if (auto* label = qobject_cast<QLabel*>(FForm->labelForField(field))) {
      // The label's text without its mnemonic and colon, for example "R&epeat:" becomes "Repeat".
      field->setAccessibleName(QString(label->text()).remove(u'&').remove(u':'));
      labels.append(label);
    }
  int labelWidth = 0;
  // The widest label's size hint becomes the minimum width of every label, including the batch
  // file label created outside addRow.
  for (QLabel* label : labels) labelWidth = std::max(labelWidth, label->sizeHint().width());
  for (QLabel* label : labels) label->setMinimumWidth(labelWidth);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(FForm);
  layout->addSpacing(4);
  layout->addWidget(FPreview);
  layout->addStretch(1);
  layout->addWidget(buttons);

  connect(FRepeat, &QComboBox::currentIndexChanged, this, &TScheduleRunDlg::RepeatChanged);
  connect(FDay, &QComboBox::currentIndexChanged, this, &TScheduleRunDlg::UpdatePreview);
  connect(FTime, &QTimeEdit::timeChanged, this, &TScheduleRunDlg::UpdatePreview);
  connect(FMinute, &QSpinBox::valueChanged, this, &TScheduleRunDlg::UpdatePreview);
  connect(FCron, &QLineEdit::textChanged, this, &TScheduleRunDlg::UpdatePreview);
  connect(FBrowse, &QPushButton::clicked, this, &TScheduleRunDlg::Browse);
  connect(buttons, &QDialogButtonBox::accepted, this, &TScheduleRunDlg::TryAccept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Called directly because the combo box was filled before the connection, so no change signal
  // fires for the initial Daily item; without this call all rows would show and the preview would
  // stay empty.
  RepeatChanged();
}

void TScheduleRunDlg::SetBatchFile(const QString& batchFile, bool fixed) {
  FBatchFile->setText(batchFile);
  FBatchFile->setReadOnly(fixed);
  FBatchFile->setToolTip(batchFile);
  FBrowse->setVisible(!fixed);
  // A fixed file cannot be edited, so focus goes to the first field that can be.
  if (fixed) FRepeat->setFocus();
}

void TScheduleRunDlg::SetSchedule(const QString& cron) {
  const TScheduleForm form = TScheduleForm::Of(cron);
  // Every field is set whatever the kind, so switching the repeat kind later starts from the
  // parsed values rather than from the defaults.
  FDay->setCurrentIndex(FDay->findData(form.DayOfWeek));
  FTime->setTime(QTime(form.Hour, form.Minute));
  FMinute->setValue(form.Minute);
  // For the daily, weekly and hourly kinds the cron field gets the cron form of the same schedule,
  // so choosing "Cron expression" afterwards shows an equivalent expression.
  FCron->setText(form.Kind == TScheduleForm::skCron ? form.Cron : CronSchedule(form.Text()));
  FRepeat->setCurrentIndex(form.Kind);
  // The index may already equal form.Kind, in which case no change signal fires; the direct call
  // still updates the rows and the preview.
  RepeatChanged();
}

QString TScheduleRunDlg::ScheduleText() const {
  TScheduleForm form;
  // The index is cast to the kind, which relies on RepeatItems having the same order as
  // TScheduleForm's kinds.
  form.Kind = TScheduleForm::TKind(FRepeat->currentIndex());
  form.DayOfWeek = FDay->currentData().toInt();
  form.Hour = FTime->time().hour();
  // The hourly kind takes its minute from the spin box; daily and weekly take it from the time
  // field, so these two minute fields are independent of each other.
  form.Minute = form.Kind == TScheduleForm::skHourly ? FMinute->value() : FTime->time().minute();
  form.Cron = FCron->text();
  return form.Text();
}

void TScheduleRunDlg::RepeatChanged() {
  const int kind = FRepeat->currentIndex();
  // Weekly shows day and time, daily shows time only, hourly shows the minute, and cron shows the
  // expression.
  FForm->setRowVisible(FDay, kind == TScheduleForm::skWeekly);
  FForm->setRowVisible(FTime, kind == TScheduleForm::skDaily || kind == TScheduleForm::skWeekly);
  FForm->setRowVisible(FMinute, kind == TScheduleForm::skHourly);
  FForm->setRowVisible(FCron, kind == TScheduleForm::skCron);
  UpdatePreview();
}

void TScheduleRunDlg::UpdatePreview() {
  const QString at = ScheduleText();
  try {
    // The text goes through CronSchedule and then NextRunTime, counted from now; an invalid next
    // time is reported in words instead of as a date.
    const QString cron = CronSchedule(at);
    const QDateTime next = NextRunTime(cron, QDateTime::currentDateTime());
    // The red error style from a failed earlier preview is cleared on each success.
    FPreview->setStyleSheet(QString());
    FPreview->setText(QStringLiteral("%1 (cron: %2). Next run: %3.")
                          .arg(ScheduleInWords(cron), cron,
                               next.isValid() ? QLocale().toString(next, QStringLiteral("dddd yyyy-MM-dd HH:mm"))
                                              : QStringLiteral("none within eight years")));
  } catch (const Exception& error) {
    // Half-typed expressions are normal while typing: shown, not a message box.
    FPreview->setStyleSheet(QStringLiteral("color: #b00020"));
    FPreview->setText(FCron->text().trimmed().isEmpty() ? QStringLiteral("Enter a cron expression.") : error.Message());
  }
}

void TScheduleRunDlg::Browse() {
  const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Batch File"), FBatchFile->text(),
                                                    QStringLiteral("Batch files (*.sh);;All files (*)"));
  if (!name.isEmpty()) FBatchFile->setText(name);
}

void TScheduleRunDlg::TryAccept() {
  // Only an empty name is refused here; whether the file exists is left to FApply.
  if (FBatchFile->text().isEmpty()) {
    TMessageBoxes::ShowError(this, QStringLiteral("Please enter batch file name."));
    FBatchFile->setFocus();
    return;
  }
  try {
    // The busy cursor lives only inside the try block, so it is gone before the catch handler's
    // message box appears.
    TBusyCursor busy;
    FApply(FBatchFile->text(), ScheduleText());
  } catch (const std::exception& error) {
    TMessageBoxes::ShowError(this, ExceptionMessage(error));
    (FRepeat->currentIndex() == TScheduleForm::skCron ? static_cast<QWidget*>(FCron) : FRepeat)->setFocus();
    return;
  }
  // Reached only when FApply returned without throwing.
  accept();
}
