#pragma once
// The logon settings a database server asks for: server, port, user, password, database. They
// are kept under "Server", "Port", "Username", "Database" in the remembered-connection list and
// in session files (the password as TLogonOption keeps it), and read from the command line as
// prefix + "username", "password", "server", "port", "database", each falling back to the short
// form ("username", ...) when it gives empty text. A kind gives its default port and its prefix
// and adds its own settings through the hooks below.

#include "connection/ULogonOption.h"

class TServerDBLogonOption : public TDBLogonOption {
 public:
  QString Username;
  QString Server;
  QString Port;  // decimal text; the kind's default port until set
  QString Database;

  // Checks Server, then Database: "Please choose Server.", "Please choose Database.".
  bool Validate() override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromParams(const TNameValueList& params) override;
  // ' dbtype="<kind>" ' + ServerParamString.
  QString GetParamString() const override;
  // Server, port (the default port when Port is no integer), database, user and password.
  void WriteToConnection(TConnection& connection) const override;
  // The same back, a port of 0 read as the default port.
  void ReadFromConnection(const TConnection& connection) override;

 protected:
  TServerDBLogonOption(int defaultPort, QString paramPrefix);

  // ' <prefix>username="..." <prefix>password="..." <prefix>server="..." <prefix>port="..."
  // <prefix>database="..."'.
  QString ServerParamString() const;
  // The kind's own settings, kept between "Port" and "Username"; none here.
  virtual void ReadKindValues(const TRegistryStore&) {}
  virtual void WriteKindValues(TRegistryStore&) const {}
  virtual void LoadKindValues(const TIniFile&, const QString&) {}
  virtual void SaveKindValues(TIniFile&, const QString&) const {}
  // Whether the remembered-connection list keeps user and password; when not, both are stored
  // empty and "Save Password" false.
  virtual bool StoresCredentials() const { return true; }

  void ReadRegistryValues(const TRegistryStore& store) override;
  void WriteRegistryValues(TRegistryStore& store) const override;

  const int FDefaultPort;
  const QString FParamPrefix;  // "mssql_", "postgres_"
};
