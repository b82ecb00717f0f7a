#include "ui/UWindowClasses.h"

#include "platform/URttiUtil.h"
#include "ui/UFieldMapUIPackage.h"
#include "ui/USetTableDlg.h"
#include "ui/UTableDestUIPackage.h"

void RegisterWindowClasses() {
  TRttiUtil::RegisterComponent<TSetTableDlg>(QStringLiteral("USetTableDlg.TSetTableDlg"));
  TRttiUtil::RegisterClass<TTableDestUIPackage>(QStringLiteral("UTableDestUIPackage.TTableDestUIPackage"));
  TRttiUtil::RegisterClass<TFieldMapUIPackage>(QStringLiteral("UFieldMapUIPackage.TFieldMapUIPackage"));
}
