#pragma once
// A provider of the access layer: the part that knows how to reach one database kind. Logons
// create the provider of their kind by its registered class name, so a kind is usable only when
// its provider is registered.

#include <QString>

#include "platform/UObject.h"

class TUniProvider : public TObject {
 public:
  explicit TUniProvider(TObject* owner) : FOwner(owner) {}
  TObject* Owner() const { return FOwner; }
  // The provider name connections of this kind carry ("SQL Server").
  virtual QString ProviderName() const = 0;

 private:
  TObject* FOwner;  // not owned
};
