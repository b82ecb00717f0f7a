#pragma once
// One configured import: its convert type, source set, destination set, item map, row selection
// and misc options (the six models, saved in this order into the session's section), and the
// convert item the conversion engine works on. The session executor calls ItemCount, then for each
// item ConfigOne, NeedConvert and AfterConvertOne.

#include <QString>
#include <memory>
#include <vector>

#include "session/UTaskSession.h"

class TConvertItem;
class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TDataConvertModel;
class TDestSetOptions;
class TItemMapOptions;
class TSourceSetOptions;

class TConvertSession : public TTaskSession {
 public:
  // Makes source set, destination set and item map for the convert type through the factory,
  // which must outlive the session. Throws the factory's errors for an unknown convert type.
  TConvertSession(std::unique_ptr<TConvertTypeOptions> convertTypeOptions, TConvertSessionObjectFactory& factory);
  ~TConvertSession() override;

  // Records the file, keeps a backup, adds it to the recent list, writes every model.
  void SaveToFile(const QString& fileName) override;
  // Records the file, adds it to the recent list, reads and prepares every model; an empty
  // ConvertType is then taken from the file's extension.
  void LoadFromFile(const QString& fileName) override;
  bool IsSameAs(const TTaskSession& other) const override;
  void WriteToFile(const QString& fileName) const override;
  // No file, and no destination location or no item.
  bool IsBlank() const override;
  std::unique_ptr<TTaskSession> CreateEmptyCopy() const override;
  // "From : <source location>" CR LF "To : <destination location>".
  QString GetSummary() const override;

  int ItemCount() const;
  // Sets up item index and hands the convert item its parts. Throws "Log File can not set to
  // Source Data File." when the run's log file is the source file itself.
  void ConfigOne(int index);
  bool NeedConvert() const;
  void AfterConvertOne(int index);
  // The current item's file name without folder, and its destination table name.
  QString CurrentItemDisplayName() const;
  QString CurrentDestName() const;

  TConvertTypeOptions& ConvertTypeOptions() const { return *FConvertTypeOptions; }
  TSourceSetOptions& SourceSet() const { return *FSourceSet; }
  TDestSetOptions& DestSet() const { return *FDestSet; }
  TItemMapOptions& ItemMap() const { return *FItemMap; }
  TConvertRowsSelectOptions& RowsSelect() const { return *FRowsSelect; }
  TConvertMiscOptions& Misc() const { return *FMisc; }
  TConvertItem& ConvertItem() const { return *FConvertItem; }
  const std::vector<TDataConvertModel*>& Models() const { return FModels; }

 private:
  TConvertSessionObjectFactory& FFactory;
  std::unique_ptr<TConvertTypeOptions> FConvertTypeOptions;
  std::unique_ptr<TSourceSetOptions> FSourceSet;
  std::unique_ptr<TDestSetOptions> FDestSet;
  std::unique_ptr<TItemMapOptions> FItemMap;
  std::unique_ptr<TConvertRowsSelectOptions> FRowsSelect;
  std::unique_ptr<TConvertMiscOptions> FMisc;
  std::vector<TDataConvertModel*> FModels;  // the six above, in saving order
  std::unique_ptr<TConvertItem> FConvertItem;
};
