/*
 * Tests the per-user folder helpers and regional settings. The folder helpers return the
 * application's folder under the XDG data or documents folder with a trailing slash, create it,
 * and throw when it cannot be made. Regional settings are built from a locale and can replace the
 * process-wide current settings until they are reset.
 */
#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UException.h"
#include "platform/URegionalSettings.h"
#include "platform/UUserFolders.h"

TEST(UserFolders, AreCreatedUnderTheXdgFoldersWithATrailingSeparator) {
  const QString data = GetUserDataFolder("Quillmarrow");
  EXPECT_EQ(data, TestHome() + "/data/Quillmarrow/");
  EXPECT_TRUE(QDir(data).exists());
  const QString documents = GetUserDocumentsFolder("Quillmarrow");
  EXPECT_EQ(documents, TestHome() + "/Documents/Quillmarrow/");
  EXPECT_TRUE(QDir(documents).exists());
}

TEST(UserFolders, AFolderThatCannotBeMadeRaisesCannotCreate) {
  // A plain file where the data folder should go makes creating the folder under it fail.
  WriteBytes(TestHome() + "/data-is-a-file", "x");
  qputenv("XDG_DATA_HOME", QFile::encodeName(TestHome() + "/data-is-a-file"));
  try {
    GetUserDataFolder("Quillmarrow");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Cannot create \"" + TestHome() + "/data-is-a-file/Quillmarrow/\"");
  }
  // Points XDG_DATA_HOME back at the test home's data folder, which the first test expects.
  qputenv("XDG_DATA_HOME", QFile::encodeName(TestHome() + "/data"));
}

TEST(RegionalSettings, ComeFromALocaleAndCanBeReplacedForTheProcess) {
  const TRegionalSettings german = TRegionalSettings::FromLocale(QLocale("de_DE"));
  EXPECT_EQ(german.DecimalSeparator, ",");
  EXPECT_EQ(german.ShortMonthNames.size(), 12);
  // The list is zero-based, so index 2 is the third month.
  EXPECT_EQ(german.ShortMonthNames.at(2), QString::fromUtf8("März"));
  EXPECT_EQ(german.LanguageName, "German (Germany)");
  const TRegionalSettings us = TRegionalSettings::FromLocale(QLocale("en_US"));
  EXPECT_EQ(us.DecimalSeparator, ".");
  EXPECT_EQ(us.TimeAMString, "AM");
  EXPECT_EQ(us.TimePMString, "PM");

  TRegionalSettings::SetCurrent(german);
  EXPECT_EQ(TRegionalSettings::Current().DecimalSeparator, ",");
  TRegionalSettings::ResetCurrent();
  // After ResetCurrent, the settings follow the system locale again.
  EXPECT_EQ(TRegionalSettings::Current().DecimalSeparator, QLocale::system().decimalPoint());
}
