/*
 * Loads and saves the program settings: Load resets Current to defaults, then reads config.ini and
 * the registry in two separately guarded steps so a failure in one still lets the other run. The
 * Save methods write the store first and change Current only when the write did not throw.
 */
#include "app/UAppSettings.h"

#include "app/ULogger.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/URegistryStore.h"
#include "platform/UTextCodec.h"
#include "platform/UUserFolders.h"

namespace {

const QString NotShowLaunchValue = QStringLiteral("NotShowLaunch");

int ReadBufferOf(const TIniFile& ini) {
  int value = ini.ReadInteger(QStringLiteral("DBRead"), QStringLiteral("ReadBuffer"), TAppSettings::DefaultReadBuffer);
  // [Unload] is consulted only when [DBRead] gives 50, whether missing or written as 50.
  if (value == TAppSettings::DefaultReadBuffer)
    value = ini.ReadInteger(QStringLiteral("Unload"), QStringLiteral("ReadBuffer"), TAppSettings::DefaultReadBuffer);
  // Out of range falls back: 0 or 70000 both give 50.
  return value >= 1 && value <= 65535 ? value : TAppSettings::DefaultReadBuffer;
}

// A missing value is created empty, and empty means "show".
bool ReadShowLaunch() {
  TRegistryStore registry;
  registry.OpenKey(TAppSettings::ProductRegistryKey(), true);
  if (!registry.ValueExists(NotShowLaunchValue)) registry.WriteString(NotShowLaunchValue, QString());
  bool isNumber = false;
  // "" or "abc" fail to parse and show the dialog; "0" shows it; "-1" is a non-zero number and
  // hides it.
  const int notShow = registry.ReadString(NotShowLaunchValue).trimmed().toInt(&isNumber);
  return !(isNumber && notShow != 0);
}

}  // namespace

TAppSettings& TAppSettings::Current() {
  static TAppSettings settings;
  return settings;
}

QString TAppSettings::ConfigFileName() { return GetUserDataFolder(ProductName()) + QStringLiteral("config.ini"); }

void TAppSettings::Load() {
  TAppSettings& settings = Current();
  // Reset first so values from a section that is now missing do not survive a second Load.
  settings = TAppSettings();
  try {
    const TIniFile ini(ConfigFileName());
    settings.DefaultFieldType = ini.ReadString(QStringLiteral("DBImport"), QStringLiteral("DefaultFieldType"));
    settings.ReadBuffer = ReadBufferOf(ini);
    settings.AnsiCodePage = ini.ReadString(QStringLiteral("Encoding"), QStringLiteral("AnsiCodePage"));
    // Handed over even when empty.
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
  // Reached only after UpdateFile returns, so a failed write leaves Current unchanged.
  Current().DefaultFieldType = fieldType;
}

void TAppSettings::SaveShowLaunch(bool showLaunch) {
  TRegistryStore registry;
  registry.OpenKey(ProductRegistryKey(), true);
  registry.WriteString(NotShowLaunchValue, showLaunch ? QStringLiteral("0") : QStringLiteral("-1"));
  Current().ShowLaunch = showLaunch;
}
