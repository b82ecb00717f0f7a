#pragma once
// The application layer that owns the long-lived conversion objects and releases them, and the
// application object itself, at the end of Run.

#include <memory>

#include "app/UApp.h"

class TDBObjectFactory;
class TDBConvertObjectFactory;
class TSessionObjectFactory;

// Process-wide references to objects the application object owns; set while it is created,
// valid until it is released.
struct TAppReferences {
  static inline TSessionObjectFactory* SessionObjectFactory = nullptr;
  static inline bool UseStandardDateTimeText = false;
  static inline TDBObjectFactory* SourceDBObjectFactory = nullptr;
  static inline TDBObjectFactory* DestDBObjectFactory = nullptr;
  static inline TDBConvertObjectFactory* SourceDBConvertObjectFactory = nullptr;
  static inline TDBConvertObjectFactory* DestDBConvertObjectFactory = nullptr;
};

class TConvertApp : public TApp {
 public:
  // The single object; throws Exception "TConvertApp not create." when there is none.
  static TConvertApp& Instance();

  // The run, then the release of the single object: `this` is gone when Run returns.
  void Run() override;

  virtual void CreateDBObjects() = 0;
  virtual void FreeDBObjects() = 0;
  virtual bool UseStandardDateTimeText() const { return false; }
  virtual std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() = 0;

  TSessionObjectFactory* SessionObjectFactory() const { return FSessionObjectFactory.get(); }

 protected:
  TConvertApp();
  ~TConvertApp() override;
  // The creation steps that need the most derived class: the database objects, the published
  // references. Throws what they throw.
  void Initialize();
  void BeforeDestruction() override;

 private:
  std::unique_ptr<TSessionObjectFactory> FSessionObjectFactory;
};
