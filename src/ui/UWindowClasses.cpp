/*
 * Makes the step dialogs, logon forms and UI packages of the window run known to the class
 * registry, so the engine can create them from a name alone. Each name has the form "Unit.Class".
 * Widgets are registered through TRttiUtil::RegisterComponent and UI packages through
 * RegisterClass. Each entry ties one type to the text it is registered under.
 */
#include "ui/UWindowClasses.h"

#include "platform/URttiUtil.h"
#include "ui/UFieldMapUIPackage.h"
#include "ui/UFolderChoiceUIPackage.h"
#include "ui/UJsonSourceUIPackage.h"
#include "ui/UMsSqlLogonForm.h"
#include "ui/UOpenFolderDlg.h"
#include "ui/UOpenJsonDlg.h"
#include "ui/UOpenUrlDlg.h"
#include "ui/UOutputDlg.h"
#include "ui/UPostgresLogonForm.h"
#include "ui/UPreviewSummaryDlg.h"
#include "ui/USetTableDlg.h"
#include "ui/USqliteLogonForm.h"
#include "ui/UTableDestUIPackage.h"

// Must run before any dialog, form or package is created by name, since nothing else here adds
// them to the registry.
void RegisterWindowClasses() {
  // The logon dialogs the logon of each kind asks for (KindQualifiedName(kind, "LogonForm")).
  TRttiUtil::RegisterComponent<TMsSqlLogonForm>(QStringLiteral("UMsSqlLogonForm.TMsSqlLogonForm"));
  TRttiUtil::RegisterComponent<TSqliteLogonForm>(QStringLiteral("USqliteLogonForm.TSqliteLogonForm"));
  TRttiUtil::RegisterComponent<TPostgresLogonForm>(QStringLiteral("UPostgresLogonForm.TPostgresLogonForm"));
  // The source steps: the JSON file, URL and folder dialogs, followed by the UI packages for the
  // JSON source and the folder choice.
  TRttiUtil::RegisterComponent<TOpenJsonDlg>(QStringLiteral("UOpenJsonDlg.TOpenJsonDlg"));
  TRttiUtil::RegisterComponent<TOpenUrlDlg>(QStringLiteral("UOpenUrlDlg.TOpenUrlDlg"));
  TRttiUtil::RegisterComponent<TOpenFolderDlg>(QStringLiteral("UOpenFolderDlg.TOpenFolderDlg"));
  TRttiUtil::RegisterClass<TJsonSourceUIPackage>(QStringLiteral("UJsonSourceUIPackage.TJsonSourceUIPackage"));
  TRttiUtil::RegisterClass<TFolderChoiceUIPackage>(QStringLiteral("UFolderChoiceUIPackage.TFolderChoiceUIPackage"));
  // Next come the table destination dialog and its package, then the field map package.
  TRttiUtil::RegisterComponent<TSetTableDlg>(QStringLiteral("USetTableDlg.TSetTableDlg"));
  TRttiUtil::RegisterClass<TTableDestUIPackage>(QStringLiteral("UTableDestUIPackage.TTableDestUIPackage"));
  TRttiUtil::RegisterClass<TFieldMapUIPackage>(QStringLiteral("UFieldMapUIPackage.TFieldMapUIPackage"));
  // The preview summary dialog and the two output dialogs.
  TRttiUtil::RegisterComponent<TPreviewSummaryDlg>(QStringLiteral("UPreviewSummaryDlg.TPreviewSummaryDlg"));
  TRttiUtil::RegisterComponent<TOutputDlg>(QStringLiteral("UOutputDlg.TOutputDlg"));
  TRttiUtil::RegisterComponent<TOutputAllDlg>(QStringLiteral("UOutputAllDlg.TOutputAllDlg"));
  // Then the row selection, miscellaneous, grid preview and both execute packages.
  TRttiUtil::RegisterClass<TConvertRowsSelectUIPackage>(QStringLiteral("UConvertRowsSelectUIPackage.TConvertRowsSelectUIPackage"));
  TRttiUtil::RegisterClass<TConvertMiscUIPackage>(QStringLiteral("UConvertMiscUIPackage.TConvertMiscUIPackage"));
  TRttiUtil::RegisterClass<TGridPreviewUIPackage>(QStringLiteral("UGridPreviewUIPackage.TGridPreviewUIPackage"));
  TRttiUtil::RegisterClass<TConvertExecuteUIPackage>(QStringLiteral("UConvertExecuteUIPackage.TConvertExecuteUIPackage"));
  TRttiUtil::RegisterClass<TNItemConvertExecuteUIPackage>(
      QStringLiteral("UNItemConvertExecuteUIPackage.TNItemConvertExecuteUIPackage"));
}
