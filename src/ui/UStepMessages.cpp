#include "ui/UStepMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TStepMessages::THandler& Handler() {
  static TStepMessages::THandler handler;
  return handler;
}

}  // namespace

void TStepMessages::Show(QWidget* parent, const QString& text) {
  if (Handler()) {
    Handler()(parent, text);
    return;
  }
  // The user may be waiting on a busy cursor when the message comes; the box takes the arrow.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  QMessageBox::information(parent, QApplication::applicationName(), text);
  QApplication::restoreOverrideCursor();
}

TStepMessages::THandler TStepMessages::SetHandler(THandler handler) {
  THandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

void TBusyCursor::Begin() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void TBusyCursor::End() { QApplication::restoreOverrideCursor(); }
