#include "platform/UWholeWrite.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>

QString WriteWhole(QFile& file, const QByteArray& bytes, bool cutBack) {
  // Only when cutting back: the size of a buffered file flushes its buffer.
  const qint64 before = cutBack ? file.size() : 0;
  if (file.write(bytes) == bytes.size()) return QString();
  // A write cut short is no error to QFile; the system's reason is that of the write after it.
  const int error = errno;
  const QString reason =
      file.error() != QFileDevice::NoError ? file.errorString() : QString::fromLocal8Bit(std::strerror(error));
  if (cutBack && file.resize(before)) file.seek(before);
  return reason;
}
