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
  TAppReferences::SessionObjectFactory = FSessionObjectFactory.get();
  TAppReferences::UseStandardDateTimeText = UseStandardDateTimeText();
}

void TConvertApp::BeforeDestruction() {
  TAppReferences::SessionObjectFactory = nullptr;
  FSessionObjectFactory.reset();
  FreeDBObjects();
  TAppReferences::UseStandardDateTimeText = false;
}
