/*
 * Implements the two source sets. The one-item set hands saving, loading and comparing straight to
 * its source options. The N-item set puts a choice of files in front of one shared source options
 * object. Loading an N-item set reads and prepares the choice before the source options, so its
 * first file with content is known and can become their item for the sample read. A run then calls
 * SelectItem for each index, which points the shared options at that file and prepares them again.
 * AfterRun hands the succeeded items to the choice.
 */
#include "model/USourceSetOptions.h"

#include "model/UFolderChoiceOptions.h"
#include "model/USourceOptions.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"

TSourceSetOptions::TSourceSetOptions(QString itemType, std::unique_ptr<TSourceOptions> sourceOptions)
    : FItemType(std::move(itemType)), FSourceOptions(std::move(sourceOptions)) {}

TSourceSetOptions::~TSourceSetOptions() = default;

void T1ItemSourceSetOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  SourceOptions().SaveToIni(ini, section);
}

void T1ItemSourceSetOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  SourceOptions().LoadFromIni(ini, section);
  // Unlike the N-item set, a failure to read the single source here is raised to the caller, not
  // logged.
  SourceOptions().Prepare();
}

bool T1ItemSourceSetOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* set = dynamic_cast<const T1ItemSourceSetOptions*>(&other);
  return set && SourceOptions().IsSameAs(set->SourceOptions());
}

QString T1ItemSourceSetOptions::GetLocationText() const { return SourceOptions().GetLocation(); }

TNItemSourceSetOptions::TNItemSourceSetOptions(QString itemType, QString setType, std::unique_ptr<TSourceOptions> sourceOptions,
                                               std::unique_ptr<TSourceSetChoiceOptions> choice)
    : TSourceSetOptions(std::move(itemType), std::move(sourceOptions)), FSetType(std::move(setType)), FChoice(std::move(choice)) {
  // The set type is stamped once, at construction, on the shared source options, so every item
  // selected later carries it.
  SourceOptions().SetType = FSetType;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  FChoice->SaveToIni(ini, section);
  SourceOptions().SaveToIni(ini, section);
}

void TNItemSourceSetOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  FChoice->LoadFromIni(ini, section);
  FChoice->Prepare();
  // In an N To N set the column keys are read only when the section holds MapColumns; without it
  // the source options' selection is not loaded at all.
  if (FSetType != TSourceOptions::SetTypeNToN || ini.ValueExists(section, QStringLiteral("MapColumns")))
    SourceOptions().LoadFromIni(ini, section);
  // Must come after FChoice->Prepare, which fills the list the sample file is taken from.
  SourceOptions().SetSourceItem(FChoice->GetSampleFile());
  // A sample file that cannot be read must not keep the other files of the folder from running:
  // each item reads its own file again when it is selected, and reports its own failure then.
  try {
    SourceOptions().Prepare();
  } catch (const Exception& error) {
    // Only Exception is caught here; any other throw still leaves LoadFromIni.
    TLog::GetLogger().Debug(QStringLiteral("Sample file %1: ").arg(FChoice->GetSampleFile()) + error.Message());
  }
}

bool TNItemSourceSetOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* set = dynamic_cast<const TNItemSourceSetOptions*>(&other);
  return set && FChoice->IsSameAs(set->Choice()) && SourceOptions().IsSameAs(set->SourceOptions());
}

void TNItemSourceSetOptions::Prepare() { FChoice->Prepare(); }

QString TNItemSourceSetOptions::GetDescription() const {
  return TDataConvertModel::GetDescription() + QStringLiteral("\r\nFolder: ") + FChoice->GetDataFolder();
}

// Whether anything is moved is the choice's decision; the base choice answers an empty list.
QStringList TNItemSourceSetOptions::AfterRun(const QStringList& succeededItems) { return FChoice->MoveFiles(succeededItems); }

void TNItemSourceSetOptions::SelectItem(int index) {
  FChoice->ConfigSourceOptions(SourceOptions(), index);
  // N To N without mapped columns drops the selection, so each file is read with all its own
  // columns. N To 1 keeps the selection, so every file feeds the same destination fields.
  if (FSetType == TSourceOptions::SetTypeNToN && !SourceOptions().MapColumns) SourceOptions().ClearSelection();
  SourceOptions().Prepare();
}

int TNItemSourceSetOptions::ItemCount() const { return FChoice->FileCount(); }

QString TNItemSourceSetOptions::GetLocationText() const { return FChoice->GetDataFolder(); }
