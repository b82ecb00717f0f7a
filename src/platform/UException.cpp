/*
 * Keeps each exception's UTF-8 what() text in step with its message: the constructor and
 * SetMessage both re-encode it.
 */
#include "platform/UException.h"

#include <utility>

Exception::Exception(QString message) : FMessage(std::move(message)), FWhat(FMessage.toUtf8()) {}

void Exception::SetMessage(QString message) {
  FMessage = std::move(message);
  FWhat = FMessage.toUtf8();
}

QString ExceptionMessage(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
  return QString::fromUtf8(error.what());
}
