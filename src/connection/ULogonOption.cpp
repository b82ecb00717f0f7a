/*
 * Moves logon settings in three directions: to and from the per-user registry list of remembered
 * connections, to and from INI sections, and between an option and a live connection with its SSH
 * tunnel. The base class reads and writes the password fields. TDBLogonOption calls the base
 * first, then adds UseUnicode and UseSSH, and the SSH fields only when UseSSH is on. Every write
 * stores the encipher flag as true and the password enciphered or empty. Reads decipher only when
 * the stored flag says so. Registry entries are addressed through EntryKey, whose escaping
 * GetRecentEntries undoes.
 */
#include "connection/ULogonOption.h"

#include "access/UConnection.h"
#include "connection/UPasswordProtection.h"
#include "connection/USSHConnection.h"
#include "platform/UIniFile.h"
#include "platform/UNameValueList.h"
#include "platform/URegistryStore.h"

namespace {

// A stored password: deciphered when its flag says it was enciphered, as it is otherwise (older
// files kept plain passwords).
QString StoredPassword(const QString& text, bool encrypted) {
  // An empty text stays empty without deciphering. EncryptedOrEmpty writes exactly that for an
  // empty password, so an empty password survives a save and load.
  return encrypted && !text.isEmpty() ? DecryptPassword(text) : text;
}

QString EncryptedOrEmpty(const QString& password) {
  return password.isEmpty() ? QString() : EncryptPassword(password);
}

// "True" or a non-zero integer.
bool UseUnicodeIsOn(const QString& text) {
  // Example: "True" and "-1" give true; "False" fails toInt and "0" is zero, so both give false.
  if (text == QStringLiteral("True")) return true;
  bool isNumber = false;
  const int number = text.toInt(&isNumber);
  return isNumber && number != 0;
}

QString BoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Truth values are kept as the integers 1 or 0; a missing value reads as 0, which is false.
bool ReadRegistryBool(const TRegistryStore& store, const QString& name) { return store.ReadInteger(name, 0) != 0; }

void WriteRegistryBool(TRegistryStore& store, const QString& name, bool value) { store.WriteInteger(name, value ? 1 : 0); }

}  // namespace

// ---- TLogonOption

QString TLogonOption::EntryKey(const QString& entry) const {
  QString name = entry;
  // Example: the entry "host\inst" gives the list key + "\host//inst", a single key one level
  // below the list key.
  name.replace(u'\\', QStringLiteral("//"));
  return GetRegistryKey() + u'\\' + name;
}

void TLogonOption::LoadFromRegistry(const QString& entry) {
  TRegistryStore store;
  // Opening with create set means that loading a name that was never saved still makes its key,
  // and its values read as the store's defaults.
  store.OpenKey(EntryKey(entry), true);
  ReadRegistryValues(store);
}

void TLogonOption::SaveToRegistry(const QString& entry) {
  TRegistryStore store;
  store.OpenKey(EntryKey(entry), true);
  WriteRegistryValues(store);
}

void TLogonOption::ReadRegistryValues(const TRegistryStore& store) {
  SavePassword = ReadRegistryBool(store, QStringLiteral("Save Password"));
  PasswordEncrypted = ReadRegistryBool(store, QStringLiteral("PasswordEncrypted"));
  // The encipher flag must be read before the password, because it decides whether the text is
  // deciphered.
  Password = StoredPassword(store.ReadString(QStringLiteral("Password")), PasswordEncrypted);
}

void TLogonOption::WriteRegistryValues(TRegistryStore& store) const {
  WriteRegistryBool(store, QStringLiteral("Save Password"), SavePassword);
  // The flag is written as true without condition because the password below is written either
  // enciphered or empty.
  WriteRegistryBool(store, QStringLiteral("PasswordEncrypted"), true);
  // With SavePassword off, the stored password is cleared, so a later load gives an empty
  // password.
  store.WriteString(QStringLiteral("Password"), SavePassword ? EncryptedOrEmpty(Password) : QString());
}

void TLogonOption::LoadFromFile(const QString& fileName, const QString& section) {
  const TIniFile ini(fileName);
  LoadFromIni(ini, section);
}

void TLogonOption::SaveToFile(const QString& fileName, const QString& section) const {
  TIniFile ini(fileName);
  SaveToIni(ini, section);
  ini.UpdateFile();
}

void TLogonOption::LoadFromIni(const TIniFile& ini, const QString& section) {
  SavePassword = ini.ReadBool(section, QStringLiteral("SavePassword"), false);
  PasswordEncrypted = ini.ReadBool(section, QStringLiteral("PasswordEncrypted"), false);
  Password = StoredPassword(ini.ReadString(section, QStringLiteral("Password")), PasswordEncrypted);
}

