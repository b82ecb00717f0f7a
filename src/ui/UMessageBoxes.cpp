#include "ui/UMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TMessageBoxes::THandler& Handler() {
  static TMessageBoxes::THandler handler;
  return handler;
}

}  // namespace

void TMessageBoxes::Information(QWidget* parent, const QString& text) {
  Show(parent, mkInformation, QApplication::applicationName(), text, QString());
}

void TMessageBoxes::Error(QWidget* parent, const QString& text) {
  Show(parent, mkError, QApplication::applicationName(), text, QString());
}

void TMessageBoxes::Detailed(QWidget* parent, const QString& caption, const QString& text, const QString& detail) {
  Show(parent, mkInformation, caption, text, detail);
}

TMessageBoxes::THandler TMessageBoxes::SetHandler(THandler handler) {
  THandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

void TMessageBoxes::Show(QWidget* parent, TKind kind, const QString& caption, const QString& text,
                         const QString& detail) {
  if (Handler()) {
    Handler()(kind, caption, text, detail);
    return;
  }
  QMessageBox box(kind == mkError ? QMessageBox::Critical : QMessageBox::Information, caption, text, QMessageBox::Ok,
                  parent);
  if (!detail.isEmpty()) box.setDetailedText(detail);
  box.exec();
}
