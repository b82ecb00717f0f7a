/*
 * Gives the session's item count from its source set and sets up item i of an N-to-1 run before it
 * is converted.
 */
#include "mapping/UItemMapOptions.h"

#include <typeinfo>

#include "model/UDestOptions.h"
#include "model/UDestSetOptions.h"
#include "model/USourceSetOptions.h"

bool TItemMapOptions::IsSameAs(const TDataConvertModel& other) const { return typeid(*this) == typeid(other); }

int TItemMapOptions::ItemCount() const { return FSourceSet ? FSourceSet->ItemCount() : 0; }

void TNTo1ItemMapOptions::ConfigOne(int index) {
  FSourceSet->SelectItem(index);
  TDestOptions& dest = FDestSet->DestOptions();
  dest.MultiItem = true;
  // With three items, index 0 is the first and index 2 the last, since 2 + 1 == 3.
  dest.FirstItem = index == 0;
  dest.LastItem = index + 1 == ItemCount();
}
