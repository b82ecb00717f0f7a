#include <gtest/gtest.h>

#include "TestSupport.h"
#include "json/UJsonSourceOptions.h"
#include "model/UConvertMiscOptions.h"
#include "model/UConvertRowsSelectOptions.h"
#include "model/UConvertTypeOptions.h"
#include "platform/UIniFile.h"
#include "platform/URttiUtil.h"

TEST(ConvertTypeOptions, ConvertKindIsTheFirstMarkerInFixedOrderInAnyCase) {
  const QString folder = MakeTestFolder("convert-kind");
  const struct {
    QByteArray Text;
    const char* Kind;
  } cases[] = {
      {"[Unload]\nA=1\n[Load]\nB=2\n", "Load"},  // fixed order, not position
      {"[LOAD]\n", "Load"},
      {"[Export]\n[Import]\n", "Import"},
      {"; see [convert] below\n", "Convert"},  // anywhere in the text
      {"[Loader]\n[TargetDB]\n", ""},
      {"", ""},
      {"\xef\xbb\xbf[Load]\n", "Load"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    WriteBytes(folder + "/k.jif", c.Text);
    EXPECT_EQ(TConvertTypeOptions::ReadConvertKind(folder + "/k.jif"), c.Kind);
  }
  EXPECT_EQ(TConvertTypeOptions::ReadConvertKind(folder + "/missing.jif"), "");
}

TEST(ConvertTypeOptions, LoadsOnlyWithBothTypesAndRoundTrips) {
  const QString folder = MakeTestFolder("convert-load");
  WriteBytes(folder + "/half.jif", "[Load]\nConvertType=JsonToTable\nDestType=Table\n");
  EXPECT_EQ(TConvertTypeOptions::LoadConvertTypeOptions(folder + "/half.jif"), nullptr);
  WriteBytes(folder + "/none.jif", "[Other]\nConvertType=JsonToTable\nSourceType=Json\nDestType=Table\n");
  EXPECT_EQ(TConvertTypeOptions::LoadConvertTypeOptions(folder + "/none.jif"), nullptr);

  auto options = TConvertTypeOptions::CreateConvertTypeOptions("JsonToTable");
  options->SourceStoreType = "Url";
  options->SaveToFile(folder + "/full.jif", "Load");
  EXPECT_EQ(ReadBytes(folder + "/full.jif"),
            "[Load]\nConvertType=JsonToTable\nSourceType=Json\nDestType=Table\nSourceStoreType=Url\n");
  const auto loaded = TConvertTypeOptions::LoadConvertTypeOptions(folder + "/full.jif");
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->IsSameAs(*options));
  loaded->SourceStoreType = "File";
  EXPECT_FALSE(loaded->IsSameAs(*options));  // SourceStoreType alone makes a difference

  TConvertTypeOptions store;
  store.ReadSourceStoreType(folder + "/full.jif");
  EXPECT_EQ(store.SourceStoreType, "Url");
  store.ReadSourceStoreType(folder + "/missing.jif");
  EXPECT_EQ(store.SourceStoreType, "");
}

TEST(ConvertTypeOptions, TypesShapesAndTexts) {
  const auto single = TConvertTypeOptions::CreateConvertTypeOptions("JsonToTable");
  EXPECT_EQ(single->SourceType, "Json");
  EXPECT_EQ(single->DestType, "Table");
  EXPECT_TRUE(single->Is1To1());
  EXPECT_FALSE(single->IsNTo1());

  const auto set = TConvertTypeOptions::CreateConvertTypeOptions("JsonSetToTable");
  EXPECT_EQ(set->SourceType, "JsonSet");
  EXPECT_TRUE(set->IsNTo1());
  EXPECT_FALSE(set->IsNToN());
  EXPECT_TRUE(TConvertTypeOptions::CreateConvertTypeOptions("JsonSetToTableSet")->IsNToN());
  const auto invalid = TConvertTypeOptions::CreateConvertTypeOptions("TableToJsonSet");
  EXPECT_FALSE(invalid->Is1To1() || invalid->IsNTo1() || invalid->IsNToN());
  const auto empty = TConvertTypeOptions::CreateConvertTypeOptions("");
  EXPECT_EQ(empty->SourceType, "");
  EXPECT_EQ(empty->DestType, "");

  EXPECT_EQ(set->ConvertTypeText(), "ConvertType: JsonSetToTable, SourceType: JsonSet, DestType: Table, SourceStoreType: ");

  TConvertTypeOptions partial;
  partial.ConvertType = "JsonSetToTable";
  partial.DestType = "Other";
  partial.SourceStoreType = "File";
  const auto copy = TConvertTypeOptions::CopyConvertTypeOptions(partial);
  EXPECT_EQ(copy->SourceType, "JsonSet");
  EXPECT_EQ(copy->DestType, "Other");
  EXPECT_EQ(copy->SourceStoreType, "File");

  EXPECT_TRUE(TConvertTypeOptions::IsSetType("JsonSet"));
  EXPECT_FALSE(TConvertTypeOptions::IsSetType("Jsonset"));
  EXPECT_EQ(TConvertTypeOptions::SetItemType("JsonSet"), "Json");
  EXPECT_EQ(TConvertTypeOptions::SetItemsWord("TableSet"), "tables");
  EXPECT_EQ(TConvertTypeOptions::SetItemsWord("MongoCollectionSet"), "collections");
  EXPECT_EQ(TConvertTypeOptions::SetItemsWord("JsonSet"), "files");
  EXPECT_EQ(single->GetDescription(), "DataConvertModel class TConvertTypeOptions");
}

TEST(ConvertTypeOptions, OptionClassesCanBeCreatedByName) {
  TRttiUtil::Reset();
  TRttiUtil::RegisterClass<TConvertTypeOptions>("UConvertTypeOptions.TConvertTypeOptions");
  TRttiUtil::RegisterClass<TJsonSourceOptions>("UJsonSourceOptions.TJsonSourceOptions");
  TRttiUtil::RegisterClass<TConvertRowsSelectOptions>("UConvertRowsSelectOptions.TConvertRowsSelectOptions");
  TRttiUtil::RegisterClass<TConvertMiscOptions>("UConvertMiscOptions.TConvertMiscOptions");
  for (const char* name : {"UConvertTypeOptions.TConvertTypeOptions", "UJsonSourceOptions.TJsonSourceOptions",
                           "UConvertRowsSelectOptions.TConvertRowsSelectOptions", "UConvertMiscOptions.TConvertMiscOptions"}) {
    const auto model = TRttiUtil::CreateObjectAs<TDataConvertModel>(name);
    EXPECT_TRUE(model->GetDescription().startsWith("DataConvertModel class T")) << name;
  }
  const auto source = TRttiUtil::CreateObjectAs<TSourceOptions>("UJsonSourceOptions.TJsonSourceOptions");
  EXPECT_EQ(source->SetType, "SetType1To1");
  EXPECT_EQ(TRttiUtil::CreateObjectAs<TConvertMiscOptions>("UConvertMiscOptions.TConvertMiscOptions")->ErrorsToAllow, 50);
  TRttiUtil::Reset();
}
