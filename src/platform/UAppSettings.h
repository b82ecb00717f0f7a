#pragma once
// Program settings read once at start: "config.ini" in the per-user data folder "Quillmarrow"
// and the start option in the registry key "Software\Varnholt\Quillmarrow".
//
// Every config.ini setting is declared once, in ConfigIniSettings below: its section, key,
// default, the values it accepts and what it means. Load reads each one through its declaration,
// the access layer takes its own defaults from it, and a test holds the README's table of
// settings to it, so a default or a range is changed in this one place.
//
// The registry value "NotShowLaunch" (text, empty by default) holds "-1" when the start dialog is
// not to be shown; it is no config.ini setting and is not in the table.

#include <QString>
#include <QStringView>
#include <iterator>

// What a setting accepts. A value it does not accept is read as the default, so a slip in the
// file never stops the program.
enum class TSettingValues {
  AnyText,       // whatever the file holds; missing: the default
  NonEmptyText,  // an empty value is a slip, not a choice (an empty passphrase or driver name)
  IntegerRange,  // a whole number from Minimum to Maximum; text that is no number is not accepted
};

enum class TConfigKey {
  DefaultFieldType,
  ReadBuffer,
  UnloadReadBuffer,
  AnsiCodePage,
  Passphrase,
  MsSqlDriver,
  PostgresDriver,
  SqliteDriver,
  MsSqlDriverOptions,
  PostgresDriverOptions,
  SqliteDriverOptions,
  LoginTimeout,
};

struct TSettingDeclaration {
  TConfigKey Id;          // its place in ConfigIniSettings
  QStringView Section;    // config.ini section
  QStringView Key;        // key in that section
  TSettingValues Values;  // what it accepts
  QStringView Default;    // as it would be written in the file; "" for none
  int Minimum = 0;        // IntegerRange only
  int Maximum = 0;        // IntegerRange only
  QStringView Meaning;    // one line, for readers of this table and of the README

  // The default of an IntegerRange setting as a number; -1 when it is not written in digits.
  constexpr int DefaultNumber() const {
    int number = 0;
    for (qsizetype i = 0; i < Default.size(); ++i) {
      const char16_t digit = Default[i].unicode();
      if (digit < u'0' || digit > u'9') return -1;
      number = number * 10 + (digit - u'0');
    }
    return Default.isEmpty() ? -1 : number;
  }
  // The default as the readers return it: an empty one is a null text, as a missing key reads.
  QString DefaultText() const { return Default.isEmpty() ? QString() : Default.toString(); }
  constexpr bool Accepts(int number) const { return number >= Minimum && number <= Maximum; }
};

// One entry per setting, in the order of TConfigKey (checked below).
inline constexpr TSettingDeclaration ConfigIniSettings[] = {
    {TConfigKey::DefaultFieldType, u"DBImport", u"DefaultFieldType", TSettingValues::AnyText, u"", 0, 0,
     u"column type for text columns of created tables"},
    {TConfigKey::ReadBuffer, u"DBRead", u"ReadBuffer", TSettingValues::IntegerRange, u"50", 1, 65535,
     u"fetch size of database readers"},
    // Read in place of [DBRead] ReadBuffer when that one reads as its default (missing, no number
    // or 50), so the two share default and range.
    {TConfigKey::UnloadReadBuffer, u"Unload", u"ReadBuffer", TSettingValues::IntegerRange, u"50", 1, 65535,
     u"fetch size of database readers when [DBRead] ReadBuffer is missing, no number or 50"},
    {TConfigKey::AnsiCodePage, u"Encoding", u"AnsiCodePage", TSettingValues::AnyText, u"", 0, 0,
     u"legacy code page of files without byte order mark that are not UTF-8; empty: the locale's; an unknown "
     u"name is logged and the locale's used"},
    {TConfigKey::Passphrase, u"Security", u"Passphrase", TSettingValues::NonEmptyText, u"Vh#42", 0, 0,
     u"passphrase of stored passwords; changing it makes passwords stored before unreadable"},
    {TConfigKey::MsSqlDriver, u"ODBC", u"MsSqlDriver", TSettingValues::NonEmptyText, u"FreeTDS", 0, 0,
     u"ODBC driver of SQL Server logons (for example \"ODBC Driver 18 for SQL Server\")"},
    {TConfigKey::PostgresDriver, u"ODBC", u"PostgresDriver", TSettingValues::NonEmptyText, u"PostgreSQL Unicode", 0,
     0, u"ODBC driver of PostgreSQL logons"},
    {TConfigKey::SqliteDriver, u"ODBC", u"SqliteDriver", TSettingValues::NonEmptyText, u"SQLite3", 0, 0,
     u"ODBC driver of SQLite files"},
    {TConfigKey::MsSqlDriverOptions, u"ODBC", u"MsSqlDriverOptions", TSettingValues::AnyText, u"", 0, 0,
     u"further \"key=value;\" attributes of SQL Server connection strings"},
    {TConfigKey::PostgresDriverOptions, u"ODBC", u"PostgresDriverOptions", TSettingValues::AnyText, u"", 0, 0,
     u"further \"key=value;\" attributes of PostgreSQL connection strings"},
    {TConfigKey::SqliteDriverOptions, u"ODBC", u"SqliteDriverOptions", TSettingValues::AnyText, u"", 0, 0,
     u"further \"key=value;\" attributes of SQLite connection strings"},
    // 15 rather than the driver's own default: FreeTDS otherwise waits 60 seconds for a server
    // that is not there.
    {TConfigKey::LoginTimeout, u"ODBC", u"LoginTimeout", TSettingValues::IntegerRange, u"15", 1, 600,
     u"seconds a logon waits for the server"},
};

