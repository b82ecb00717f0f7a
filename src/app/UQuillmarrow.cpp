#include "app/UQuillmarrow.h"

#include "access/SQLServerUniProvider.h"
#include "app/URttiUtil.h"
#include "platform/UException.h"
#include "typing/UMsSqlDateFormatParser.h"

TQuillmarrow* TQuillmarrow::Instance() {
  if (TApp::Exists()) return dynamic_cast<TQuillmarrow*>(&TApp::Instance());
  auto* app = new TQuillmarrow();
  app->RegisterInstance();
  try {
    app->Initialize();
  } catch (const std::exception& error) {
    const QString message = ExceptionMessage(error);
    FreeInstance();
    ReportError(message);
    return nullptr;
  }
  return app;
}

void RegisterProgramClasses() {
  TRttiUtil::RegisterComponent<TSQLServerUniProvider>(QStringLiteral("SQLServerUniProvider.TSQLServerUniProvider"));
  TRttiUtil::RegisterClass<TMsSqlDateFormatParser>(QStringLiteral("UMsSqlDateFormatParser.TMsSqlDateFormatParser"));
}
