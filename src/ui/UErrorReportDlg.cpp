/*
 * Shows a modal report with the collected errors and the end of the debug log. Report runs one
 * dialog on its own stack and keeps a guarded pointer to it, so errors raised while it is open are
 * added to that dialog instead of opening another. Copy first saves a side-by-side JPEG of the
 * program's other visible windows, then builds the report text, which names the file or says why
 * it was not saved, and puts that text on the clipboard. InstallErrorReport connects
 * TWindowFeedback's error reporter to Report.
 */
#include "ui/UErrorReportDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include "app/UApp.h"
#include "app/UDBConvertApp.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UUserFolders.h"
#include "ui/UAboutDlg.h"
#include "ui/UDialogButtons.h"
#include "ui/ULogWindow.h"
#include "ui/UWindowFeedback.h"

namespace {

// The guarded pointer goes null by itself if the dialog is destroyed, so a stale report is never
// added to.
QPointer<TErrorReportDlg> OpenReport;

// JPEG quality passed to QImage::save; the gap is in pixels between window pictures.
constexpr int PictureQuality = 85;
constexpr int PictureGap = 8;

QPlainTextEdit* NewTextBox(QWidget* parent, const QString& name, const QString& accessibleName) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(name);
  box->setAccessibleName(accessibleName);
  box->setReadOnly(true);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Tab moves on to the next control instead of staying in the box.
  box->setTabChangesFocus(true);
  return box;
}

QString SystemText() {
  // The system info uses CRLF, and the report joins its lines with LF, so the text is brought to
  // LF.
  if (TApp::Exists()) return TApp::Instance().GetSystemInfo().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return QSysInfo::prettyProductName();
}

QString DatabaseText() {
  // Null when there is no application or it is of another kind; both give "not connected".
  auto* app = TApp::Exists() ? dynamic_cast<TDBConvertApp*>(&TApp::Instance()) : nullptr;
  const QString destInfo = app ? app->GetDestDBInfo() : QString();
  // Turns multi-line info into one line: "A\r\nB" becomes "A, B".
  return destInfo.isEmpty() ? QStringLiteral("not connected")
                            : QString(destInfo).replace(QStringLiteral("\r\n"), QStringLiteral(", "));
}

}  // namespace

