#include "ui/UWindowFeedback.h"

#include <QApplication>

#include "app/UApp.h"
#include "ui/UMessageBoxes.h"

void TWindowFeedback::ReportError(const QString& title, const QString& message) {
  TMessageBoxes::ShowError(QApplication::activeWindow(), title + QStringLiteral("\n\n") + message);
}

void TWindowFeedback::ReportRunErrors(const QString& title) {
  if (TApp::Exists()) TApp::Instance().ReportOccurredErrors(title);
}

bool TWindowFeedback::Ask(const QString& question, bool defaultAnswer) {
  return TMessageBoxes::AskYesNo(QApplication::activeWindow(), question, defaultAnswer);
}

void TWindowFeedback::ProcessEvents() {
  if (FSinceEvents.isValid() && FSinceEvents.elapsed() < FProcessInterval) return;
  QCoreApplication::processEvents();
  FSinceEvents.start();
}