constexpr const TSettingDeclaration& DeclaredSetting(TConfigKey key) {
  return ConfigIniSettings[static_cast<int>(key)];
}

// Invariants of the table, checked when it compiles.
constexpr bool ConfigIniSettingsInOrder() {
  for (int i = 0; i < static_cast<int>(std::size(ConfigIniSettings)); ++i)
    if (static_cast<int>(ConfigIniSettings[i].Id) != i) return false;
  return true;
}
constexpr bool ConfigIniDefaultsAccepted() {
  for (const TSettingDeclaration& setting : ConfigIniSettings)
    if (setting.Values == TSettingValues::IntegerRange && !setting.Accepts(setting.DefaultNumber())) return false;
  return true;
}
constexpr bool SameIntegerValues(const TSettingDeclaration& one, const TSettingDeclaration& other) {
  return one.DefaultNumber() == other.DefaultNumber() && one.Minimum == other.Minimum && one.Maximum == other.Maximum;
}
static_assert(ConfigIniSettingsInOrder(), "ConfigIniSettings lists its entries in the order of TConfigKey");
static_assert(ConfigIniDefaultsAccepted(), "an integer setting's default lies in its range");
static_assert(SameIntegerValues(DeclaredSetting(TConfigKey::UnloadReadBuffer), DeclaredSetting(TConfigKey::ReadBuffer)),
              "[Unload] ReadBuffer stands in for [DBRead] ReadBuffer");

struct TAppSettings {
  QString DefaultFieldType = DeclaredSetting(TConfigKey::DefaultFieldType).DefaultText();
  int ReadBuffer = DeclaredSetting(TConfigKey::ReadBuffer).DefaultNumber();
  QString AnsiCodePage = DeclaredSetting(TConfigKey::AnsiCodePage).DefaultText();
  bool ShowLaunch = true;
  QString PasswordPassphrase = DeclaredSetting(TConfigKey::Passphrase).DefaultText();
  QString MsSqlDriver = DeclaredSetting(TConfigKey::MsSqlDriver).DefaultText();
  QString PostgresDriver = DeclaredSetting(TConfigKey::PostgresDriver).DefaultText();
  QString SqliteDriver = DeclaredSetting(TConfigKey::SqliteDriver).DefaultText();
  QString MsSqlDriverOptions = DeclaredSetting(TConfigKey::MsSqlDriverOptions).DefaultText();
  QString PostgresDriverOptions = DeclaredSetting(TConfigKey::PostgresDriverOptions).DefaultText();
  QString SqliteDriverOptions = DeclaredSetting(TConfigKey::SqliteDriverOptions).DefaultText();
  int LoginTimeout = DeclaredSetting(TConfigKey::LoginTimeout).DefaultNumber();

  static TAppSettings& Current();
  static QString ProductName() { return QStringLiteral("Quillmarrow"); }
  static QString ProductRegistryKey() { return QStringLiteral("Software\\Varnholt\\Quillmarrow"); }
  // Throws what GetUserDataFolder throws.
  static QString ConfigFileName();

  // Reads config.ini and the registry into Current and hands the code page to the text codec.
  // A missing or unreadable file leaves the defaults; a problem is logged to "Global", never
  // raised, because the program must start anyway.
  static void Load();
  // Throw "Unable to write to ..." when the file or the registry store cannot be written.
  static void SaveDefaultFieldType(const QString& fieldType);
  static void SaveShowLaunch(bool showLaunch);
};
