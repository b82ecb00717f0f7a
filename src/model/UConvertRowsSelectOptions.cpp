/*
 * Stores the rows choice as three keys of one session section, compares it and interprets it. Keys
 * are read with defaults, so a missing section gives an empty type and zero counts.
 */
#include "model/UConvertRowsSelectOptions.h"

#include "platform/UIniFile.h"

namespace {

const QString LoadRowsTypeKey = QStringLiteral("LoadRowsType");
const QString LoadRowsKey = QStringLiteral("LoadRows");
const QString SkipRowsKey = QStringLiteral("SkipRows");

}  // namespace

void TConvertRowsSelectOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  ini.WriteString(section, LoadRowsTypeKey, LoadRowsType);
  ini.WriteInteger(section, LoadRowsKey, LoadRows);
  ini.WriteInteger(section, SkipRowsKey, SkipRows);
}

void TConvertRowsSelectOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  LoadRowsType = ini.ReadString(section, LoadRowsTypeKey);
  LoadRows = ini.ReadInteger(section, LoadRowsKey, 0);
  SkipRows = ini.ReadInteger(section, SkipRowsKey, 0);
}

bool TConvertRowsSelectOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* options = dynamic_cast<const TConvertRowsSelectOptions*>(&other);
  return options && LoadRowsType == options->LoadRowsType && LoadRows == options->LoadRows &&
         SkipRows == options->SkipRows;
}

// Lower-casing makes "Part", "PART" and "part" all select the window; "All" and empty text do not.
bool TConvertRowsSelectOptions::SelectsRowWindow() const { return LoadRowsType.toLower() == u"part"; }

void TConvertRowsSelectOptions::SetFromView(const QString& chosenType, int loadRows, int skipRows) {
  LoadRowsType = chosenType;
  // Only the exact text "All" zeroes LoadRows; "all" or any other text keeps the number as
  // entered. For example, ("Part", 50, 10) stores 50 and 10.
  LoadRows = chosenType == u"All" ? 0 : loadRows;
  SkipRows = skipRows;
}
