#pragma once
// How many items a session has and how item i is set up before it is converted. Neither kind
// writes or reads a session key.

#include "model/UDataConvertModel.h"

class TDestSetOptions;
class TSourceSetOptions;

class TItemMapOptions : public TDataConvertModel {
 public:
  void SaveToIni(TIniFile&, const QString&) const override {}
  void LoadFromIni(const TIniFile&, const QString&) override {}
  bool IsSameAs(const TDataConvertModel& other) const override;

  // Both belong to the session.
  void SetSourceSet(TSourceSetOptions* sourceSet) { FSourceSet = sourceSet; }
  void SetDestSet(TDestSetOptions* destSet) { FDestSet = destSet; }
  virtual int ItemCount() const;
  virtual void ConfigOne(int index) = 0;
  virtual void AfterConvertOne(int index) { Q_UNUSED(index); }

 protected:
  TSourceSetOptions* FSourceSet = nullptr;  // not owned
  TDestSetOptions* FDestSet = nullptr;      // not owned
};

class T1To1ItemMapOptions : public TItemMapOptions {
 public:
  void ConfigOne(int) override {}
};

// Selects the index-th file of the folder and marks the destination's place in the run: several
// items, the first, the last.
class TNTo1ItemMapOptions : public TItemMapOptions {
 public:
  void ConfigOne(int index) override;
};