void TLogonOption::SaveToIni(TIniFile& ini, const QString& section) const {
  ini.WriteBool(section, QStringLiteral("SavePassword"), SavePassword);
  ini.WriteBool(section, QStringLiteral("PasswordEncrypted"), true);
  // A session file must log on unattended, so it keeps the password whatever SavePassword says.
  ini.WriteString(section, QStringLiteral("Password"), EncryptedOrEmpty(Password));
}

QStringList TLogonOption::GetRecentEntries() const {
  TRegistryStore store;
  store.OpenKey(GetRegistryKey(), true);
  QStringList entries;
  for (QString name : store.GetKeyNames()) {
    // A subkey named LastTime, in any letter case, is left out of the list.
    if (name.compare(QStringLiteral("LastTime"), Qt::CaseInsensitive) == 0) continue;
    name.replace(QStringLiteral("//"), QStringLiteral("\\"));
    // Both the "//" escaping written by EntryKey and the spelling "_$slash$_" are mapped back to a
    // backslash.
    name.replace(QStringLiteral("_$slash$_"), QStringLiteral("\\"));
    entries.append(name);
  }
  return entries;
}

QString TLogonOption::ReadLastEntry(const QString& role) const {
  TRegistryStore store;
  store.OpenKey(GetRegistryKey(), true);
  // Example: role "Source" reads the value "LastSourceServer" of the list key; an empty role reads
  // "LastServer".
  return store.ReadString(QStringLiteral("Last") + role + QStringLiteral("Server"));
}

void TLogonOption::WriteLastEntry(const QString& entry, const QString& role) const {
  TRegistryStore store;
  store.OpenKey(GetRegistryKey(), true);
  store.WriteString(QStringLiteral("Last") + role + QStringLiteral("Server"), entry);
}

// ---- TDBLogonOption

QString TDBLogonOption::GetRegistryKey() const {
  QString name = GetDBTypeName();
  // Example: "SQL Server" gives a key ending in "SqlServerList", "PostgreSQL" one ending in
  // "PostgresList", and "SQLite" keeps its name, giving "SQLiteList".
  name.replace(QStringLiteral("SQL Server"), QStringLiteral("SqlServer"));
  name.replace(QStringLiteral("PostgreSQL"), QStringLiteral("Postgres"));
  return QStringLiteral("Software\\Varnholt\\") + name + QStringLiteral("List");
}

QString TDBLogonOption::GetDescription() const {
  return QStringLiteral("DBType: %1, UseSSH: %2, UseUnicode: %3")
      .arg(GetDBTypeName(), UseSSH ? QStringLiteral("-1") : QStringLiteral("0"), UseUnicode);
}

void TDBLogonOption::ReadRegistryValues(const TRegistryStore& store) {
  TLogonOption::ReadRegistryValues(store);
  // A missing UseUnicode value gives the text "0"; a present one becomes "True" or "False".
  UseUnicode = store.ValueExists(QStringLiteral("UseUnicode"))
                   ? BoolText(ReadRegistryBool(store, QStringLiteral("UseUnicode")))
                   : QStringLiteral("0");
  UseSSH = ReadRegistryBool(store, QStringLiteral("UseSSH"));
  // With UseSSH off, the SSH fields keep whatever they held before this read.
  if (!UseSSH) return;
  SSHOption.SSHHost = store.ReadString(QStringLiteral("SSHHost"));
  // A missing port reads as 0 here, unlike the INI load, which falls back to 22.
  SSHOption.SSHPort = store.ReadInteger(QStringLiteral("SSHPort"), 0);
  SSHOption.SSHUserName = store.ReadString(QStringLiteral("SSHUserName"));
  SSHOption.SSHSavePassword = ReadRegistryBool(store, QStringLiteral("SSHSavePassword"));
  SSHOption.SSHPasswordEncrypted = ReadRegistryBool(store, QStringLiteral("SSHPasswordEncrypted"));
  SSHOption.SSHPassword = StoredPassword(store.ReadString(QStringLiteral("SSHPassword")), SSHOption.SSHPasswordEncrypted);
}

void TDBLogonOption::WriteRegistryValues(TRegistryStore& store) const {
  TLogonOption::WriteRegistryValues(store);
  // UseUnicode is stored as 1 or 0 after UseUnicodeIsOn parses its text, so "True", "-1" and "1"
  // all store 1.
  WriteRegistryBool(store, QStringLiteral("UseUnicode"), UseUnicodeIsOn(UseUnicode));
  WriteRegistryBool(store, QStringLiteral("UseSSH"), UseSSH);
  // With UseSSH off, no SSH values are written, so any already in the entry are left as they were.
  if (!UseSSH) return;
  store.WriteString(QStringLiteral("SSHHost"), SSHOption.SSHHost);
  store.WriteInteger(QStringLiteral("SSHPort"), SSHOption.SSHPort);
  store.WriteString(QStringLiteral("SSHUserName"), SSHOption.SSHUserName);
  WriteRegistryBool(store, QStringLiteral("SSHSavePassword"), SSHOption.SSHSavePassword);
  WriteRegistryBool(store, QStringLiteral("SSHPasswordEncrypted"), true);
  store.WriteString(QStringLiteral("SSHPassword"),
                    SSHOption.SSHSavePassword ? EncryptedOrEmpty(SSHOption.SSHPassword) : QString());
}