// FErrors starts with the first error; the text box is built in the initializer list because the
// body fills it.
TErrorReportDlg::TErrorReportDlg(const QString& error, const QString& title, QWidget* parent)
    : QDialog(parent),
      FErrors{error},
      FError(NewTextBox(this, QStringLiteral("memError"), QStringLiteral("Error"))),
      FStatus(new QLabel(this)) {
  setObjectName(QStringLiteral("ErrorReportDlg"));
  setWindowTitle(title.isEmpty() ? QStringLiteral("Error Report") : title);
  setSizeGripEnabled(true);

  auto* heading = new QLabel(QStringLiteral("Quillmarrow met an error"), this);
  QFont headingFont = heading->font();
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
  headingFont.setBold(true);
  heading->setFont(headingFont);
  auto* explanation = new QLabel(
      QStringLiteral("To report it, press Copy: the error, the program's version, the system and the end of the log go "
                     "to the clipboard, and a picture of the program's windows is saved to a file the copied text "
                     "names. Nothing is sent anywhere."),
      this);
  explanation->setWordWrap(true);

  FError->setPlainText(error);
  auto* errorLabel = new QLabel(QStringLiteral("&Error:"), this);
  errorLabel->setBuddy(FError);
  QPlainTextEdit* log = NewTextBox(this, QStringLiteral("memLog"), QStringLiteral("Log"));
  log->setLineWrapMode(QPlainTextEdit::NoWrap);
  TLogWindow::LineUpColumns(log);
  log->setPlainText(LogTail());
  // Scrolled to the end so the newest entries are visible first.
  log->moveCursor(QTextCursor::End);
  auto* logLabel = new QLabel(QStringLiteral("&Log (the last %1 entries):").arg(LogTailEntries), this);
  logLabel->setBuddy(log);
  FStatus->setObjectName(QStringLiteral("lblStatus"));
  FStatus->setWordWrap(true);
  FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

  QDialogButtonBox* buttons = CopyCloseButtons(this, [this] { Copy(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(explanation);
  layout->addWidget(errorLabel);
  layout->addWidget(FError, 1);
  layout->addWidget(logLabel);
  layout->addWidget(log, 2);
  layout->addWidget(FStatus);
  layout->addWidget(buttons);
  resize(720, 520);
  // Focus on Close means Enter or Space ends the dialog rather than copying.
  buttons->button(QDialogButtonBox::Close)->setFocus();
}

TErrorReportDlg::~TErrorReportDlg() = default;

// exec runs a nested event loop; an error raised inside it comes back here while OpenReport is set
// and only adds to the open dialog.
void TErrorReportDlg::Report(const QString& error, const QString& title) {
  if (OpenReport) {
    OpenReport->AddError(error);
    return;
  }
  TErrorReportDlg dialog(error, title, QApplication::activeWindow());
  OpenReport = &dialog;
  dialog.exec();
  // Cleared once exec returns; the dialog is then destroyed at the end of this scope.
  OpenReport = nullptr;
}

TErrorReportDlg* TErrorReportDlg::Current() { return OpenReport; }

void TErrorReportDlg::AddError(const QString& error) {
  // The same error again (a paint that fails each time) is told once.
  if (FErrors.contains(error)) return;
  FErrors.append(error);
  FError->setPlainText(FErrors.join(QStringLiteral("\n\n")));
}

void TErrorReportDlg::Copy() {
  QString fileName;
  QString problem;
  // ScreenshotFileName can throw when the folder cannot be made; catching it still lets the text
  // reach the clipboard, with fileName left empty.
  try {
    fileName = ScreenshotFileName();
    problem = SaveWindowPicture(fileName);
  } catch (const Exception& error) {
    problem = error.Message();
  }
  const QString shown = QDir::toNativeSeparators(fileName);
  // On failure this reads, for example, "Screenshot: not saved (no window of the program is
  // open)".
  FScreenshotLine = problem.isEmpty() ? QStringLiteral("Screenshot: ") + shown
                                      : QStringLiteral("Screenshot: not saved (%1)").arg(problem);
  QApplication::clipboard()->setText(ReportText());
  FStatus->setText(
      problem.isEmpty()
          ? QStringLiteral("The report is on the clipboard; the screenshot is saved to %1.").arg(shown)
          : QStringLiteral("The report is on the clipboard; the screenshot could not be saved: %1.").arg(problem));
}

QString TErrorReportDlg::ReportText() const {
  QStringList lines{
      QStringLiteral("Quillmarrow error report"),
      QString(),
      QStringLiteral("Error:"),
      FErrors.join(QStringLiteral("\n\n")),
      QString(),
      QStringLiteral("Program: ") + TAboutDlg::VersionText() + QStringLiteral(" (") + TAboutDlg::BuildText() + u')',
      QStringLiteral("System: ") + SystemText(),
      QStringLiteral("Destination database: ") + DatabaseText(),
  };
  // Before the first Copy there is no screenshot line, so the text names no picture.
  if (!FScreenshotLine.isEmpty()) lines.append(FScreenshotLine);
  lines << QString() << QStringLiteral("Log (the last %1 entries):").arg(LogTailEntries) << LogTail();
  return lines.join(u'\n');
}

QString TErrorReportDlg::ScreenshotFileName() {
  return GetUserDataFolder(QStringLiteral("Quillmarrow")) + QStringLiteral("screenshot.jpg");
}

QString TErrorReportDlg::LogTail() {
  const TMemoryLogAppender* debugLog = TDebugHelper::DebugLog();
  if (!debugLog) return QString();
  const QStringList& entries = debugLog->Lines;
  // With 250 entries, mid(50) keeps the last 200; with 30, mid(0) keeps all of them.
  return entries.mid(qMax<qsizetype>(0, entries.size() - LogTailEntries)).join(u'\n');
}

QString TErrorReportDlg::SaveWindowPicture(const QString& fileName) const {
  QList<QPixmap> pictures;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Skips this dialog, hidden windows, popups and tooltips.
    if (window == this || !window->isVisible() || window->windowType() == Qt::Popup ||
        window->windowType() == Qt::ToolTip)
      continue;
    QPixmap picture = window->grab();
    // With ratio 1 the pixmap is drawn at its full pixel size, matching the pixel widths summed
    // below; a higher ratio would draw it smaller.
    picture.setDevicePixelRatio(1);
    pictures.append(picture);
  }
  if (pictures.isEmpty()) return QStringLiteral("no window of the program is open");
  int width = 0;
  int height = 0;
  for (const QPixmap& picture : pictures) {
    // The gap is added only between pictures: widths 800 and 600 give 800, then 800 + 600 + 8 =
    // 1408; height is the tallest.
    width += picture.width() + (width ? PictureGap : 0);
    height = qMax(height, picture.height());
  }
  QImage canvas(width, height, QImage::Format_RGB32);
  // White fills the gaps and the space under windows shorter than the tallest.
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  int x = 0;
  for (const QPixmap& picture : pictures) {
    painter.drawPixmap(x, 0, picture);
    x += picture.width() + PictureGap;
  }
  // The painter is ended before the image is saved.
  painter.end();
  if (!canvas.save(fileName, "JPG", PictureQuality))
    return QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(fileName);
  return QString();
}

void InstallErrorReport() {
  // The reporter hands over title then message; Report takes them in the other order.
  TWindowFeedback::SetErrorReporter(
      [](const QString& title, const QString& message) { TErrorReportDlg::Report(message, title); });
}
