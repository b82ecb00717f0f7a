#pragma once
// Fetches a URL into a file (the download of a source file named by its URL). Redirects are
// followed (never from https to http); a transfer that receives nothing for TransferTimeoutMs
// fails. The data goes into a temporary file beside the target, which replaces the target only
// once the whole transfer succeeded: a failed download leaves an existing file as it was.
// Runs a local event loop that ignores user input until the transfer ends; needs a
// QCoreApplication.

#include <QString>

class TFileDownloader {
 public:
  static inline int TransferTimeoutMs = 60000;

  // Throws Exception with the transfer's message, which names the URL ("Error transferring
  // http://host/a.json - server replied: Not Found", "Connection closed (http://host/a.json)",
  // "Transfer timed out: nothing received for 60000 ms (http://host/a.json)"), or "Can not create
  // file \"<file>\": <system error>" when the target cannot be written. The target's folder is
  // created when missing.
  static void Download(const QString& url, const QString& fileName);
};
