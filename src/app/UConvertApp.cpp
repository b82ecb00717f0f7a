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

void TConvertApp::Initialize() {
  FSessionObjectFactory = CreateSessionObjectFactory();
  CreateDBObjects();
}

void TConvertApp::BeforeDestruction() {
  FSessionObjectFactory.reset();
  FreeDBObjects();
}
