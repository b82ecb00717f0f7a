#include "ui/UWindowClasses.h"

#include "platform/URttiUtil.h"
#include "ui/UMsSqlLogonForm.h"
#include "ui/UPostgresLogonForm.h"
#include "ui/USqliteLogonForm.h"

void RegisterWindowClasses() {
  // The logon dialogs the logon of each kind asks for (KindQualifiedName(kind, "LogonForm")).
  TRttiUtil::RegisterComponent<TMsSqlLogonForm>(QStringLiteral("UMsSqlLogonForm.TMsSqlLogonForm"));
  TRttiUtil::RegisterComponent<TSqliteLogonForm>(QStringLiteral("USqliteLogonForm.TSqliteLogonForm"));
  TRttiUtil::RegisterComponent<TPostgresLogonForm>(QStringLiteral("UPostgresLogonForm.TPostgresLogonForm"));
}
