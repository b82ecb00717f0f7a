/*
 * Keeps one lazily filled TRegionalSettings for the process. Current builds it from the system
 * locale on its first call, SetCurrent replaces it, and ResetCurrent empties it so that the next
 * Current reads the locale again.
 */
#include "platform/URegionalSettings.h"

#include <optional>

namespace {

std::optional<TRegionalSettings>& CurrentSettings() {
  static std::optional<TRegionalSettings> settings;
  return settings;
}

}  // namespace

TRegionalSettings TRegionalSettings::FromLocale(const QLocale& locale) {
  TRegionalSettings settings;
  settings.DecimalSeparator = locale.decimalPoint();
  settings.ThousandSeparator = locale.groupSeparator();
  // monthName counts months from 1, hence 1 to 12.
  for (int month = 1; month <= 12; ++month)
    settings.ShortMonthNames.append(locale.monthName(month, QLocale::ShortFormat));
  settings.TimeAMString = locale.amText();
  settings.TimePMString = locale.pmText();
  settings.LanguageName = QLocale::languageToString(locale.language());
  // AnyTerritory means the locale names no territory, so only the language is shown.
  if (locale.territory() != QLocale::AnyTerritory)
    settings.LanguageName += QStringLiteral(" (%1)").arg(QLocale::territoryToString(locale.territory()));
  return settings;
}

const TRegionalSettings& TRegionalSettings::Current() {
  auto& settings = CurrentSettings();
  if (!settings) settings = FromLocale(QLocale::system());
  return *settings;
}

void TRegionalSettings::SetCurrent(const TRegionalSettings& settings) { CurrentSettings() = settings; }

void TRegionalSettings::ResetCurrent() { CurrentSettings().reset(); }
