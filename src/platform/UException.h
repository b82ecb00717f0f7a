#pragma once
// Failures carry a message text and nothing else; callers that add context build a new message
// from the old one (see WithPrefix).

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
 public:
  explicit Exception(QString message);

  const QString& Message() const noexcept { return FMessage; }
  void SetMessage(QString message);
  // UTF-8 copy of the message, for code that only knows std::exception.
  const char* what() const noexcept override { return FWhat.constData(); }

 private:
  QString FMessage;
  QByteArray FWhat;
};

// A file could not be opened, read or written; the message names the file.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// A text could not be converted to a number or date.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The message of any exception, for handlers that catch std::exception.
QString ExceptionMessage(const std::exception& error);
