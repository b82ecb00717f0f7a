#pragma once
// The logon settings of SQLite: the database file. A relative file name read from an INI file
// is resolved against that file's folder (a session file and its database travel together);
// one from the command line or typed in against the current folder. Command-line keys:
// "sqlite_database", falling back to "database"; "dbtype=SQLite" selects this kind.

#include "connection/ULogonOption.h"

class TSqliteDBLogonOption : public TDBLogonOption {
 public:
  QString Database;  // the file, as written

  // "Please choose Database." when Database is empty.
  bool Validate() override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromParams(const TNameValueList& params) override;
  // ' dbtype="SQLite" sqlite_database="<absolute file name>"': a batch file may run anywhere.
  QString GetParamString() const override;
  // The connection's database becomes the resolved, absolute file name.
  void WriteToConnection(TConnection& connection) const override;
  void ReadFromConnection(const TConnection& connection) override;
  QString GetDBTypeName() const override { return QStringLiteral("SQLite"); }
  // A database file is opened where the program runs: no tunnel can carry it.
  bool CanTunnel() const override { return false; }

  // Database as an absolute file name (see above); empty when Database is.
  QString DatabaseFileName() const;

 protected:
  void ReadRegistryValues(const TRegistryStore& store) override;
  void WriteRegistryValues(TRegistryStore& store) const override;

 private:
  QString FBaseFolder;  // folder relative names are resolved against; empty: the current folder
};
