/*
 * Builds the URL page and runs the download from Check. Leaving the URL box proposes a data file,
 * and the browse button picks where to save. Check validates both, then downloads synchronously,
 * while a TProgress passes byte counts to ShowProgress and reports FStopRequested as a cancel.
 * During the download FDownloading marks the page busy, and an application-wide event filter lets
 * only the Stop button take input. StopDownload or Esc sets FStopRequested. Afterwards the bar,
 * the Stop button and the status label show the outcome.
 */
#include "ui/UOpenUrlDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "model/UFileDownloader.h"
#include "platform/UException.h"
#include "platform/UUserFolders.h"
#include "reading/UBlockTextReader.h"
#include "ui/UMessageBoxes.h"

// Adapts the downloader's progress callbacks to the page. It holds a reference to the page, so it
// lives only on Check's stack for one download.
class TOpenUrlDlg::TProgress : public TDownloadProgress {
 public:
  explicit TProgress(TOpenUrlDlg& page) : FPage(page) {}
  void Received(qint64 bytes, qint64 total) override { FPage.ShowProgress(bytes, total); }
  bool Canceled() const override { return FPage.FStopRequested; }

 private:
  TOpenUrlDlg& FPage;
};

TOpenUrlDlg::TOpenUrlDlg(TObject* owner) : TWizardDlg(owner) {
  setObjectName(QStringLiteral("OpenUrlDlg"));

  FUrl = new QLineEdit;
  FUrl->setObjectName(QStringLiteral("edtUrl"));
  FUrl->setAccessibleName(tr("URL"));
  FUrl->setPlaceholderText(QStringLiteral("https://example.org/data/orders.json"));
  FUrl->setClearButtonEnabled(true);
  // Leaving the URL box fills an empty data-file box with a proposal; a file already named is
  // never replaced.
  connect(FUrl, &QLineEdit::editingFinished, this, &TOpenUrlDlg::ProposeDataFile);

  FDataFile = new QLineEdit;
  FDataFile->setObjectName(QStringLiteral("edtDataFile"));
  FDataFile->setAccessibleName(tr("Data file"));
  FDataFile->setPlaceholderText(tr("Where the downloaded file is saved"));
  FDataFile->setClearButtonEnabled(true);
  auto* browse = new QPushButton(tr("&Browse..."));
  browse->setObjectName(QStringLiteral("btnBrowseDataFile"));
  browse->setAccessibleName(tr("Choose where the file is saved"));
  browse->setAutoDefault(false);
  // The save dialog starts at the current data file, and Cancel leaves it unchanged.
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getSaveFileName(this, tr("Save the downloaded file as"), DataFile(),
                                                      tr("JSON files (*.json);;JSON Lines files (*.jsonl);;All files (*)"));
    if (!name.isEmpty()) SetDataFile(name);
  });
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FDataFile, 1);
  fileRow->addWidget(browse);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  auto* urlLabel = new QLabel(tr("&URL:"));
  urlLabel->setBuddy(FUrl);
  form->addRow(urlLabel, FUrl);
  auto* fileLabel = new QLabel(tr("Save as &data file:"));
  fileLabel->setBuddy(FDataFile);
  form->addRow(fileLabel, fileRow);

  FProgress = new QProgressBar;
  FProgress->setObjectName(QStringLiteral("pbDownload"));
  FProgress->setAccessibleName(tr("Download progress"));
  // 0..100 is a percent scale; Check switches it to 0..0, the busy indicator, until a total is
  // known.
  FProgress->setRange(0, 100);
  FProgress->setValue(0);
  FProgress->setTextVisible(true);
  FStatus = new QLabel(tr("The file is downloaded when you go on to the next step."));
  FStatus->setObjectName(QStringLiteral("lblDownload"));
  FStatus->setAccessibleName(tr("Download status"));
  FStatus->setWordWrap(true);
  FStop = new QPushButton(tr("&Stop"));
  FStop->setObjectName(QStringLiteral("btnStopDownload"));
  FStop->setAccessibleName(tr("Stop the download"));
  FStop->setAutoDefault(false);
  // Stop is enabled only while Check is downloading.
  FStop->setEnabled(false);
  connect(FStop, &QPushButton::clicked, this, &TOpenUrlDlg::StopDownload);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(FProgress, 1);
  progressRow->addWidget(FStop);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addSpacing(12);
  layout->addLayout(progressRow);
  layout->addWidget(FStatus);
  layout->addStretch(1);

  setTabOrder(FUrl, FDataFile);
  setTabOrder(FDataFile, browse);
  setTabOrder(browse, FStop);
}

TOpenUrlDlg::~TOpenUrlDlg() = default;

QString TOpenUrlDlg::Url() const { return FUrl->text().trimmed(); }

void TOpenUrlDlg::SetUrl(const QString& url) { FUrl->setText(url); }

