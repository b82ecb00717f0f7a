#pragma once
// The main window's Logon and Logoff commands on one database object factory (borrowed).

class TDBObjectFactory;

class TDBFacade {
 public:
  explicit TDBFacade(TDBObjectFactory* factory) : FFactory(factory) {}

  // Closes the connection and shows the logon dialog; true when the connection is open after it.
  // Throws what TDBLogon::LogonByDialog throws.
  bool Logon();
  // Closes the connection; true when it is closed.
  bool Logoff();
  bool IsConnected() const;

 private:
  TDBObjectFactory* FFactory;  // not owned
};
