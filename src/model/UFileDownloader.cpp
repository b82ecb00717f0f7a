/*
 * Download opens the target as a QSaveFile, starts a GET on a local QNetworkAccessManager and
 * blocks in a local QEventLoop until the reply's finished signal. Each readyRead chunk is written
 * as it comes; with a watcher, downloadProgress and a 100 ms timer both ask Canceled. After the
 * loop the last data is written and the outcome is chosen in a fixed order: a write error first,
 * then a network error or a cancel, and only then a commit.
 */
#include "model/UFileDownloader.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "platform/UException.h"

namespace {

[[noreturn]] void RaiseCannotCreate(const QString& fileName, const QString& error) {
  throw Exception(QStringLiteral("Can not create file \"%1\": %2").arg(fileName, error));
}

}  // namespace

void TFileDownloader::Download(const QString& url, const QString& fileName) { Download(url, fileName, nullptr); }

void TFileDownloader::Download(const QString& url, const QString& fileName, TDownloadProgress* progress) {
  // Refused before any folder is made or file opened, so an empty name gives "no file name" and
  // not a system error.
  if (fileName.isEmpty()) RaiseCannotCreate(fileName, QStringLiteral("no file name"));
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  QSaveFile file(fileName);
  // The file is opened before the request, so a target that cannot be written fails without any
  // network traffic.
  if (!file.open(QIODevice::WriteOnly)) RaiseCannotCreate(fileName, file.errorString());

  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(TransferTimeoutMs);
  QNetworkReply* reply = manager.get(request);
  QString writeError;
  // Written as it arrives, so a large file never sits whole in memory.
  const auto writeAvailable = [&] {
    // A reply closed by abort has nothing more to hand over; this guard also covers the final call
    // after the loop.
    if (!reply->isOpen()) return;
    const QByteArray data = reply->readAll();
    // Only the first write failure is kept; later chunks are still read off the reply but not
    // written, and the abort ends the transfer.
    if (writeError.isEmpty() && file.write(data) != data.size()) {
      writeError = file.errorString();
      reply->abort();
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, writeAvailable);
  bool canceled = false;
  const auto checkCanceled = [&] {
    // The canceled flag makes the abort happen once, whichever of the progress signal or the timer
    // notices first.
    if (progress && !canceled && progress->Canceled()) {
      canceled = true;
      reply->abort();
    }
  };
  QTimer cancelPoll;
  if (progress) {
    QObject::connect(reply, &QNetworkReply::downloadProgress, [&](qint64 bytes, qint64 total) {
      progress->Received(bytes, total);
      checkCanceled();
    });
    QObject::connect(&cancelPoll, &QTimer::timeout, checkCanceled);
    cancelPoll.start(100);
  }
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The check keeps the loop from waiting for a finished signal that has already been sent.
  if (!reply->isFinished()) loop.exec(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  cancelPoll.stop();
  // Data that came in with the last signals but was not read yet is written before the error is
  // looked at.
  writeAvailable();
  const QNetworkReply::NetworkError error = reply->error();
  QString message = reply->errorString();
  // Qt reports its own transfer time-out as a cancelled operation, which names no cause.
  if (canceled)
    message = QStringLiteral("Download canceled");
  else if (error == QNetworkReply::OperationCanceledError && writeError.isEmpty())
    message = QStringLiteral("Transfer timed out: nothing received for %1 ms").arg(TransferTimeoutMs);
  if (!message.contains(url)) message += QStringLiteral(" (") + url + u')';
  reply->deleteLater();

  // A write failure is reported as a file error, although its abort also left the reply with a
  // cancelled error of its own.
  if (!writeError.isEmpty()) {
    file.cancelWriting();
    RaiseCannotCreate(fileName, writeError);
  }
  if (error != QNetworkReply::NoError || canceled) {
    file.cancelWriting();
    throw Exception(message);
  }
  if (!file.commit()) RaiseCannotCreate(fileName, file.errorString());
}
