/*
 * Builds and runs the batch-file dialog: three file fields with browse buttons, two read-only
 * logon panels and three buttons. Typing in the session field, or a call to SetSessionFile, runs
 * SessionFileEdited. It derives the log and batch names again and replaces only fields that are
 * empty or still hold the last derived name. OK and "Create && Schedule Task" both go through
 * Accept to CreateBatchFile, which copies the fields into FOptions and then runs Validate,
 * CheckFiles and Create in that order. Each failure shows one message and moves focus to a field.
 * ShowBatchDialog wraps construction and exec, and hands the batch file on for scheduling.
 */
#include "ui/UBatchFileDlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "connection/ULogonOption.h"
#include "platform/UException.h"
#include "ui/UBusyCursor.h"
#include "ui/UDesktop.h"
#include "ui/UMessageBoxes.h"
#include "ui/UScheduledRunsWindow.h"

namespace {

// Auto-default is off so that a focused browse button never takes Enter: Enter still reaches OK,
// the dialog's default button.
QPushButton* BrowseButton(const QString& objectName, const QString& accessibleName) {
  auto* button = new QPushButton(QStringLiteral("Browse..."));
  button->setObjectName(objectName);
  button->setAccessibleName(accessibleName);
  button->setAutoDefault(false);
  return button;
}

// The clear button lets the user empty a field; for the log and batch fields an empty text makes
// the next session-file edit fill them again.
QLineEdit* FileEdit(const QString& objectName, const QString& accessibleName) {
  auto* edit = new QLineEdit;
  edit->setObjectName(objectName);
  edit->setAccessibleName(accessibleName);
  edit->setClearButtonEnabled(true);
  return edit;
}

// The folder a browse dialog starts in: that of the field's file, else the session file's.
QString StartPath(const QString& fileName, const QString& fallback) { return fileName.isEmpty() ? fallback : fileName; }

}  // namespace

