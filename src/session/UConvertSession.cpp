/*
 * Holds the six option models of one conversion and drives it item by item. The factory builds the
 * source, destination and item-map models from the convert-type options, and FModels lists all six
 * in a fixed order that saving, loading and IsSameAs walk. ConfigOne readies FConvertItem for one
 * item, NeedConvert asks the item and AfterConvertOne the item map, and the summary and display
 * names read the current source and destination options.
 */
#include "session/UConvertSession.h"

#include "engine/UConvertItem.h"
#include "mapping/UItemMapOptions.h"
#include "model/UConvertMiscOptions.h"
#include "model/UConvertRowsSelectOptions.h"
#include "model/UConvertTypeOptions.h"
#include "model/UDestOptions.h"
#include "model/UDestSetOptions.h"
#include "model/UFileSourceOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/USessionFileTypes.h"

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> convertTypeOptions, TConvertSessionObjectFactory& factory)
    : FFactory(factory), FConvertTypeOptions(std::move(convertTypeOptions)) {
  FSourceSet = factory.NewSourceSetOptions(*FConvertTypeOptions);
  FDestSet = factory.NewDestSetOptions(*FConvertTypeOptions);
  FItemMap = factory.NewItemMapOptions(*FConvertTypeOptions);
  FRowsSelect = std::make_unique<TConvertRowsSelectOptions>();
  FMisc = std::make_unique<TConvertMiscOptions>();
  FItemMap->SetSourceSet(FSourceSet.get());
  FItemMap->SetDestSet(FDestSet.get());
  // This order is the order in which models are written, read and compared; IsSameAs pairs them by
  // position.
  FModels = {FConvertTypeOptions.get(), FSourceSet.get(), FDestSet.get(), FItemMap.get(), FRowsSelect.get(), FMisc.get()};
  FConvertItem = std::make_unique<TConvertItem>();
}

TConvertSession::~TConvertSession() {
  // The convert item, which ConfigOne hands raw pointers into the options, is released first.
  FConvertItem.reset();
  FModels.clear();
}

void TConvertSession::SaveToFile(const QString& fileName) {
  TTaskSession::SaveToFile(fileName);
  WriteToFile(fileName);
}

void TConvertSession::WriteToFile(const QString& fileName) const {
  std::vector<const TDataConvertModel*> models(FModels.begin(), FModels.end());
  SaveModelsToFile(models, fileName, SessionSection());
}

void TConvertSession::LoadFromFile(const QString& fileName) {
  // The copy is taken before loading, because the load may overwrite the type options in place.
  const std::unique_ptr<TConvertTypeOptions> made = TConvertTypeOptions::CopyConvertTypeOptions(*FConvertTypeOptions);
  TTaskSession::LoadFromFile(fileName);
  LoadModelsFromFile(FModels, fileName, SessionSection());
  // A section that does not name both its source and destination types keeps the types the
  // session was made for (from another section or the extension): saved, it must be the same
  // session again, not one of another shape, nor one of a half-named type.
  TConvertTypeOptions& types = *FConvertTypeOptions;
  // Example: a section naming only a source type has an empty DestType, so all three type fields
  // go back to the copy.
  if (types.SourceType.isEmpty() || types.DestType.isEmpty()) {
    types.ConvertType = made->ConvertType;
    types.SourceType = made->SourceType;
    types.DestType = made->DestType;
  }
  // If the convert type is still empty after that, it comes from the factory's mapping of the
  // session file's extension.
  if (types.ConvertType.isEmpty()) types.ConvertType = FFactory.GetConvertTypeOfExtension(TSessionFileTypes::ExtensionOf(fileName));
}

bool TConvertSession::IsSameAs(const TTaskSession& other) const {
  const auto* session = dynamic_cast<const TConvertSession*>(&other);
  // A session of another class, or one with a different number of models, never matches; otherwise
  // the models are compared pairwise by position.
  if (!session || session->FModels.size() != FModels.size()) return false;
  for (size_t i = 0; i < FModels.size(); ++i)
    if (!FModels[i]->IsSameAs(*session->FModels[i])) return false;
  return true;
}

bool TConvertSession::IsBlank() const {
  // Blank means unsaved and either without a destination location or without items.
  return FileName.isEmpty() && (FDestSet->GetLocationText().isEmpty() || ItemCount() == 0);
}

std::unique_ptr<TTaskSession> TConvertSession::CreateEmptyCopy() const {
  return FFactory.NewSession(TConvertTypeOptions::CopyConvertTypeOptions(*FConvertTypeOptions));
}

QString TConvertSession::GetSummary() const {
  return QStringLiteral("From : ") + FSourceSet->GetLocationText() + QStringLiteral("\r\nTo : ") + FDestSet->GetLocationText();
}

int TConvertSession::ItemCount() const { return FItemMap->ItemCount(); }

void TConvertSession::ConfigOne(int index) {
  FItemMap->ConfigOne(index);
  for (const TDataConvertModel* model : FModels) TLog::GetLogger().Debug(model->GetDescription());
  TSourceOptions& source = FSourceSet->SourceOptions();
  FConvertItem->SetMultiItem(ItemCount() > 1);
  FConvertItem->SetOptions(&source, &FDestSet->DestOptions(), FRowsSelect.get(), FMisc.get());
  // This check runs after the item is configured and only for file sources, comparing the log file
  // with the source location as exact strings.
  if (dynamic_cast<TFileSourceOptions*>(&source) && FMisc->LogFile == source.GetLocation())
    throw Exception(QStringLiteral("Log File can not set to Source Data File."));
}

bool TConvertSession::NeedConvert() const { return FConvertItem->NeedConvert(); }

void TConvertSession::AfterConvertOne(int index) { FItemMap->AfterConvertOne(index); }

QString TConvertSession::CurrentItemDisplayName() const { return FSourceSet->SourceOptions().GetItemDisplayName(); }

QString TConvertSession::CurrentDestName() const { return FDestSet->DestOptions().GetItemName(); }
