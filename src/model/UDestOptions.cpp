/*
 * Builds and queries the positional destination field list. Adding a field appends its name and
 * records its format, NULLIF value and key status by name. The indexed getters map a position back
 * to its name before looking those values up.
 */
#include "model/UDestOptions.h"

#include "typing/UDateFormatMatcher.h"

void TDestOptions::AddDestItem(const TDestItemInfo& item) {
  FieldNames.append(item.FieldName);
  // An empty format or NULLIF value never overwrites one already stored for a repeated name.
  if (!item.Format.isEmpty()) Formats.SetValue(item.FieldName, item.Format);
  if (!item.NullIf.isEmpty()) NullIfs.SetValue(item.FieldName, item.NullIf);
  if (item.IsKey) KeyFields.append(item.FieldName);
}

void TDestOptions::AddDestItemWithDetect(const TDestItemInfo& item) {
  TDestItemInfo checked = item;
  // With no matcher, or with an empty name, the format is always dropped. A field the matcher
  // rejects gets an empty format even when "auto detect" was given.
  const bool dateField = !item.FieldName.isEmpty() && FDateFormatMatcher && FDateFormatMatcher->IsDateField(item.FieldName);
  if (!dateField) checked.Format.clear();
  AddDestItem(checked);
}

// QStringList::value gives empty text for an out-of-range index, matching the explicit bounds
// checks of the getters below.
QString TDestOptions::GetFieldName(int i) const { return FieldNames.value(i); }

QString TDestOptions::GetFormat(int i) const {
  return i >= 0 && i < FieldCount() ? Formats.Value(FieldNames.at(i)) : QString();
}

QString TDestOptions::GetNullIf(int i) const {
  return i >= 0 && i < FieldCount() ? NullIfs.Value(FieldNames.at(i)) : QString();
}

bool TDestOptions::IsKey(int i) const {
  return i >= 0 && i < FieldCount() && KeyFields.contains(FieldNames.at(i), Qt::CaseInsensitive);
}

void TDestOptions::ClearFields() {
  FieldNames.clear();
  Formats.Clear();
  NullIfs.Clear();
  KeyFields.clear();
}

void TDestOptions::PrepareConvert() {
  // SelectWriter runs only when Prepare returns without throwing.
  Prepare();
  SelectWriter();
}
