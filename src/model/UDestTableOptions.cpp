#include "model/UDestTableOptions.h"

#include <algorithm>
#include <array>

#include "platform/UIniFile.h"

namespace {

const QString DestTableKey = QStringLiteral("DestTable");
const QString LoadTypeKey = QStringLiteral("LoadType");
const QString UpdateKeyKey = QStringLiteral("UpdateKey");
const QString SaveToSqlFileKey = QStringLiteral("SaveToSqlFile");
const QString SqlToSqlEncodingKey = QStringLiteral("SqlToSqlEncoding");
const QString WriteStrategyKey = QStringLiteral("WriteStrategy");

// The stored number of a load type is its position here.
const std::array<QString, 4>& LoadTypes() {
  static const std::array<QString, 4> types = {TDestTableOptions::Append, TDestTableOptions::Replace,
                                               TDestTableOptions::Update, TDestTableOptions::Upsert};
  return types;
}

}  // namespace

bool TDestTableOptions::UsesUpdateKey() const { return LoadType == Update || LoadType == Upsert; }

void TDestTableOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  ini.WriteString(section, DestTableKey, DestTable);
  // A key this save does not write is removed: a session saved over its older file would read
  // back the older value (an update key left from an earlier "Upsert", a load type replaced by
  // one without a number).
  const QString loadType = EffectiveLoadType();
  const auto& types = LoadTypes();
  const auto number = std::find(types.begin(), types.end(), loadType);
  if (number != types.end())
    ini.WriteInteger(section, LoadTypeKey, static_cast<int>(number - types.begin()));
  else
    ini.DeleteKey(section, LoadTypeKey);
  if (loadType == Update || loadType == Upsert)
    ini.WriteString(section, UpdateKeyKey, UpdateKey);
  else
    ini.DeleteKey(section, UpdateKeyKey);
  ini.WriteString(section, SaveToSqlFileKey, SaveToSqlFile);
  ini.WriteString(section, SqlToSqlEncodingKey, SqlToSqlEncoding);
  // Only a chosen strategy is written, so that a session that chose none reads as before.
  if (WriteStrategy.isEmpty())
    ini.DeleteKey(section, WriteStrategyKey);
  else
    ini.WriteString(section, WriteStrategyKey, WriteStrategy);
}

void TDestTableOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  DestTable = ini.ReadString(section, DestTableKey);
  if (DestTable.isEmpty()) DestTable = ini.ReadString(section, QStringLiteral("Table"));
  const int loadType = ini.ReadInteger(section, LoadTypeKey, 0);
  if (loadType >= 0 && loadType < static_cast<int>(LoadTypes().size())) LoadType = LoadTypes()[loadType];
  UpdateKey = ini.ReadString(section, UpdateKeyKey);
  SaveToSqlFile = ini.ReadString(section, SaveToSqlFileKey);
  SqlToSqlEncoding = ini.ReadString(section, SqlToSqlEncodingKey);
  WriteStrategy = ini.ReadString(section, WriteStrategyKey).trimmed().toLower();
}

bool TDestTableOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* options = dynamic_cast<const TDestTableOptions*>(&other);
  return options && DestTable == options->DestTable && EffectiveLoadType() == options->EffectiveLoadType() &&
         UpdateKey == options->UpdateKey && SaveToSqlFile == options->SaveToSqlFile &&
         SqlToSqlEncoding == options->SqlToSqlEncoding && WriteStrategy == options->WriteStrategy;
}
