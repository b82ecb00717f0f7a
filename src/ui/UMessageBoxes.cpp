/*
 * Supplies the default QMessageBox-backed boxes, titled with the application name, and the switch
 * that lets an installed implementation replace them. Current returns the installed boxes while
 * any are set, else a function-local static instance created on its first call.
 */
#include "ui/UMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TWindowMessageBoxes : public TMessageBoxes {
 public:
  void Inform(QWidget* parent, const QString& text) override {
    QMessageBox::information(parent, QApplication::applicationName(), text);
  }
  void Error(QWidget* parent, const QString& text) override {
    QMessageBox::critical(parent, QApplication::applicationName(), text);
  }
  // Any answer other than Yes, closing the box included, gives false.
  bool Ask(QWidget* parent, const QString& question, bool defaultAnswer) override {
    return QMessageBox::question(parent, QApplication::applicationName(), question, QMessageBox::Yes | QMessageBox::No,
                                 defaultAnswer ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
  }
};

TMessageBoxes* Installed = nullptr;

}  // namespace

TMessageBoxes& TMessageBoxes::Current() {
  static TWindowMessageBoxes window;
  return Installed ? *Installed : window;
}

void TMessageBoxes::Install(TMessageBoxes* boxes) { Installed = boxes; }
