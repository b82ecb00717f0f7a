/*
 * Loads and saves the program's settings. Most of them live in config.ini in the user data folder
 * and are read through each key's declaration: section, key, default, kind of value and accepted
 * numbers. Whether the launch screen shows is kept in the registry instead. Load resets the one
 * shared instance to defaults before reading, and logs a failure rather than raising it.
 * SaveConfigValues checks every value before writing any, then reloads.
 */
#include "platform/UAppSettings.h"

#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/URegistryStore.h"
#include "platform/UTextCodec.h"
#include "platform/UUserFolders.h"

namespace {

const QString NotShowLaunchValue = QStringLiteral("NotShowLaunch");

// Text settings only. A NonEmptyText setting that is stored blank reads as its default, just as if
// the key were missing.
QString ReadText(const TIniFile& ini, TConfigKey key) {
  const TSettingDeclaration& setting = DeclaredSetting(key);
  Q_ASSERT(setting.Values != TSettingValues::IntegerRange);
  const QString text = ini.ReadString(setting.Section.toString(), setting.Key.toString(), setting.DefaultText());
  return setting.Values == TSettingValues::NonEmptyText && text.isEmpty() ? setting.DefaultText() : text;
}

// The number as the file holds it, before the range is applied; text that is no number gives
// the default.
int ReadUncheckedInteger(const TIniFile& ini, TConfigKey key) {
  const TSettingDeclaration& setting = DeclaredSetting(key);
  Q_ASSERT(setting.Values == TSettingValues::IntegerRange);
  return ini.ReadInteger(setting.Section.toString(), setting.Key.toString(), setting.DefaultNumber());
}

// A number the declaration does not accept falls back to the default; it is not moved to the
// nearest bound.
int Accepted(int value, TConfigKey key) {
  const TSettingDeclaration& setting = DeclaredSetting(key);
  return setting.Accepts(value) ? value : setting.DefaultNumber();
}

// The range applies to the value finally taken, so [DBRead] ReadBuffer=0 gives the default
// without looking at [Unload].
int ReadBufferOf(const TIniFile& ini) {
  // Only a [DBRead] value equal to the default falls back to [Unload]. A number written there that
  // happens to equal the default therefore cannot override [Unload].
  int value = ReadUncheckedInteger(ini, TConfigKey::ReadBuffer);
  if (value == DeclaredSetting(TConfigKey::ReadBuffer).DefaultNumber())
    value = ReadUncheckedInteger(ini, TConfigKey::UnloadReadBuffer);
  return Accepted(value, TConfigKey::ReadBuffer);
}

// A missing value is created empty, and empty means "show".
bool ReadShowLaunch() {
  TRegistryStore registry;
  registry.OpenKey(TAppSettings::ProductRegistryKey(), true);
  if (!registry.ValueExists(NotShowLaunchValue)) registry.WriteString(NotShowLaunchValue, QString());
  bool isNumber = false;
  // Only a whole number other than zero hides the launch screen. "-1", as SaveShowLaunch writes
  // it, hides it; "0", empty or any text that is no number shows it.
  const int notShow = registry.ReadString(NotShowLaunchValue).trimmed().toInt(&isNumber);
  return !(isNumber && notShow != 0);
}

// The setting's value as the file holds it, through its declaration, as text.
QString ReadValue(const TIniFile& ini, TConfigKey key) {
  // Integers come back after the accept check, so a stored number that is not accepted shows as
  // the default.
  if (DeclaredSetting(key).Values == TSettingValues::IntegerRange)
    return QString::number(Accepted(ReadUncheckedInteger(ini, key), key));
  return ReadText(ini, key);
}

void ReadDatabaseSettings(const TIniFile& ini, TAppSettings& settings) {
  settings.PasswordPassphrase = ReadText(ini, TConfigKey::Passphrase);
  settings.MsSqlDriver = ReadText(ini, TConfigKey::MsSqlDriver);
  settings.PostgresDriver = ReadText(ini, TConfigKey::PostgresDriver);
  settings.SqliteDriver = ReadText(ini, TConfigKey::SqliteDriver);
  settings.MsSqlDriverOptions = ReadText(ini, TConfigKey::MsSqlDriverOptions);
  settings.PostgresDriverOptions = ReadText(ini, TConfigKey::PostgresDriverOptions);
  settings.SqliteDriverOptions = ReadText(ini, TConfigKey::SqliteDriverOptions);
  settings.LoginTimeout = Accepted(ReadUncheckedInteger(ini, TConfigKey::LoginTimeout), TConfigKey::LoginTimeout);
}

}  // namespace

TAppSettings& TAppSettings::Current() {
  static TAppSettings settings;
  return settings;
}

