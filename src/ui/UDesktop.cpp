/*
 * Sends each file to a replaceable handler kept in a function-local static; with no handler set,
 * the desktop opens it.
 */
#include "ui/UDesktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

TDesktop::THandler& Handler() {
  static TDesktop::THandler handler;
  return handler;
}

}  // namespace

bool TDesktop::OpenFile(const QString& fileName) {
  if (Handler()) return Handler()(fileName);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

TDesktop::THandler TDesktop::SetHandler(THandler handler) {
  // The old handler is moved out before the new one goes in, so the caller gets it back to restore
  // later.
  THandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}
