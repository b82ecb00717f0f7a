#pragma once
// The table, load type and script file of a destination, part of TTableDestOptions.
//
// Keys, written in this order:
//   DestTable         the table; when empty on reading, the older key "Table" is read instead
//   LoadType          0 "Append", 1 "Replace", 2 "Update", 3 "Upsert"; an empty load type is
//                     written as 1; any other text writes no key (and removes one the file
//                     had). Reading: default 0; a number outside 0..3 leaves the load type as it was
//   UpdateKey         written only for "Update" and "Upsert" (otherwise removed from the file);
//                     read whatever the load type
//   SaveToSqlFile     path of a SQL script written instead of the database; empty: the database
//   SqlToSqlEncoding  encoding name of that script
//   WriteStrategy     how records reach a table: "one_by_one" (a statement per record) or "bulk"
//                     (batches through the server's copy protocol, where the client has one);
//                     empty (the default, and not written): the fastest the connection offers

#include <QString>

#include "model/UDataConvertModel.h"

class TDestTableOptions : public TDataConvertModel {
 public:
  static inline const QString Append = QStringLiteral("Append");
  static inline const QString Replace = QStringLiteral("Replace");
  static inline const QString Update = QStringLiteral("Update");
  static inline const QString Upsert = QStringLiteral("Upsert");
  static inline const QString StructOnly = QStringLiteral("Struct Only");

  explicit TDestTableOptions(QString schema = QString()) : Schema(std::move(schema)) {}

  QString DestTable;
  QString LoadType;  // "Append", "Replace", "Update", "Upsert"
  QString UpdateKey;  // the key field of "Update" and "Upsert"
  QString SaveToSqlFile;
  QString SqlToSqlEncoding;
  QString Schema;  // a copy of the destination schema, kept by TTableDestOptions
  QString WriteStrategy;  // "", "one_by_one" or "bulk"

  // The load type a save writes and a run uses: "Replace" for an empty one.
  QString EffectiveLoadType() const { return LoadType.isEmpty() ? Replace : LoadType; }
  // "Update" or "Upsert" (exact text): the load types that need UpdateKey.
  bool UsesUpdateKey() const;

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  // Same class and the same six texts (letter case counts); an empty load type counts as the
  // "Replace" it is saved as.
  bool IsSameAs(const TDataConvertModel& other) const override;
};
