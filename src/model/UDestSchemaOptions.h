#pragma once
// The schema of a destination table, part of TTableDestOptions.
//
// Key:
//   DestSchema  the schema; when empty on reading, the older key "Schema" is read instead

#include <QString>

#include "model/UDataConvertModel.h"

class TDestSchemaOptions : public TDataConvertModel {
 public:
  // defaultSchema: the destination dictionary's default ("dbo" for SQL Server).
  explicit TDestSchemaOptions(QString defaultSchema = QString()) : DestSchema(std::move(defaultSchema)) {}

  QString DestSchema;

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  // Same class and the same DestSchema (letter case counts).
  bool IsSameAs(const TDataConvertModel& other) const override;
};
