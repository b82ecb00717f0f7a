#include "ui/UMainForm.h"

#include <QMdiArea>

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), FChildArea(new QMdiArea(this)) {
  setObjectName(QStringLiteral("MainForm"));
  setCentralWidget(FChildArea);
  resize(1024, 720);
  SetLoggedOn(false);
}

void TMainForm::SetLoggedOn(bool loggedOn) {
  setWindowTitle(loggedOn ? QStringLiteral("Quillmarrow") : QStringLiteral("Quillmarrow -- Not Logged On"));
}
