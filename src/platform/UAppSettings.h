#pragma once
// Program settings read once at start: "config.ini" in the per-user data folder "Quillmarrow"
// and the start option in the registry key "Software\Varnholt\Quillmarrow".
//
// Every config.ini setting is declared once, in ConfigIniSettings below: its section, key,
// default, the values it accepts, what it means and where the "Options" dialog shows it. Load
// reads each one through its declaration, the access layer takes its own defaults from it, the
// "Options" dialog builds its pages from it, and a test holds the README's table of settings to
// it, so a default or a range is changed, and a new setting offered to the user, in this one place.
//
// The registry value "NotShowLaunch" (text, empty by default) holds "-1" when the start dialog is
// not to be shown; it is no config.ini setting and is not in the table.

#include <QString>
#include <QStringView>
#include <QStringList>
#include <iterator>
#include <utility>
#include <vector>

// What a setting accepts. A value it does not accept is read as the default, so a slip in the
// file never stops the program.
enum class TSettingValues {
  AnyText,       // whatever the file holds; missing: the default
  NonEmptyText,  // an empty value is a slip, not a choice (an empty passphrase or driver name)
  IntegerRange,  // a whole number from Minimum to Maximum; text that is no number is not accepted
};

// The pages of the "Options" dialog, in the order it shows them.
enum class TSettingPage { Tables, Connections, Files, Security, Advanced };
inline constexpr QStringView SettingPageCaptions[] = {u"Tables", u"Connections", u"Files", u"Security", u"Advanced"};

