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

bool TMessageBoxes::Dispatch(QWidget* parent, TMessageKind kind, const QString& caption, const QString& text,
                             const QString& detail, bool defaultAnswer) {
  if (Handler()) return Handler()(kind, caption, text, detail);
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  box.setText(text);
  if (!detail.isEmpty()) box.setDetailedText(detail);
  switch (kind) {
    case TMessageKind::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case TMessageKind::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case TMessageKind::Question:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(defaultAnswer ? QMessageBox::Yes : QMessageBox::No);
      return box.exec() == QMessageBox::Yes;
  }
  box.exec();
  return true;
}

void TMessageBoxes::Show(QWidget* parent, const QString& text) {
  Dispatch(parent, TMessageKind::Information, QApplication::applicationName(), text, QString(), true);
}

void TMessageBoxes::ShowError(QWidget* parent, const QString& text) {
  Dispatch(parent, TMessageKind::Error, QApplication::applicationName(), text, QString(), true);
}

void TMessageBoxes::ShowDetailed(QWidget* parent, const QString& caption, const QString& text, const QString& detail) {
  Dispatch(parent, TMessageKind::Information, caption, text, detail, true);
}

bool TMessageBoxes::AskYesNo(QWidget* parent, const QString& text, bool defaultAnswer) {
  return Dispatch(parent, TMessageKind::Question, QApplication::applicationName(), text, QString(), defaultAnswer);
}
