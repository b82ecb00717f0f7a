#include "ui/UMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TMessageBoxes::THandler& Handler() {
  static TMessageBoxes::THandler handler;
  return handler;
}

}  // namespace

TMessageBoxes::THandler TMessageBoxes::SetHandler(THandler handler) {
  THandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

bool TMessageBoxes::Dispatch(QWidget* parent, TMessageKind kind, const QString& text, bool defaultAnswer) {
  if (Handler()) return Handler()(kind, text);
  const QString title = QApplication::applicationName();
  switch (kind) {
    case TMessageKind::Information:
      QMessageBox::information(parent, title, text);
      return true;
    case TMessageKind::Error:
      QMessageBox::critical(parent, title, text);
      return true;
    case TMessageKind::Question:
      return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                   defaultAnswer ? QMessageBox::Yes : QMessageBox::No) ==
             QMessageBox::Yes;
  }
  return false;
}

void TMessageBoxes::Show(QWidget* parent, const QString& text) { Dispatch(parent, TMessageKind::Information, text); }

void TMessageBoxes::ShowError(QWidget* parent, const QString& text) { Dispatch(parent, TMessageKind::Error, text); }

bool TMessageBoxes::AskYesNo(QWidget* parent, const QString& text, bool defaultAnswer) {
  return Dispatch(parent, TMessageKind::Question, text, defaultAnswer);
}

TBusyCursor::TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TBusyCursor::~TBusyCursor() { QApplication::restoreOverrideCursor(); }