// FOptions is moved in, and the fields copy into it again before each create attempt.
TBatchFileDlg::TBatchFileDlg(TLogonBatchOptions options, QWidget* parent) : QDialog(parent), FOptions(std::move(options)) {
  setObjectName(QStringLiteral("BatchFileDlg"));
  setWindowTitle(QStringLiteral("Create Batch File"));
  // A "task" parameter only changes the session field's caption and accessible name; the layout
  // and checks are the same.
  const bool task = FOptions.ParamName == u"task";
  const QString sessionCaption = task ? QStringLiteral("Task File") : QStringLiteral("Session File");

  FSessionFile = FileEdit(QStringLiteral("edtSessionFile"), sessionCaption);
  FSessionFile->setPlaceholderText(QStringLiteral("The saved session (.jif or .jin) the batch file runs"));
  FLogFile = FileEdit(QStringLiteral("edtLogFile"), QStringLiteral("Log File"));
  FLogFile->setPlaceholderText(QStringLiteral("Where each run writes its log"));
  FBatchFile = FileEdit(QStringLiteral("edtBatchFile"), QStringLiteral("Batch File"));
  FBatchFile->setPlaceholderText(QStringLiteral("The shell script (.sh) to write"));
  // Only the session field gets a minimum width; the grid's stretch column widens the other two to
  // match.
  FSessionFile->setMinimumWidth(fontMetrics().averageCharWidth() * 64);
  auto* browseSession = BrowseButton(QStringLiteral("btnBrowseSessionFile"), QStringLiteral("Browse for the session file"));
  auto* browseLog = BrowseButton(QStringLiteral("btnBrowseLogFile"), QStringLiteral("Browse for the log file"));
  auto* browseBatch = BrowseButton(QStringLiteral("btnBrowseBatchFile"), QStringLiteral("Browse for the batch file"));

  // One row per file: a mnemonic label whose buddy is the field, so Alt plus the underlined letter
  // focuses the field; then the field and its browse button.
  auto* files = new QGridLayout;
  const struct {
    QString Caption;
    QLineEdit* Edit;
    QPushButton* Browse;
  } rows[] = {{QLatin1Char('&') + sessionCaption + QLatin1Char(':'), FSessionFile, browseSession},
              {QStringLiteral("&Log File:"), FLogFile, browseLog},
              {QStringLiteral("&Batch File:"), FBatchFile, browseBatch}};
  int row = 0;
  for (const auto& r : rows) {
    auto* label = new QLabel(r.Caption);
    label->setBuddy(r.Edit);
    files->addWidget(label, row, 0);
    files->addWidget(r.Edit, row, 1);
    files->addWidget(r.Browse, row, 2);
    ++row;
  }
  // Column 1 takes all extra width, so resizing the dialog widens the fields and not the labels or
  // buttons.
  files->setColumnStretch(1, 1);

  // LogonPanel sets these through its reference parameter; they are needed later for the tab
  // order.
  QPlainTextEdit* targetText = nullptr;
  QPlainTextEdit* sourceText = nullptr;
  QGroupBox* target = LogonPanel(QStringLiteral("TargetDB"), targetText);
  QGroupBox* source = LogonPanel(QStringLiteral("SourceDB"), sourceText);
  ShowLogon(target, targetText, FOptions.DestLogonOption, QStringLiteral("Target DB"));
  ShowLogon(source, sourceText, FOptions.SourceLogonOption, QStringLiteral("Source DB"));
  // This application has no source database: an empty panel would only puzzle.
  source->setVisible(FOptions.SourceLogonOption != nullptr);

  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  // "&&" shows as a single "&", because a lone "&" would mark the next letter as a mnemonic.
  auto* schedule = new QPushButton(QStringLiteral("Create && Schedule Task"));
  schedule->setObjectName(QStringLiteral("btnCreateAndSchedule"));
  schedule->setAccessibleName(QStringLiteral("Create and schedule task"));
  schedule->setToolTip(QStringLiteral("Create the batch file, then schedule its runs"));
  schedule->setAutoDefault(false);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(schedule);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(files);
  layout->addSpacing(6);
  layout->addWidget(target);
  layout->addWidget(source);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(FSessionFile, &QLineEdit::textEdited, this, &TBatchFileDlg::SessionFileEdited);
  connect(browseSession, &QPushButton::clicked, this, &TBatchFileDlg::BrowseSessionFile);
  connect(browseLog, &QPushButton::clicked, this, &TBatchFileDlg::BrowseLogFile);
  connect(browseBatch, &QPushButton::clicked, this, &TBatchFileDlg::BrowseBatchFile);
  // OK and "Create && Schedule Task" share one path; the flag only decides what Accept does after
  // the file exists.
  connect(ok, &QPushButton::clicked, this, [this] { Accept(false); });
  connect(schedule, &QPushButton::clicked, this, [this] { Accept(true); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Tab runs field, its browse button, the next field, and so on, then through the logon texts to
  // the buttons; the hidden source panel is skipped because focus never goes to hidden widgets.
  setTabOrder(FSessionFile, browseSession);
  setTabOrder(browseSession, FLogFile);
  setTabOrder(FLogFile, browseLog);
  setTabOrder(browseLog, FBatchFile);
  setTabOrder(FBatchFile, browseBatch);
  setTabOrder(browseBatch, targetText);
  setTabOrder(targetText, sourceText);
  setTabOrder(sourceText, ok);
  setTabOrder(ok, schedule);
  setTabOrder(schedule, cancel);
  FSessionFile->setFocus();
}

// Returns a group box holding one read-only text whose object names are "grp" and "edt" followed
// by objectName; the text goes back through the reference.
QGroupBox* TBatchFileDlg::LogonPanel(const QString& objectName, QPlainTextEdit*& text) {
  auto* panel = new QGroupBox;
  panel->setObjectName(QStringLiteral("grp") + objectName);
  text = new QPlainTextEdit(panel);
  text->setObjectName(QStringLiteral("edt") + objectName);
  text->setReadOnly(true);
  // A path or server name without blanks must still wrap, or it would widen the dialog.
  text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab leaves the text rather than being taken by it, which keeps the order set in the
  // constructor.
  text->setTabChangesFocus(true);
  // Three text lines, the frame on both sides and 8 pixels of margin. With a line spacing of 16
  // and a frame of 1 this gives 48 + 2 + 8 = 58.
  text->setFixedHeight(fontMetrics().lineSpacing() * 3 + 2 * text->frameWidth() + 8);
  auto* layout = new QVBoxLayout(panel);
  layout->addWidget(text);
  return panel;
}

// With no option the panel has only the role as its title and shows a note that the session file
// keeps its own logon.
void TBatchFileDlg::ShowLogon(QGroupBox* panel, QPlainTextEdit* text, TDBLogonOption* option, const QString& role) {
  const QString caption = option ? LogonCaption(*option, role) : role;
  panel->setTitle(caption);
  text->setAccessibleName(caption);
  if (option) {
    // trimmed() drops the leading and trailing blanks or line breaks of LogonInfoText, so the
    // three visible lines go to content.
    text->setPlainText(LogonInfoText(*option).trimmed());
    text->setAccessibleDescription(QStringLiteral("The logon the batch file will use; the password is not shown"));
  } else {
    text->setPlainText(QStringLiteral("No logon: the session file keeps its own."));
  }
}

// setText does not emit textEdited, which Qt sends only for user edits, so the derivation is
// called directly.
void TBatchFileDlg::SetSessionFile(const QString& sessionFile) {
  FSessionFile->setText(sessionFile);
  SessionFileEdited(sessionFile);
}

// An empty session name skips DeriveNames, so the default TBatchOptions names are written into any
// field that still follows the session file.
void TBatchFileDlg::SessionFileEdited(const QString& sessionFile) {
  TBatchOptions names;
  if (!sessionFile.isEmpty()) names.DeriveNames(sessionFile);
  // A name the user wrote is theirs; one still derived follows the session file.
  if (FLogFile->text().isEmpty() || FLogFile->text() == FDerivedLogFile) FLogFile->setText(names.LogFile);
  // Example: the log field holds the name derived last time and the user picks a new session file.
  // The field equals FDerivedLogFile, so it takes the new derived name. A name the user typed
  // differs and stays.
  if (FBatchFile->text().isEmpty() || FBatchFile->text() == FDerivedBatchFile) FBatchFile->setText(names.BatchFile);
  // The new derived names are stored even when a field was not replaced, so the next comparison is
  // made against the latest derivation.
  FDerivedLogFile = names.LogFile;
  FDerivedBatchFile = names.BatchFile;
}

void TBatchFileDlg::BrowseSessionFile() {
  // Starts from the current session field text. Cancel returns an empty name and leaves everything
  // unchanged.
  const QString name = QFileDialog::getOpenFileName(
      this, QStringLiteral("Session File"), FSessionFile->text(),
      QStringLiteral("Json Import Sessions (*.jif *.jin);;1 To 1 Json Import Session (*.jif);;"
                     "N To 1 Json Import Session (*.jin);;All files (*)"));
  if (!name.isEmpty()) SetSessionFile(name);
}

// A dialog object rather than the static helper, so a default suffix and options can be set.
void TBatchFileDlg::BrowseLogFile() {
  QFileDialog dialog(this, QStringLiteral("Log File"), StartPath(FLogFile->text(), FSessionFile->text()),
                     QStringLiteral("Log files (*.log);;All files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without a suffix gets ".log" added.
  dialog.setDefaultSuffix(QStringLiteral("log"));
  // Runs add to a log file; choosing an existing one replaces nothing.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // The field changes only on an accepted dialog with at least one selected file.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) FLogFile->setText(dialog.selectedFiles().first());
}

// Unlike the log file, the normal overwrite prompt stays on, because creating the batch file
// writes over an existing one.
void TBatchFileDlg::BrowseBatchFile() {
  QFileDialog dialog(this, QStringLiteral("Batch File"), StartPath(FBatchFile->text(), FSessionFile->text()),
                     QStringLiteral("Batch files (*.sh);;All files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("sh"));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    FBatchFile->setText(dialog.selectedFiles().first());
}

// The three field texts go into FOptions first, so Validate, CheckFiles and Create all see what is
// on screen now.
bool TBatchFileDlg::CreateBatchFile() {
  FOptions.SessionFile = FSessionFile->text();
  FOptions.LogFile = FLogFile->text();
  FOptions.BatchFile = FBatchFile->text();
  // After a failed Validate, focus goes to the first empty field in screen order. If none is
  // empty, focus stays where it was.
  if (!FOptions.Validate()) {
    TMessageBoxes::ShowError(this, FOptions.ErrorMessage);
    for (QLineEdit* field : {FSessionFile, FLogFile, FBatchFile})
      if (field->text().isEmpty()) {
        field->setFocus();
        break;
      }
    return false;
  }
  // After a failed CheckFiles the likely culprit is guessed: the session field if that path is not
  // an existing file, else the log field if the log's folder is missing, else the batch field.
  if (!FOptions.CheckFiles()) {
    TMessageBoxes::ShowError(this, FOptions.ErrorMessage);
    // absolutePath is the folder part: "/tmp/x/run.log" gives "/tmp/x". A relative name resolves
    // against the working directory.
    const auto folderMissing = [](const QString& name) { return !QFileInfo(QFileInfo(name).absolutePath()).isDir(); };
    QLineEdit* field = !QFileInfo(FOptions.SessionFile).isFile() ? FSessionFile
                       : folderMissing(FOptions.LogFile)         ? FLogFile
                                                                 : FBatchFile;
    field->setFocus();
    return false;
  }
  // The busy cursor lives only inside the try block. Stack unwinding destroys it before the catch
  // body, so the error box shows the normal cursor.
  try {
    TBusyCursor busy;
    FOptions.Create();
  } catch (const std::exception& error) {
    TMessageBoxes::ShowError(this, ExceptionMessage(error));
    // A failure of Create is put on the batch field, the file being written.
    FBatchFile->setFocus();
    return false;
  }
  return true;
}

// Nothing closes unless CreateBatchFile succeeded. On failure the dialog stays open with the
// user's entries.
void TBatchFileDlg::Accept(bool schedule) {
  if (!CreateBatchFile()) return;
  // Only plain OK confirms the file and opens it; on the schedule path the caller takes over the
  // file.
  if (!schedule) {
    TMessageBoxes::Show(this, QStringLiteral("File ") + FOptions.BatchFile + QStringLiteral(" Created."));
    TDesktop::OpenFile(FOptions.BatchFile);
  }
  // Set before accept() so that ScheduleChosen is right when exec returns to the caller.
  FScheduleChosen = schedule;
  accept();
}

// Without a creator the dialog gets default options, so no logon is stored in the batch file.
bool TBatchFileDlg::ShowBatchDialog(QWidget* parent, TLogonBatchFileCreator* creator, const QString& sessionFile,
                                    std::function<void(const QString& batchFile)> schedule) {
  TBatchFileDlg dialog(creator ? creator->NewOptions() : TLogonBatchOptions(), parent);
  // A given session file goes in before exec, so the derived names are already filled in when the
  // dialog appears.
  if (!sessionFile.isEmpty()) dialog.SetSessionFile(sessionFile);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The schedule callback is only reached when the user chose scheduling and the file was created.
  // Without a callback a parentless scheduled-runs window opens with the batch file.
  if (dialog.ScheduleChosen()) {
    if (schedule)
      schedule(dialog.BatchFile());
    else
      TScheduledRunsWindow::Open(nullptr, dialog.BatchFile());
  }
  return true;
}