void TDBLogonOption::LoadFromIni(const TIniFile& ini, const QString& section) {
  TLogonOption::LoadFromIni(ini, section);
  // Unlike the registry read, a missing INI value gives "False", never "0".
  UseUnicode = BoolText(ini.ReadBool(section, QStringLiteral("UseUnicode"), false));
  UseSSH = ini.ReadBool(section, QStringLiteral("UseSSH"), false);
  if (!UseSSH) return;
  SSHOption.SSHHost = ini.ReadString(section, QStringLiteral("SSHHost"));
  // The SSH port defaults to 22 when the section has none.
  SSHOption.SSHPort = ini.ReadInteger(section, QStringLiteral("SSHPort"), 22);
  SSHOption.SSHUserName = ini.ReadString(section, QStringLiteral("SSHUserName"));
  SSHOption.SSHSavePassword = ini.ReadBool(section, QStringLiteral("SSHSavePassword"), false);
  SSHOption.SSHPasswordEncrypted = ini.ReadBool(section, QStringLiteral("SSHPasswordEncrypted"), false);
  SSHOption.SSHPassword =
      StoredPassword(ini.ReadString(section, QStringLiteral("SSHPassword")), SSHOption.SSHPasswordEncrypted);
}

void TDBLogonOption::SaveToIni(TIniFile& ini, const QString& section) const {
  TLogonOption::SaveToIni(ini, section);
  ini.WriteBool(section, QStringLiteral("UseUnicode"), UseUnicodeIsOn(UseUnicode));
  ini.WriteBool(section, QStringLiteral("UseSSH"), UseSSH);
  // The kind's display name is written into the section, but LoadFromIni here does not read it
  // back.
  ini.WriteString(section, QStringLiteral("DBType"), GetDBTypeName());
  if (!UseSSH) return;
  ini.WriteString(section, QStringLiteral("SSHHost"), SSHOption.SSHHost);
  ini.WriteInteger(section, QStringLiteral("SSHPort"), SSHOption.SSHPort);
  ini.WriteString(section, QStringLiteral("SSHUserName"), SSHOption.SSHUserName);
  ini.WriteBool(section, QStringLiteral("SSHSavePassword"), SSHOption.SSHSavePassword);
  ini.WriteBool(section, QStringLiteral("SSHPasswordEncrypted"), true);
  // As with the main password, the SSH password is kept whatever SSHSavePassword says.
  ini.WriteString(section, QStringLiteral("SSHPassword"), EncryptedOrEmpty(SSHOption.SSHPassword));
}

void TDBLogonOption::ReadFrom(const TConnection& connection, const TSSHConnection& ssh) {
  // UseSSH follows whether the tunnel channel is open, not the option's earlier value;
  // SSHSavePassword is left untouched.
  UseSSH = ssh.ChannelConnected();
  SSHOption.SSHHost = ssh.HostName;
  SSHOption.SSHPort = ssh.Port;
  SSHOption.SSHUserName = ssh.UserName;
  SSHOption.SSHPassword = ssh.Password;
  ReadFromConnection(connection);
}

void TDBLogonOption::WriteTo(TConnection& connection, TSSHConnection& ssh) const {
  ssh.HostName = SSHOption.SSHHost;
  ssh.Port = SSHOption.SSHPort;
  ssh.UserName = SSHOption.SSHUserName;
  ssh.Password = SSHOption.SSHPassword;
  WriteToConnection(connection);
}

QString TDBLogonOption::GetConnectionDescription(const TConnection& connection) const { return connection.Description(); }

// ---- helpers

QString LogonParamValue(const TNameValueList& params, const QString& key, const QString& fallbackKey) {
  const QString value = params.Value(key).trimmed();
  // Example: with key empty or blank and fallbackKey set to " db1 ", the result is "db1"; when
  // both are empty, the result is empty.
  return value.isEmpty() ? params.Value(fallbackKey).trimmed() : value;
}

QString LogonParamPair(const QString& name, const QString& value) {
  // Example: name "server" and value "db1" give ' server="db1"'.
  return u' ' + name + QStringLiteral("=\"") + value + u'"';
}
