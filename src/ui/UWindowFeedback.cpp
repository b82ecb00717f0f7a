#include "ui/UWindowFeedback.h"

#include <QApplication>
#include <QMessageBox>

#include "app/UApp.h"

void TWindowFeedback::ReportError(const QString& title, const QString& message) {
  QMessageBox::critical(QApplication::activeWindow(), title, message);
}

void TWindowFeedback::ReportRunErrors(const QString& title) {
  if (TApp::Exists()) TApp::Instance().ReportOccurredErrors(title);
}

bool TWindowFeedback::Ask(const QString& question, bool defaultAnswer) {
  const auto answer = QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), question,
                                            QMessageBox::Yes | QMessageBox::No,
                                            defaultAnswer ? QMessageBox::Yes : QMessageBox::No);
  return answer == QMessageBox::Yes;
}

void TWindowFeedback::ProcessEvents() {
  if (FSinceEvents.isValid() && FSinceEvents.elapsed() < FProcessInterval) return;
  QCoreApplication::processEvents();
  FSinceEvents.start();
}
