#pragma once
// The URL step of a 1 To 1 session whose source is downloaded: the URL, the local data file it is
// saved to, and the download itself with its progress. The wizard's "Next" asks Check, which
// downloads; the window keeps drawing meanwhile and the download can be stopped ("Stop" or Esc),
// while everything else of the window waits.
//
// Named controls: edtUrl, edtDataFile, btnBrowseDataFile, pbDownload, lblDownload, btnStopDownload.

#include "ui/UUrlStep.h"
#include "ui/UWizardDlg.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

struct TOpenUrlTexts {
  static inline const QString InputUrl = QStringLiteral("Please input URL.");
  static inline const QString SelectDataFile = QStringLiteral("Please select data file.");
  static QString UnsupportedUrl(const QString& url) {
    return QStringLiteral("The URL \"%1\" is not an http or https address.").arg(url);
  }
  static QString DownloadFailed(const QString& message) { return QStringLiteral("Download exception: ") + message; }
};

class TOpenUrlDlg : public TWizardDlg, public TUrlStep {
  Q_OBJECT

 public:
  explicit TOpenUrlDlg(TObject* owner = nullptr);
  ~TOpenUrlDlg() override;

  QString Url() const override;
  void SetUrl(const QString& url);
  // The local file the URL is saved to.
  QString DataFile() const override;
  void SetDataFile(const QString& fileName);

  // The step's own check: a URL (http or https) and a data file, then the download. A failure
  // shows one message ("Please input URL.", "Please select data file.", "Download exception:
  // <why>") and answers false; the step stays as it was, an earlier copy of the file kept.
  bool Check();
  bool CheckUrl() override { return Check(); }
  // A reopened session's URL and data file; no proposal replaces the file.
  void SetUrl(const QString& url, const QString& dataFile) override;
  bool Downloading() const { return FDownloading; }
  // Ends a running download; Check then answers false.
  void StopDownload();

  // The data file proposed for a URL: the URL's file name (or "download.json") in the user's
  // Quillmarrow documents folder.
  static QString ProposedDataFile(const QString& url);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TProgress;
  void ShowProgress(qint64 bytes, qint64 total);
  void ProposeDataFile();
  bool Fail(QWidget* focus, const QString& message);

  QLineEdit* FUrl = nullptr;
  QLineEdit* FDataFile = nullptr;
  QProgressBar* FProgress = nullptr;
  QLabel* FStatus = nullptr;
  QPushButton* FStop = nullptr;
  bool FDownloading = false;
  bool FStopRequested = false;
};
