/*
 * Builds the help page path of a provider's logon dialog from the provider name.
 */
#include "connection/UDBLogonForm.h"

QString LogonHelpTopic(const QString& providerName) {
  QString name = providerName.toLower();
  name.replace(QStringLiteral("sql server"), QStringLiteral("mssql"));
  return QStringLiteral("/logon/") + name + QStringLiteral("_logon.html");
}
