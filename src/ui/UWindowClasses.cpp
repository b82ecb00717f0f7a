#include "ui/UWindowClasses.h"

#include "platform/URttiUtil.h"
#include "ui/UOutputDlg.h"
#include "ui/UPreviewSummaryDlg.h"

void RegisterWindowClasses() {
  TRttiUtil::RegisterComponent<TPreviewSummaryDlg>(QStringLiteral("UPreviewSummaryDlg.TPreviewSummaryDlg"));
  TRttiUtil::RegisterComponent<TOutputDlg>(QStringLiteral("UOutputDlg.TOutputDlg"));
  TRttiUtil::RegisterComponent<TOutputAllDlg>(QStringLiteral("UOutputAllDlg.TOutputAllDlg"));
  TRttiUtil::RegisterClass<TConvertRowsSelectUIPackage>(QStringLiteral("UConvertRowsSelectUIPackage.TConvertRowsSelectUIPackage"));
  TRttiUtil::RegisterClass<TConvertMiscUIPackage>(QStringLiteral("UConvertMiscUIPackage.TConvertMiscUIPackage"));
  TRttiUtil::RegisterClass<TGridPreviewUIPackage>(QStringLiteral("UGridPreviewUIPackage.TGridPreviewUIPackage"));
  TRttiUtil::RegisterClass<TConvertExecuteUIPackage>(QStringLiteral("UConvertExecuteUIPackage.TConvertExecuteUIPackage"));
  TRttiUtil::RegisterClass<TNItemConvertExecuteUIPackage>(
      QStringLiteral("UNItemConvertExecuteUIPackage.TNItemConvertExecuteUIPackage"));
}
