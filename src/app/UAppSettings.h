#pragma once
// Program settings read once at start: "config.ini" in the per-user data folder "Quillmarrow"
// and the start option in the registry key "Software\Varnholt\Quillmarrow".
//
//   config.ini [DBImport] DefaultFieldType  text  ""  column type for text columns of created tables
//   config.ini [DBRead]   ReadBuffer        int   50  fetch size of database readers (1..65535); when
//                                                     it reads 50, [Unload] ReadBuffer is used instead
//   config.ini [Encoding] AnsiCodePage      text  ""  legacy code page of files without byte order
//                                                     mark that are not UTF-8; empty: the locale's
//   registry  NotShowLaunch                 text  ""  "-1": do not show the start dialog

#include <QString>

struct TAppSettings {
  static constexpr int DefaultReadBuffer = 50;

  QString DefaultFieldType;
  int ReadBuffer = DefaultReadBuffer;
  QString AnsiCodePage;
  bool ShowLaunch = true;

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