void TOpenUrlDlg::SetUrl(const QString& url, const QString& dataFile) {
  SetUrl(url);
  SetDataFile(dataFile);
}

QString TOpenUrlDlg::DataFile() const { return FDataFile->text().trimmed(); }

void TOpenUrlDlg::SetDataFile(const QString& fileName) {
  FDataFile->setText(fileName);
  // The tooltip repeats the full path, which a narrow box may cut off.
  FDataFile->setToolTip(fileName);
}

QString TOpenUrlDlg::ProposedDataFile(const QString& url) {
  QString name = QUrl(url, QUrl::TolerantMode).fileName();
  if (name.isEmpty()) name = QStringLiteral("download.json");
  return GetUserDocumentsFolder(QStringLiteral("Quillmarrow")) + name;
}

void TOpenUrlDlg::ProposeDataFile() {
  if (DataFile().isEmpty() && !Url().isEmpty()) SetDataFile(ProposedDataFile(Url()));
}

// Always answers false, so a check can simply return Fail(...), and focus goes to the box that
// needs correcting.
bool TOpenUrlDlg::Fail(QWidget* focus, const QString& message) {
  TMessageBoxes::Show(this, message);
  if (focus) focus->setFocus(Qt::OtherFocusReason);
  return false;
}

bool TOpenUrlDlg::Check() {
  // A Check while a download is already running answers false and starts nothing.
  if (FDownloading) return false;
  const QString url = Url();
  if (url.isEmpty()) return Fail(FUrl, TOpenUrlTexts::InputUrl);
  const QUrl address(url, QUrl::TolerantMode);
  if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https") || address.host().isEmpty())
    return Fail(FUrl, TOpenUrlTexts::UnsupportedUrl(url));
  // A file is proposed here as well, in case the URL was typed without leaving its box.
  ProposeDataFile();
  const QString fileName = DataFile();
  if (fileName.isEmpty()) return Fail(FDataFile, TOpenUrlTexts::SelectDataFile);

  FDownloading = true;
  FStopRequested = false;
  FStop->setEnabled(true);
  FStop->setFocus(Qt::OtherFocusReason);
  FProgress->setRange(0, 0);
  FStatus->setText(tr("Downloading %1 ...").arg(url));
  // Everything but the Stop button waits: the download's loop would otherwise let the user leave
  // the step, or close the window, under it.
  qApp->installEventFilter(this);
  QString failure;
  try {
    TProgress progress(*this);
    TFileDownloader::Download(url, fileName, &progress);
  } catch (const std::exception& error) {
    failure = ExceptionMessage(error);
  }
  // The filter is removed and the flags reset after the try, so this runs whether the download
  // finished or threw a std::exception.
  qApp->removeEventFilter(this);
  FDownloading = false;
  FStop->setEnabled(false);
  FProgress->setRange(0, 100);
  if (!failure.isEmpty()) {
    FProgress->setValue(0);
    FStatus->setText(TOpenUrlTexts::DownloadFailed(failure));
    // The failure shows both in the status label, where it stays, and in a message box; focus
    // returns to the URL.
    return Fail(FUrl, TOpenUrlTexts::DownloadFailed(failure));
  }
  FProgress->setValue(100);
  FStatus->setText(tr("Downloaded %1 to %2").arg(FileSizeText(fileName).trimmed(), fileName));
  return true;
}

void TOpenUrlDlg::StopDownload() {
  if (FDownloading) FStopRequested = true;
}

void TOpenUrlDlg::ShowProgress(qint64 bytes, qint64 total) {
  if (total > 0) {
    FProgress->setRange(0, 100);
    // The product is formed in qint64 before the division, so large files do not overflow: 512000
    // of 2048000 bytes gives 25. Setting the range again ends the busy indicator once a total is
    // known.
    FProgress->setValue(static_cast<int>(bytes * 100 / total));
    FStatus->setText(tr("%1 of %2").arg(FileSizeText(bytes).trimmed(), FileSizeText(total).trimmed()));
  } else {
    // With no known total (0 or negative), the bar stays as it is and only the received bytes are
    // shown.
    FStatus->setText(FileSizeText(bytes).trimmed());
  }
}

bool TOpenUrlDlg::eventFilter(QObject* watched, QEvent* event) {
  // Outside a download every event passes untouched.
  if (!FDownloading) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      // Esc stops the download from any widget, but the key still reaches only the Stop button.
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) StopDownload();
      return watched != FStop;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
      // Returning true swallows input aimed at anything but the Stop button. Paint, timer and
      // other events fall to the default case and pass, so the window keeps drawing.
      return watched != FStop;
    case QEvent::Close:
      // A close is ignored and consumed for every object, so no window closes while the download
      // runs.
      event->ignore();
      return true;
    default:
      return false;
  }
}
