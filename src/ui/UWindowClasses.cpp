#include "ui/UWindowClasses.h"

#include "platform/URttiUtil.h"
#include "ui/UFolderChoiceUIPackage.h"
#include "ui/UJsonSourceUIPackage.h"
#include "ui/UOpenFolderDlg.h"
#include "ui/UOpenJsonDlg.h"
#include "ui/UOpenUrlDlg.h"

void RegisterWindowClasses() {
  TRttiUtil::RegisterComponent<TOpenJsonDlg>(QStringLiteral("UOpenJsonDlg.TOpenJsonDlg"));
  TRttiUtil::RegisterComponent<TOpenUrlDlg>(QStringLiteral("UOpenUrlDlg.TOpenUrlDlg"));
  TRttiUtil::RegisterComponent<TOpenFolderDlg>(QStringLiteral("UOpenFolderDlg.TOpenFolderDlg"));
  TRttiUtil::RegisterClass<TJsonSourceUIPackage>(QStringLiteral("UJsonSourceUIPackage.TJsonSourceUIPackage"));
  TRttiUtil::RegisterClass<TFolderChoiceUIPackage>(QStringLiteral("UFolderChoiceUIPackage.TFolderChoiceUIPackage"));
}
