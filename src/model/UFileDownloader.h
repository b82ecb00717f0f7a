#pragma once
// Fetches a URL into a file (the download of a source file named by its URL). Redirects are
// followed (never from https to http); a transfer that receives nothing for TransferTimeoutMs
// fails. The data goes into a temporary file beside the target, which replaces the target only
// once the whole transfer succeeded: a failed download leaves an existing file as it was.
// Runs a local event loop that ignores user input until the transfer ends; needs a
// QCoreApplication.

#include <QString>

// Watches a transfer for a window that shows its progress and offers a way to stop it.
class TDownloadProgress {
 public:
  virtual ~TDownloadProgress() = default;
  // Bytes received so far; total is -1 while the server has not said how many will come.
  virtual void Received(qint64 bytes, qint64 total) = 0;
  // Asked as data arrives and every 100 ms; true ends the transfer as failed.
  virtual bool Canceled() const = 0;
};

class TFileDownloader {
 public:
  static inline int TransferTimeoutMs = 60000;

  // Throws Exception with the transfer's message, which names the URL ("Error transferring
  // http://host/a.json - server replied: Not Found", "Connection closed (http://host/a.json)",
  // "Transfer timed out: nothing received for 60000 ms (http://host/a.json)"), or "Can not create
  // file \"<file>\": <system error>" when the target cannot be written. The target's folder is
  // created when missing.
  static void Download(const QString& url, const QString& fileName);
  // The same, watched by progress (borrowed). The loop then handles every event, user input
  // included, so that the window can offer its Stop: the caller keeps the user from anything else
  // meanwhile. A canceled transfer throws "Download canceled (<url>)" and leaves the target as it was.
  static void Download(const QString& url, const QString& fileName, TDownloadProgress* progress);
};
