/*
 * Builds the "Save Session" dialog around a borrowed TSaveSessionDialogLogic and lets the window
 * answer the save flow's questions. The name field is the dialog's only input: an accept button
 * copies it into the logic, lets the logic's Accept check it, and closes only when that passes,
 * recording which button did it in FResult. ShowSaveDialog reads that result once exec returns.
 * TWindowSessionSaveDialogs sends every question, error and the batch file dialog to the one
 * window that Parent() picks.
 */
#include "ui/USaveSessionDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/USaveSessionDialogLogic.h"
#include "ui/UBatchFileDlg.h"
#include "ui/UMessageBoxes.h"

namespace {

// "1 To 1 Json Import Session (*.jif)|*.jif" → "1 To 1 Json Import Session (*.jif)".
QString QtFilter(const QString& filter) { return filter.section(u'|', 0, 0); }

}  // namespace

TSaveSessionDlg::TSaveSessionDlg(TSaveSessionDialogLogic& logic, QWidget* parent) : QDialog(parent), FLogic(logic) {
  setObjectName(QStringLiteral("SaveSessionDlg"));
  setWindowTitle(QStringLiteral("Save Session"));
  auto* description = new QLabel(logic.Caption, this);
  description->setObjectName(QStringLiteral("lblDescription"));
  description->setWordWrap(true);
  auto* fileLabel = new QLabel(QStringLiteral("&File name:"), this);
  FFileName = new QLineEdit(logic.FileName, this);
  FFileName->setObjectName(QStringLiteral("edtFileName"));
  FFileName->setAccessibleName(QStringLiteral("File name"));
  // Wide enough for about 60 average characters, so a typical full path is readable without
  // scrolling.
  FFileName->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
  fileLabel->setBuddy(FFileName);
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
  browse->setObjectName(QStringLiteral("btnBrowse"));
  browse->setAccessibleName(QStringLiteral("Browse for the session file"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  auto* batch = new QPushButton(QStringLiteral("Save && Make Batch File"), this);
  batch->setObjectName(QStringLiteral("btnSaveAndMakeBatchFile"));
  batch->setAccessibleName(QStringLiteral("Save and make batch file"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FFileName, 1);
  fileRow->addWidget(browse);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(batch);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(description);
  layout->addSpacing(6);
  layout->addWidget(fileLabel);
  layout->addLayout(fileRow);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // Both accept buttons go through TryAccept and differ only in the result they record; Cancel and
  // closing the window leave FResult at its initial Cancel.
  connect(ok, &QPushButton::clicked, this, [this] { TryAccept(TSaveDialogResult::Ok); });
  connect(batch, &QPushButton::clicked, this, [this] { TryAccept(TSaveDialogResult::OkAndMakeBatchFile); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, &TSaveSessionDlg::Browse);
}

void TSaveSessionDlg::TryAccept(TSaveDialogResult result) {
  // The field is copied in first because Accept checks FLogic.FileName and may rewrite it; the
  // name is written back before the failure test, so the user also sees the logic's changes when a
  // message box reports a problem.
  FLogic.FileName = FFileName->text();
  QString message;
  const bool accepted = FLogic.Accept(&message);
  FFileName->setText(FLogic.FileName);
  if (!accepted) {
    TMessageBoxes::ShowError(this, message);
    FFileName->setFocus();
    return;
  }
  FResult = result;
  accept();
}

void TSaveSessionDlg::Browse() {
  // Starts from the name in the field; a cancelled file dialog returns an empty name, which leaves
  // the field unchanged.
  const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save Session"), FFileName->text(),
                                                    QtFilter(FLogic.FileFilter));
  if (!name.isEmpty()) FFileName->setText(name);
}

bool TWindowSessionSaveDialogs::AskYesNo(const QString& question) { return TMessageBoxes::AskYesNo(Parent(), question); }

TSaveDialogResult TWindowSessionSaveDialogs::ShowSaveDialog(TSaveSessionDialogLogic& dialog) {
  // On the stack: exec blocks until accept or reject, and Result is read before the dialog is
  // destroyed.
  TSaveSessionDlg window(dialog, Parent());
  window.exec();
  return window.Result();
}

void TWindowSessionSaveDialogs::ShowError(const QString& message) { TMessageBoxes::ShowError(Parent(), message); }

void TWindowSessionSaveDialogs::ShowBatchDialogForSession(TLogonBatchFileCreator* creator, const QString& sessionFile) {
  TBatchFileDlg::ShowBatchDialog(Parent(), creator, sessionFile, FSchedule);
}

QWidget* TWindowSessionSaveDialogs::Parent() const {
  if (FParent) return FParent;
  // QApplication::activeWindow can also be null, in which case the dialogs open without a parent.
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? modal : QApplication::activeWindow();
}