QString TAppSettings::ConfigFileName() { return GetUserDataFolder(ProductName()) + QStringLiteral("config.ini"); }

void TAppSettings::Load() {
  TAppSettings& settings = Current();
  // Because of this reset, a setting that the try block does not reach after an exception keeps
  // its default, not the value from an earlier Load.
  settings = TAppSettings();
  try {
    const TIniFile ini(ConfigFileName());
    settings.DefaultFieldType = ReadText(ini, TConfigKey::DefaultFieldType);
    settings.ReadBuffer = ReadBufferOf(ini);
    settings.AnsiCodePage = ReadText(ini, TConfigKey::AnsiCodePage);
    ReadDatabaseSettings(ini, settings);
    // When an earlier read throws, this line is skipped and the codec keeps whatever code page it
    // had before.
    TTextCodec::SetAnsiCodePage(settings.AnsiCodePage);
  } catch (const Exception& error) {
    TLog::GetLogger().Error(QStringLiteral("config.ini: ") + error.Message());
  }
  // The registry is read in its own try, so a broken config.ini still lets ShowLaunch be read, and
  // the other way round.
  try {
    settings.ShowLaunch = ReadShowLaunch();
  } catch (const Exception& error) {
    TLog::GetLogger().Error(error.Message());
  }
}

void TAppSettings::SaveDefaultFieldType(const QString& fieldType) {
  const TSettingDeclaration& setting = DeclaredSetting(TConfigKey::DefaultFieldType);
  TIniFile ini(ConfigFileName());
  ini.WriteString(setting.Section.toString(), setting.Key.toString(), fieldType);
  // Current changes only after the file is updated; if writing throws, the old value stays in
  // memory.
  ini.UpdateFile();
  Current().DefaultFieldType = fieldType;
}

void TAppSettings::SaveShowLaunch(bool showLaunch) {
  TRegistryStore registry;
  registry.OpenKey(ProductRegistryKey(), true);
  // "0" means show and "-1" means hide, which fits ReadShowLaunch's test for a non-zero number.
  registry.WriteString(NotShowLaunchValue, showLaunch ? QStringLiteral("0") : QStringLiteral("-1"));
  Current().ShowLaunch = showLaunch;
}

QStringList TAppSettings::ReadConfigValues() {
  const TIniFile ini(ConfigFileName());
  QStringList values;
  // One text per setting, in the order of ConfigIniSettings, so callers pair the values with the
  // settings by position.
  for (const TSettingDeclaration& setting : ConfigIniSettings) values.append(ReadValue(ini, setting.Id));
  return values;
}

// Answers an empty text when the value is acceptable, otherwise a message that starts with the
// setting's caption.
QString TAppSettings::CheckValue(TConfigKey key, const QString& text) {
  const TSettingDeclaration& setting = DeclaredSetting(key);
  const QString caption = setting.Caption.toString();
  switch (setting.Values) {
    case TSettingValues::AnyText:
      break;
    case TSettingValues::NonEmptyText:
      if (text.trimmed().isEmpty()) return QStringLiteral("%1: a value is expected.").arg(caption);
      break;
    case TSettingValues::IntegerRange: {
      bool isNumber = false;
      const int number = text.trimmed().toInt(&isNumber);
      if (!isNumber || !setting.Accepts(number))
        return QStringLiteral("%1: a whole number from %2 to %3 is expected, not \"%4\".")
            .arg(caption)
            .arg(setting.Minimum)
            .arg(setting.Maximum)
            .arg(text);
      break;
    }
  }
  // This test runs after the kind check and applies to any kind. An empty code page passes; only a
  // non-empty name that the codec does not know is refused.
  if (setting.Choices == TSettingChoices::CodePages && !text.trimmed().isEmpty() &&
      !TTextCodec::IsKnownCodePage(text.trimmed()))
    return QStringLiteral("%1: \"%2\" is no code page this system knows (for example windows-1251 or ISO-8859-2).")
        .arg(caption, text.trimmed());
  return QString();
}

void TAppSettings::SaveConfigValues(const std::vector<std::pair<TConfigKey, QString>>& values) {
  // Every value is checked before the file is opened, so one bad value leaves the file untouched.
  for (const auto& [key, text] : values)
    if (const QString problem = CheckValue(key, text); !problem.isEmpty()) throw Exception(problem);
  TIniFile ini(ConfigFileName());
  for (const auto& [key, text] : values) {
    const TSettingDeclaration& setting = DeclaredSetting(key);
    const QString value =
        setting.Values == TSettingValues::IntegerRange ? QString::number(text.trimmed().toInt()) : text.trimmed();
    ini.WriteString(setting.Section.toString(), setting.Key.toString(), value);
  }
  ini.UpdateFile();
  // Reloading makes Current and the active code page follow what was just written.
  Load();
}
