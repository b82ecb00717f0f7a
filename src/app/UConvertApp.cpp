#include "app/UConvertApp.h"

#include "platform/UException.h"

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
  CreateDBObjects();
  TAppReferences::UseStandardDateTimeText = UseStandardDateTimeText();
}

void TConvertApp::BeforeDestruction() {
  FreeDBObjects();
  TAppReferences::UseStandardDateTimeText = false;
}
