#include "platform/UAppSettings.h"

#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/URegistryStore.h"
#include "platform/UTextCodec.h"
#include "platform/UUserFolders.h"

namespace {

const QString NotShowLaunchValue = QStringLiteral("NotShowLaunch");

int ReadBufferOf(const TIniFile& ini) {
  int value = ini.ReadInteger(QStringLiteral("DBRead"), QStringLiteral("ReadBuffer"), TAppSettings::DefaultReadBuffer);
  if (value == TAppSettings::DefaultReadBuffer)
    value = ini.ReadInteger(QStringLiteral("Unload"), QStringLiteral("ReadBuffer"), TAppSettings::DefaultReadBuffer);
  return value >= 1 && value <= 65535 ? value : TAppSettings::DefaultReadBuffer;
}

// A missing value is created empty, and empty means "show".
bool ReadShowLaunch() {
  TRegistryStore registry;
  registry.OpenKey(TAppSettings::ProductRegistryKey(), true);
  if (!registry.ValueExists(NotShowLaunchValue)) registry.WriteString(NotShowLaunchValue, QString());
  bool isNumber = false;
  const int notShow = registry.ReadString(NotShowLaunchValue).trimmed().toInt(&isNumber);
  return !(isNumber && notShow != 0);
}

// An empty value keeps the default: an empty passphrase or driver name is a slip, not a choice.
void ReadNonEmpty(const TIniFile& ini, const QString& section, const QString& key, QString& value) {
  const QString text = ini.ReadString(section, key);
  if (!text.isEmpty()) value = text;
}

void ReadDatabaseSettings(const TIniFile& ini, TAppSettings& settings) {
  const QString odbc = QStringLiteral("ODBC");
  ReadNonEmpty(ini, QStringLiteral("Security"), QStringLiteral("Passphrase"), settings.PasswordPassphrase);
  ReadNonEmpty(ini, odbc, QStringLiteral("MsSqlDriver"), settings.MsSqlDriver);
  ReadNonEmpty(ini, odbc, QStringLiteral("PostgresDriver"), settings.PostgresDriver);
  ReadNonEmpty(ini, odbc, QStringLiteral("SqliteDriver"), settings.SqliteDriver);
  settings.MsSqlDriverOptions = ini.ReadString(odbc, QStringLiteral("MsSqlDriverOptions"));
  settings.PostgresDriverOptions = ini.ReadString(odbc, QStringLiteral("PostgresDriverOptions"));
  settings.SqliteDriverOptions = ini.ReadString(odbc, QStringLiteral("SqliteDriverOptions"));
  const int timeout = ini.ReadInteger(odbc, QStringLiteral("LoginTimeout"), TAppSettings::DefaultLoginTimeout);
  settings.LoginTimeout = timeout >= 1 && timeout <= 600 ? timeout : TAppSettings::DefaultLoginTimeout;
}

}  // namespace

TAppSettings& TAppSettings::Current() {
  static TAppSettings settings;
  return settings;
}

QString TAppSettings::ConfigFileName() { return GetUserDataFolder(ProductName()) + QStringLiteral("config.ini"); }

void TAppSettings::Load() {
  TAppSettings& settings = Current();
  settings = TAppSettings();
  try {
    const TIniFile ini(ConfigFileName());
    settings.DefaultFieldType = ini.ReadString(QStringLiteral("DBImport"), QStringLiteral("DefaultFieldType"));
    settings.ReadBuffer = ReadBufferOf(ini);
    settings.AnsiCodePage = ini.ReadString(QStringLiteral("Encoding"), QStringLiteral("AnsiCodePage"));
    ReadDatabaseSettings(ini, settings);
    TTextCodec::SetAnsiCodePage(settings.AnsiCodePage);
  } catch (const Exception& error) {
    TLog::GetLogger().Error(QStringLiteral("config.ini: ") + error.Message());
  }
  try {
    settings.ShowLaunch = ReadShowLaunch();
  } catch (const Exception& error) {
    TLog::GetLogger().Error(error.Message());
  }
}

void TAppSettings::SaveDefaultFieldType(const QString& fieldType) {
  TIniFile ini(ConfigFileName());
  ini.WriteString(QStringLiteral("DBImport"), QStringLiteral("DefaultFieldType"), fieldType);
  ini.UpdateFile();
  Current().DefaultFieldType = fieldType;
}

void TAppSettings::SaveShowLaunch(bool showLaunch) {
  TRegistryStore registry;
  registry.OpenKey(ProductRegistryKey(), true);
  registry.WriteString(NotShowLaunchValue, showLaunch ? QStringLiteral("0") : QStringLiteral("-1"));
  Current().ShowLaunch = showLaunch;
}
