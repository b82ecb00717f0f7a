#pragma once
// The user's regional settings that value conversion depends on. One process-wide object, filled
// from the system locale at first use; tests and the "Options" of a run may replace it, so nothing
// else reads QLocale::system() for these values.

#include <QLocale>
#include <QString>
#include <QStringList>

struct TRegionalSettings {
  QString DecimalSeparator;    // "." or "," (or whatever the locale says)
  QString ThousandSeparator;
  QStringList ShortMonthNames; // twelve, January first
  QString TimeAMString;        // what the locale's time format shows for 11:00
  QString TimePMString;        // ... and for 13:00
  QString LanguageName;        // "English (United States)"

  static TRegionalSettings FromLocale(const QLocale& locale);

  static const TRegionalSettings& Current();
  static void SetCurrent(const TRegionalSettings& settings);
  // Back to the system locale.
  static void ResetCurrent();
};
