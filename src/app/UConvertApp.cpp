/*
 * Ties the session object factory and the database objects to the application's life: Initialize
 * creates them, Run releases the single object after TApp::Run, and BeforeDestruction drops the
 * factory before the database objects.
 */
#include "app/UConvertApp.h"

#include "platform/UException.h"
#include "session/UConvertSessionObjectFactory.h"

TConvertApp::TConvertApp() = default;

TConvertApp::~TConvertApp() = default;

TConvertApp& TConvertApp::Instance() {
  auto* app = TApp::Exists() ? dynamic_cast<TConvertApp*>(&TApp::Instance()) : nullptr;
  if (!app) throw Exception(QStringLiteral("TConvertApp not create."));
  return *app;
}

void TConvertApp::Run() {
  TApp::Run();
  FreeInstance();
}

void TConvertApp::SetFeedback(TConvertFeedback* feedback) {
  TApp::SetFeedback(feedback);
  // Before Initialize there is no factory; Initialize then hands it the feedback already set.
  if (FSessionObjectFactory) FSessionObjectFactory->SetFeedback(feedback);
}

void TConvertApp::Initialize() {
  FSessionObjectFactory = CreateSessionObjectFactory();
  FSessionObjectFactory->SetFeedback(Feedback());
  CreateDBObjects();
}

void TConvertApp::BeforeDestruction() {
  FSessionObjectFactory.reset();
  FreeDBObjects();
}
