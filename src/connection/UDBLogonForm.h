#pragma once
// The logon dialog of a database kind, as the logon (TDBLogon) uses it. The window supplies one
// class per kind, registered as "U" + kind + "LogonForm.T" + kind + "LogonForm"; the engine
// never creates it in a command-line run. The dialog works on the logon's connection and option,
// which belong to the logon, and connects through the logon's connect step.

#include <QString>

#include "platform/UObject.h"

class TConnection;
class TDBLogon;

enum TFormUseMode : quint8 { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };

class TDBLogonForm : public TObject {
 public:
  // The logon the dialog serves (borrowed; it owns the dialog): its option, its connect step
  // (ConnectAndRemember) and its database list (FetchDatabaseNames).
  virtual void SetLogon(TDBLogon* logon) = 0;
  // Hands the dialog the connection; the dialog then fills its remembered-connection list.
  virtual void SetConnection(TConnection* connection) = 0;
  virtual void SetFormUseMode(TFormUseMode mode) = 0;
  // Shows the dialog modally until the user closes it.
  virtual void ShowModal() = 0;
};

// The help topic of a provider's logon: "/logon/" + the provider name in lower case with "sql
// server" written "mssql" + "_logon.html" ("/logon/mssql_logon.html").
QString LogonHelpTopic(const QString& providerName);
