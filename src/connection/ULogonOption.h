#pragma once
// Logon options: everything needed to open a connection to a database, moved between the logon
// dialog, the access layer's connection, the per-user list of remembered connections (registry
// store), INI files (the logon section of a session file) and command-line parameters.
//
// TLogonOption handles the password and the remembered-connection list; TDBLogonOption adds what
// every database kind shares (UseUnicode, the SSH settings); TServerDBLogonOption what the kinds
// with a server share (UServerDBLogonOption.h); each kind's class adds its own fields. The class of a kind is found by name through the class registry ("U" + kind +
// "DBLogonOption.T" + kind + "DBLogonOption") and owned by the logon (TDBLogon).
//
// Stored passwords are enciphered (UPasswordProtection.h); none of the texts made here for logs
// or descriptions holds a password. Loading and saving throw what the INI file, the registry
// store and the password cipher throw.

#include <QString>
#include <QStringList>

#include "platform/UObject.h"

class TConnection;
class TIniFile;
class TSSHConnection;
class TNameValueList;
class TRegistryStore;

class TLogonOption : public TObject {
 public:
  QString Password;                // plain text while in memory
  bool SavePassword = false;       // remember the password in the registry list
  bool PasswordEncrypted = false;  // as read: whether the stored password was enciphered
  QString ErrorMessage;            // set by Validate when it fails

  // The registry key of the remembered-connection list.
  virtual QString GetRegistryKey() const = 0;
  // False with ErrorMessage set when a required field is empty.
  virtual bool Validate() = 0;
  // The remembered connection named entry (see EntryKey); reading an entry that does not exist
  // creates its empty key, as the registry does.
  virtual void LoadFromRegistry(const QString& entry);
  virtual void SaveToRegistry(const QString& entry);
  // The logon section of an INI file; the file forms read or write the file once.
  void LoadFromFile(const QString& fileName, const QString& section);
  void SaveToFile(const QString& fileName, const QString& section) const;
  virtual void LoadFromIni(const TIniFile& ini, const QString& section);
  virtual void SaveToIni(TIniFile& ini, const QString& section) const;
  // The database kind's display name ("SQL Server").
  virtual QString GetDBType() const = 0;
  // Reads the command-line parameters (names without regard to case, values trimmed).
  virtual void LoadFromParams(const TNameValueList& params) = 0;
  // The logon as command-line parameters, each ' name="value"' (the password in plain text: the
  // batch-file dialog shows it masked).
  virtual QString GetParamString() const = 0;
  // The description for the log; empty here.
  virtual QString GetDescription() const { return QString(); }

  // The names of the remembered connections, "\" restored.
  QStringList GetRecentEntries() const;
  // The value "Last" + role + "Server" of the list key: the entry used last in that role.
  QString ReadLastEntry(const QString& role) const;
  void WriteLastEntry(const QString& entry, const QString& role) const;
  // The registry key of an entry: the list key, "\" and the entry with every "\" written "//"
  // (a server name host\instance would otherwise open a nested key).
  QString EntryKey(const QString& entry) const;

 protected:
  // The values of one entry, read or written with the store's current key set to it; each
  // kind extends them (the inherited part first).
  virtual void ReadRegistryValues(const TRegistryStore& store);
  virtual void WriteRegistryValues(TRegistryStore& store) const;
};

// The SSH tunnel settings of a logon.
class TSSHConnectionOption {
 public:
  QString SSHHost;
  int SSHPort = 22;
  QString SSHUserName;
  bool SSHSavePassword = false;
  QString SSHPassword;  // plain text while in memory
  bool SSHPasswordEncrypted = false;
};

class TDBLogonOption : public TLogonOption {
 public:
  // A truth value as text: "True"/"False" after a read that found the value, "0" after a
  // registry read that did not. Stored and shown; never applied to a SQL Server connection.
  QString UseUnicode;
  bool UseSSH = false;
  TSSHConnectionOption SSHOption;

  // "Software\Varnholt\" + the kind's list name + "List"; the list name is GetDBTypeName with
  // "SQL Server" written "SqlServer" and "PostgreSQL" "Postgres".
  QString GetRegistryKey() const override;
  QString GetDBType() const override { return GetDBTypeName(); }
  // "DBType: <kind>, UseSSH: <-1|0>, UseUnicode: <text>".
  QString GetDescription() const override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  void SaveToIni(TIniFile& ini, const QString& section) const override;

  virtual void ReadFromConnection(const TConnection& connection) = 0;
  virtual void WriteToConnection(TConnection& connection) const = 0;
  // "SQL Server", "SQLite", "PostgreSQL".
  virtual QString GetDBTypeName() const = 0;
  // The connection settings back into the option, with the SSH settings from the tunnel; UseSSH
  // becomes whether the tunnel is open.
  virtual void ReadFrom(const TConnection& connection, const TSSHConnection& ssh);
  // The SSH settings onto the tunnel (host, port, user, password), then the option onto the
  // connection (WriteToConnection).
  virtual void WriteTo(TConnection& connection, TSSHConnection& ssh) const;
  // Whether the kind reaches its database through the network, so that an SSH tunnel can carry
  // it; a kind that opens a local file ignores UseSSH.
  virtual bool CanTunnel() const { return true; }
  // Called once when the logon creates its connection, and after every logon attempt.
  virtual void ConnectionCreated(TConnection&) {}
  virtual void AfterLogon(TConnection&) {}
  // "user@server:port:database" from the connection's settings (TConnection::Description).
  virtual QString GetConnectionDescription(const TConnection& connection) const;

 protected:
  void ReadRegistryValues(const TRegistryStore& store) override;
  void WriteRegistryValues(TRegistryStore& store) const override;
};

// The value of key in the command-line parameters, trimmed; when that is empty, the value of
// fallbackKey. Names are found without regard to case.
QString LogonParamValue(const TNameValueList& params, const QString& key, const QString& fallbackKey);
// One ' name="value"' pair of a parameter string; the value as it is, without escaping.
QString LogonParamPair(const QString& name, const QString& value);
