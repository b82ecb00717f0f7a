/*
 * Maps TFieldType members to their declared names and type-map keys, and sorts them into numeric,
 * date-time and large-object groups by fixed member lists.
 */
#include "platform/UFieldTypes.h"

#include <array>

namespace {

// Indexed by ordinal, so the names must follow the enum's order; the array holds exactly
// FieldTypeCount entries.
constexpr std::array<const char*, FieldTypeCount> TypeNames = {
  "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
  "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
  "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
  "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
  "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar", "ftWideMemo",
  "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte", "ftExtended", "ftConnection",
  "ftParams", "ftStream", "ftTimeStampOffset", "ftObject", "ftSingle"};

}  // namespace

QString FieldTypeName(TFieldType type) {
  // An ordinal at or past FieldTypeCount, such as a byte 200 cast to TFieldType, gives an empty
  // text instead of reading past the table.
  return type < FieldTypeCount ? QString::fromLatin1(TypeNames[type]) : QString();
}

QString FieldTypeKey(const QString& typeName) {
  // Lowers first, so "FTString" also gives "string", then removes every "ft", not only the leading
  // one.
  return typeName.toLower().remove(QStringLiteral("ft"));
}

bool IsNumericFieldType(TFieldType type) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftShortint:
      return true;
    default:
      return false;
  }
}

bool IsDateTimeFieldType(TFieldType type) {
  switch (type) {
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftTimeStampOffset:
      return true;
    default:
      return false;
  }
}

bool IsTextLobFieldType(TFieldType type) {
  return type == ftMemo || type == ftFmtMemo || type == ftOraClob || type == ftWideMemo;
}

bool IsBinaryLobFieldType(TFieldType type) {
  // ftVarBytes counts as a binary large object, ftBytes does not.
  return type == ftVarBytes || type == ftBlob || type == ftGraphic || type == ftOraBlob;
}

bool IsLobFieldType(TFieldType type) { return IsTextLobFieldType(type) || IsBinaryLobFieldType(type); }
