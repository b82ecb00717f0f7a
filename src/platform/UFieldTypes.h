#pragma once
// Field data types: the one vocabulary for column types shared by type inference, the catalogue,
// the statement builder, the write strategies and the type maps. Members and order are fixed;
// the ordinals are those the access layer reports.

#include <QString>

enum TFieldType : quint8 {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
  ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
  ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference,
  ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd,
  ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended,
  ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle
};

inline constexpr int FieldTypeCount = ftSingle + 1;

// The member's name exactly as declared ("ftLargeint"): the form of field-type lists and summaries.
QString FieldTypeName(TFieldType type);

// The type-map key of a type name: lower case with every "ft" removed ("ftWideString" gives
// "widestring"). It takes the name, not the member, because type maps receive field-type lists.
QString FieldTypeKey(const QString& typeName);

bool IsNumericFieldType(TFieldType type);
bool IsDateTimeFieldType(TFieldType type);
bool IsTextLobFieldType(TFieldType type);
bool IsBinaryLobFieldType(TFieldType type);
bool IsLobFieldType(TFieldType type);
