/*
 * Wraps one destination options object as a set of one item, and the set owns that object. Saving,
 * loading, comparison, description and location are all forwarded to it.
 */
#include "model/UDestSetOptions.h"

#include "model/UDestOptions.h"

TDestSetOptions::TDestSetOptions(QString itemType, std::unique_ptr<TDestOptions> destOptions)
    : FItemType(std::move(itemType)), FDestOptions(std::move(destOptions)) {}

TDestSetOptions::~TDestSetOptions() = default;

void T1ItemDestSetOptions::SaveToIni(TIniFile& ini, const QString& section) const { DestOptions().SaveToIni(ini, section); }

void T1ItemDestSetOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  DestOptions().LoadFromIni(ini, section);
  // The wrapped options are prepared right after loading, so their derived state matches the
  // settings as soon as the set is loaded.
  DestOptions().Prepare();
}

bool T1ItemDestSetOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* set = dynamic_cast<const T1ItemDestSetOptions*>(&other);
  // Equal only when both objects are one-item sets and their wrapped options compare equal.
  return set && DestOptions().IsSameAs(set->DestOptions());
}

QString T1ItemDestSetOptions::GetDescription() const { return DestOptions().GetDescription(); }

QString T1ItemDestSetOptions::GetLocationText() const { return DestOptions().GetLocation(); }
