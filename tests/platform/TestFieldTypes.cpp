/*
 * These tests pin the ordinals of TFieldType and its one-byte size. They also check the names
 * given by FieldTypeName, the keys FieldTypeKey derives from those names, and the exact members
 * each category predicate accepts. Every check runs over all ordinals from 0 to FieldTypeCount -
 * 1.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "platform/UFieldTypes.h"

TEST(FieldTypes, NamesFollowTheOrdinals) {
  // 52 members means ordinals 0 to 51, the range the loops below cast back to TFieldType.
  EXPECT_EQ(FieldTypeCount, 52);
  const struct {
    TFieldType Type;
    int Ordinal;
    const char* Name;
  } cases[] = {{ftUnknown, 0, "ftUnknown"},       {ftString, 1, "ftString"},     {ftMemo, 16, "ftMemo"},
               {ftWideString, 24, "ftWideString"}, {ftLargeint, 25, "ftLargeint"}, {ftTimeStamp, 36, "ftTimeStamp"},
               {ftFMTBcd, 37, "ftFMTBcd"},         {ftWideMemo, 39, "ftWideMemo"}, {ftTimeStampOffset, 49, "ftTimeStampOffset"},
               {ftSingle, 51, "ftSingle"}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.Type), c.Ordinal);
    EXPECT_EQ(FieldTypeName(c.Type), c.Name);
  }
  // The enum must occupy one byte.
  EXPECT_EQ(sizeof(TFieldType), 1u);
}

TEST(FieldTypes, KeysAreLowerCaseNamesWithoutFt) {
  const struct {
    const char* Name;
    const char* Key;
  } cases[] = {{"ftString", "string"},         {"ftLargeint", "largeint"},
               {"ftWideString", "widestring"}, {"ftDateTime", "datetime"},
               {"ftGuid", "guid"},             {"ftUnknown", "unknown"},
               {"ftSmallint", "smallint"},     {"ftWord", "word"},
               {"ftTimeStampOffset", "timestampoffset"}, {"ftFMTBcd", "fmtbcd"},
               {"ftFixedWideChar", "fixedwidechar"}};
  // A key is the name without its "ft" prefix, in lower case: "ftTimeStampOffset" gives
  // "timestampoffset".
  for (const auto& c : cases) EXPECT_EQ(FieldTypeKey(c.Name), c.Key);
  // Every member has a key that keeps the rest of its name.
  for (int i = 0; i < FieldTypeCount; ++i) {
    const QString name = FieldTypeName(static_cast<TFieldType>(i));
    EXPECT_EQ(FieldTypeKey(name), name.mid(2).toLower());
  }
}

// Every ordinal is tested against each predicate, so a member a predicate accepts but the set here
// leaves out fails too.
TEST(FieldTypes, CategoriesHoldExactlyTheirMembers) {
  const std::set<TFieldType> numeric{ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc, ftLargeint, ftShortint};
  const std::set<TFieldType> dateTime{ftDate, ftTime, ftDateTime, ftTimeStamp, ftTimeStampOffset};
  const std::set<TFieldType> textLob{ftMemo, ftFmtMemo, ftOraClob, ftWideMemo};
  const std::set<TFieldType> binaryLob{ftVarBytes, ftBlob, ftGraphic, ftOraBlob};
  for (int i = 0; i < FieldTypeCount; ++i) {
    const auto type = static_cast<TFieldType>(i);
    SCOPED_TRACE(FieldTypeName(type).toStdString());
    EXPECT_EQ(IsNumericFieldType(type), numeric.count(type) == 1);
    EXPECT_EQ(IsDateTimeFieldType(type), dateTime.count(type) == 1);
    EXPECT_EQ(IsTextLobFieldType(type), textLob.count(type) == 1);
    EXPECT_EQ(IsBinaryLobFieldType(type), binaryLob.count(type) == 1);
    // The text and binary LOB sets share no member, so the sum is 0 or 1, and IsLobFieldType must
    // hold exactly for their union.
    EXPECT_EQ(IsLobFieldType(type), textLob.count(type) + binaryLob.count(type) == 1);
  }
}
