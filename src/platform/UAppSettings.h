#pragma once
// Program settings read once at start: "config.ini" in the per-user data folder "Quillmarrow"
// and the start option in the registry key "Software\Varnholt\Quillmarrow".
//
//   config.ini [DBImport] DefaultFieldType  text  ""  column type for text columns of created tables
//   config.ini [DBRead]   ReadBuffer        int   50  fetch size of database readers (1..65535); when
//                                                     it reads 50, [Unload] ReadBuffer is used instead
//   config.ini [Encoding] AnsiCodePage      text  ""  legacy code page of files without byte order
//                                                     mark that are not UTF-8; empty: the locale's
//   config.ini [Security] Passphrase        text  "Vh#42"  passphrase of stored passwords; changing
//                                                     it makes passwords stored before unreadable
//   config.ini [ODBC] MsSqlDriver           text  "FreeTDS"  ODBC driver of SQL Server logons (for
//                                                     example "ODBC Driver 18 for SQL Server")
//   config.ini [ODBC] PostgresDriver        text  "PostgreSQL Unicode"  ODBC driver of PostgreSQL
//   config.ini [ODBC] SqliteDriver          text  "SQLite3"  ODBC driver of SQLite files
//   config.ini [ODBC] MsSqlDriverOptions,   text  ""  further "key=value;" attributes of the
//              PostgresDriverOptions,                 connection strings of that kind
//              SqliteDriverOptions
//   config.ini [ODBC] LoginTimeout          int   15  seconds a logon waits for the server (1..600)
//   registry  NotShowLaunch                 text  ""  "-1": do not show the start dialog

#include <QString>

struct TAppSettings {
  static constexpr int DefaultReadBuffer = 50;
  static constexpr int DefaultLoginTimeout = 15;
  static QString DefaultPasswordPassphrase() { return QStringLiteral("Vh#42"); }

  QString DefaultFieldType;
  int ReadBuffer = DefaultReadBuffer;
  QString AnsiCodePage;
  bool ShowLaunch = true;
  QString PasswordPassphrase = DefaultPasswordPassphrase();
  QString MsSqlDriver = QStringLiteral("FreeTDS");
  QString PostgresDriver = QStringLiteral("PostgreSQL Unicode");
  QString SqliteDriver = QStringLiteral("SQLite3");
  QString MsSqlDriverOptions;
  QString PostgresDriverOptions;
  QString SqliteDriverOptions;
  int LoginTimeout = DefaultLoginTimeout;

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
