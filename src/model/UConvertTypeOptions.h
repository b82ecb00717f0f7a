#pragma once
// The first model of every session: the kind of conversion ("JsonToTable", "JsonSetToTable"),
// its source and destination kinds and where a 1 To 1 source file comes from. Also the helpers
// that read a session file's convert kind (its section name) and the shape of a session.
//
// Keys, all written on every save, in this order, empty ones included:
//   ConvertType      text  ""  session type name
//   SourceType       text  ""  "Json" or "JsonSet"
//   DestType         text  ""  "Table"
//   SourceStoreType  text  ""  "File" or "Url" for 1 To 1 sessions, empty for N To 1

#include <QString>
#include <memory>

#include "model/UDataConvertModel.h"

class TConvertTypeOptions : public TDataConvertModel {
 public:
  QString ConvertType;
  QString SourceType;
  QString DestType;
  QString SourceStoreType;

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  bool IsSameAs(const TDataConvertModel& other) const override;

  // Sets SourceStoreType from the file's convert-kind section (empty when the file has none).
  void ReadSourceStoreType(const QString& fileName);

  // Neither type is a set type / only the source is / both are.
  bool Is1To1() const;
  bool IsNTo1() const;
  bool IsNToN() const;
  // "ConvertType: <...>, SourceType: <...>, DestType: <...>, SourceStoreType: <...>".
  QString ConvertTypeText() const;

  // The convert kind of a session file: its lower-cased text is searched for "[load]", "[unload]",
  // "[import]", "[export]", "[convert]" in this fixed order (not by position), and the first found
  // gives "Load", "Unload", "Import", "Export" or "Convert"; none (or an unreadable file) gives "".
  static QString ReadConvertKind(const QString& fileName);
  // SourceType := the text before the first "To", DestType := the text after it.
  static std::unique_ptr<TConvertTypeOptions> CreateConvertTypeOptions(const QString& convertType);
  // The options read from the file's convert-kind section; none when the file has no kind or the
  // section lacks SourceType or DestType.
  static std::unique_ptr<TConvertTypeOptions> LoadConvertTypeOptions(const QString& fileName);
  // A copy; an empty SourceType or DestType is filled from ConvertType.
  static std::unique_ptr<TConvertTypeOptions> CopyConvertTypeOptions(const TConvertTypeOptions& options);

  // A name containing "Set" (exact case) is a set type; its item type is the text before the
  // first "Set" ("JsonSet" gives "Json").
  static bool IsSetType(const QString& name);
  static QString SetItemType(const QString& name);
  // "tables" for "TableSet", "collections" for "MongoCollectionSet", "files" for anything else.
  static QString SetItemsWord(const QString& setType);
};
