#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UAppSettings.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/URegistryStore.h"
#include "platform/UTextCodec.h"

namespace {

class AppSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TAppSettings::Current() = TAppSettings();
    TTextCodec::SetAnsiCodePage(QString());
    TLog::Finalize();
  }
  static void WriteConfig(const QByteArray& text) { WriteBytes(TAppSettings::ConfigFileName(), text); }
};

}  // namespace

TEST_F(AppSettingsTest, WithoutConfigAndRegistryTheDefaultsHoldAndNotShowLaunchIsCreatedEmpty) {
  TAppSettings::Load();
  EXPECT_EQ(TAppSettings::Current().DefaultFieldType, "");
  EXPECT_EQ(TAppSettings::Current().ReadBuffer, 50);
  EXPECT_TRUE(TAppSettings::Current().ShowLaunch);
  TRegistryStore registry;
  ASSERT_TRUE(registry.OpenKey("Software\\Varnholt\\Quillmarrow", false));
  EXPECT_TRUE(registry.ValueExists("NotShowLaunch"));
  EXPECT_EQ(registry.ReadString("NotShowLaunch"), "");
}

TEST_F(AppSettingsTest, ReadBufferFallsBackToUnloadAndStaysWithinRange) {
  const struct {
    QByteArray Config;
    int Expected;
  } cases[] = {
      {"[DBRead]\nReadBuffer=200\n[Unload]\nReadBuffer=300\n", 200},
      {"[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=300\n", 300},
      {"[Unload]\nReadBuffer=300\n", 300},
      {"[DBRead]\nReadBuffer=0\n", 50},
      {"[DBRead]\nReadBuffer=65536\n", 50},
      {"[DBRead]\nReadBuffer=65535\n", 65535},
      {"[DBRead]\nReadBuffer=lots\n", 50},
  };
  for (const auto& c : cases) {
    WriteConfig(c.Config);
    TAppSettings::Load();
    EXPECT_EQ(TAppSettings::Current().ReadBuffer, c.Expected) << c.Config.toStdString();
  }
}

TEST_F(AppSettingsTest, ConfigValuesAndTheStartOptionAreReadAndSaved) {
  WriteConfig("[DBImport]\nDefaultFieldType=nvarchar(max)\n[Encoding]\nAnsiCodePage=windows-1251\n");
  TAppSettings::SaveShowLaunch(false);
  TAppSettings::Load();
  EXPECT_EQ(TAppSettings::Current().DefaultFieldType, "nvarchar(max)");
  EXPECT_FALSE(TAppSettings::Current().ShowLaunch);
  EXPECT_EQ(TTextCodec::AnsiCodePage(), "windows-1251");

  TAppSettings::SaveDefaultFieldType("varchar(255)");
  TAppSettings::SaveShowLaunch(true);
  TAppSettings::Load();
  EXPECT_EQ(TAppSettings::Current().DefaultFieldType, "varchar(255)");
  EXPECT_TRUE(TAppSettings::Current().ShowLaunch);
  EXPECT_EQ(TIniFile(TAppSettings::ConfigFileName()).ReadString("Encoding", "AnsiCodePage"), "windows-1251");
}
