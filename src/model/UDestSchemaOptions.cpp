/*
 * Persists the destination schema under DestSchema, falling back on reading to the older Schema
 * key.
 */
#include "model/UDestSchemaOptions.h"

#include "platform/UIniFile.h"

void TDestSchemaOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  ini.WriteString(section, QStringLiteral("DestSchema"), DestSchema);
}

void TDestSchemaOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  DestSchema = ini.ReadString(section, QStringLiteral("DestSchema"));
  // An empty DestSchema, whether stored or missing, falls back to Schema. If that is empty too,
  // the constructor's default is not restored.
  if (DestSchema.isEmpty()) DestSchema = ini.ReadString(section, QStringLiteral("Schema"));
}

bool TDestSchemaOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* options = dynamic_cast<const TDestSchemaOptions*>(&other);
  return options && DestSchema == options->DestSchema;
}