// What a text setting names: what a saved value must be, and what the "Options" dialog offers.
enum class TSettingChoices {
  None,
  ColumnTypes,  // a column type of created tables; the SQL Server table creator's type modes are offered
  OdbcDrivers,  // an ODBC driver; the drivers unixODBC knows are offered, and another name is allowed,
                // as the driver may be registered later
  CodePages,    // empty, or a code page name the text codec knows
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
  QStringView Meaning;    // one line, for readers of this table, of the README and of the "Options" dialog
  TSettingPage Page = TSettingPage::Advanced;  // where the "Options" dialog shows it
  QStringView Caption;                         // its label there
  TSettingChoices Choices = TSettingChoices::None;
  // Taken once, when the program starts (a connection gets its driver and time-out when it is
  // made), so a change made in the "Options" dialog waits for the next start.
  bool AppliesAtStart = false;
  // Asked before the "Options" dialog saves a change; empty for none.
  QStringView ChangeQuestion;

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

// One entry per setting, in the order of TConfigKey (checked below). Members an entry leaves out
// take their defaults; GCC before 14 warns about that even for designated initializers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
inline constexpr TSettingDeclaration ConfigIniSettings[] = {
    {.Id = TConfigKey::DefaultFieldType, .Section = u"DBImport", .Key = u"DefaultFieldType",
     .Values = TSettingValues::AnyText, .Default = u"",
     .Meaning = u"column type for text columns of created tables",
     .Page = TSettingPage::Tables, .Caption = u"Default Field Type", .Choices = TSettingChoices::ColumnTypes},
    {.Id = TConfigKey::ReadBuffer, .Section = u"DBRead", .Key = u"ReadBuffer",
     .Values = TSettingValues::IntegerRange, .Default = u"50", .Minimum = 1, .Maximum = 65535,
     .Meaning = u"fetch size of database readers",
     .Page = TSettingPage::Advanced, .Caption = u"Read buffer (rows)"},
    // Read in place of [DBRead] ReadBuffer when that one reads as its default (missing, no number
    // or 50), so the two share default and range.
    {.Id = TConfigKey::UnloadReadBuffer, .Section = u"Unload", .Key = u"ReadBuffer",
     .Values = TSettingValues::IntegerRange, .Default = u"50", .Minimum = 1, .Maximum = 65535,
     .Meaning = u"fetch size of database readers when [DBRead] ReadBuffer is missing, no number or 50",
     .Page = TSettingPage::Advanced, .Caption = u"Unload read buffer (rows)"},
    {.Id = TConfigKey::AnsiCodePage, .Section = u"Encoding", .Key = u"AnsiCodePage",
     .Values = TSettingValues::AnyText, .Default = u"",
     .Meaning = u"legacy code page of files without byte order mark that are not UTF-8; empty: the locale's; an "
                u"unknown name is logged and the locale's used",
     .Page = TSettingPage::Files, .Caption = u"Code page", .Choices = TSettingChoices::CodePages},
    {.Id = TConfigKey::Passphrase, .Section = u"Security", .Key = u"Passphrase",
     .Values = TSettingValues::NonEmptyText, .Default = u"Vh#42",
     .Meaning = u"passphrase of stored passwords; changing it makes passwords stored before unreadable",
     .Page = TSettingPage::Security, .Caption = u"Passphrase",
     .ChangeQuestion = u"Passwords stored under the old passphrase, in session files and in the remembered "
                       u"connections, can no longer be read after the change. Change the passphrase?"},
    {.Id = TConfigKey::MsSqlDriver, .Section = u"ODBC", .Key = u"MsSqlDriver",
     .Values = TSettingValues::NonEmptyText, .Default = u"FreeTDS",
     .Meaning = u"ODBC driver of SQL Server logons (for example \"ODBC Driver 18 for SQL Server\")",
     .Page = TSettingPage::Connections, .Caption = u"SQL Server driver", .Choices = TSettingChoices::OdbcDrivers,
     .AppliesAtStart = true},
    {.Id = TConfigKey::PostgresDriver, .Section = u"ODBC", .Key = u"PostgresDriver",
     .Values = TSettingValues::NonEmptyText, .Default = u"native",
     .Meaning = u"client of PostgreSQL logons: \"native\" (any letter case) for the libpq library the program links, "
                u"any other value names the ODBC driver (for example \"PostgreSQL Unicode\")",
     .Page = TSettingPage::Connections, .Caption = u"PostgreSQL driver", .Choices = TSettingChoices::OdbcDrivers,
     .AppliesAtStart = true},
    {.Id = TConfigKey::SqliteDriver, .Section = u"ODBC", .Key = u"SqliteDriver",
     .Values = TSettingValues::NonEmptyText, .Default = u"native",
     .Meaning = u"client of SQLite files: \"native\" (any letter case) for the SQLite library the program links, "
                u"any other value names the ODBC driver (for example \"SQLite3\")",
     .Page = TSettingPage::Connections, .Caption = u"SQLite driver", .Choices = TSettingChoices::OdbcDrivers,
     .AppliesAtStart = true},
    {.Id = TConfigKey::MsSqlDriverOptions, .Section = u"ODBC", .Key = u"MsSqlDriverOptions",
     .Values = TSettingValues::AnyText, .Default = u"",
     .Meaning = u"further \"key=value;\" attributes of SQL Server connection strings",
     .Page = TSettingPage::Connections, .Caption = u"SQL Server driver options", .AppliesAtStart = true},
    {.Id = TConfigKey::PostgresDriverOptions, .Section = u"ODBC", .Key = u"PostgresDriverOptions",
     .Values = TSettingValues::AnyText, .Default = u"",
     .Meaning = u"further \"key=value;\" attributes of PostgreSQL connection strings",
     .Page = TSettingPage::Connections, .Caption = u"PostgreSQL driver options", .AppliesAtStart = true},
    {.Id = TConfigKey::SqliteDriverOptions, .Section = u"ODBC", .Key = u"SqliteDriverOptions",
     .Values = TSettingValues::AnyText, .Default = u"",
     .Meaning = u"further \"key=value;\" attributes of SQLite connection strings (with an ODBC driver only)",
     .Page = TSettingPage::Connections, .Caption = u"SQLite driver options", .AppliesAtStart = true},
    // 15 rather than the driver's own default: FreeTDS otherwise waits 60 seconds for a server
    // that is not there.
    {.Id = TConfigKey::LoginTimeout, .Section = u"ODBC", .Key = u"LoginTimeout",
     .Values = TSettingValues::IntegerRange, .Default = u"15", .Minimum = 1, .Maximum = 600,
     .Meaning = u"seconds a logon waits for the server",
     .Page = TSettingPage::Connections, .Caption = u"Login time-out (seconds)", .AppliesAtStart = true},
};
#pragma GCC diagnostic pop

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
constexpr bool ConfigIniSettingsCaptioned() {
  for (const TSettingDeclaration& setting : ConfigIniSettings)
    if (setting.Caption.isEmpty()) return false;
  return true;
}
static_assert(ConfigIniSettingsInOrder(), "ConfigIniSettings lists its entries in the order of TConfigKey");
static_assert(ConfigIniSettingsCaptioned(), "every setting has a label in the Options dialog");
static_assert(std::size(SettingPageCaptions) == static_cast<int>(TSettingPage::Advanced) + 1,
              "every page of the Options dialog has a caption");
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

  // For the "Options" dialog: each setting's text as config.ini holds it now (missing, or a value
  // the declaration does not accept: the default), indexed by TConfigKey. Throws what
  // ConfigFileName throws.
  static QStringList ReadConfigValues();
  // Why text is no value of the setting, naming it by its caption ("Login time-out (seconds): a
  // whole number from 1 to 600 is expected, not \"0\"."); empty when it is one.
  static QString CheckValue(TConfigKey key, const QString& text);
  // Checks every value (Exception with CheckValue's message for the first refused, nothing
  // written), writes them all to config.ini in one go and then reads the settings again, so they
  // apply at once. Throws "Unable to write to <file>" with the file and the settings unchanged.
  static void SaveConfigValues(const std::vector<std::pair<TConfigKey, QString>>& values);
  static void SaveShowLaunch(bool showLaunch);
};
