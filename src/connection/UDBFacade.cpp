/*
 * Logon and Logoff both close the factory's connection first, then report whether it is open or
 * closed.
 */
#include "connection/UDBFacade.h"

#include "access/UConnection.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"

bool TDBFacade::Logon() {
  FFactory->GetLogon()->Disconnect();
  return FFactory->GetLogon()->LogonByDialog();
}

bool TDBFacade::Logoff() {
  FFactory->GetLogon()->Disconnect();
  return !IsConnected();
}

bool TDBFacade::IsConnected() const { return FFactory->GetConnection()->IsConnected(); }
