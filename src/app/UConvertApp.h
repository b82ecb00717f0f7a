#pragma once
// The application layer that owns the long-lived conversion objects and releases them, and the
// application object itself, at the end of Run. Nothing is published process-wide: the objects
// that need the session object factory's parts are handed them (the factory is handed the
// destination database and the feedback).

#include <memory>

#include "app/UApp.h"

class TSessionObjectFactory;

class TConvertApp : public TApp {
 public:
  // The single object; throws Exception "TConvertApp not create." when there is none.
  static TConvertApp& Instance();

  // The run, then the release of the single object: `this` is gone when Run returns.
  void Run() override;
  // Also hands the feedback to the session object factory.
  void SetFeedback(TConvertFeedback* feedback) override;

  virtual void CreateDBObjects() = 0;
  virtual void FreeDBObjects() = 0;
  virtual bool UseStandardDateTimeText() const { return false; }
  virtual std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() = 0;

  TSessionObjectFactory* SessionObjectFactory() const { return FSessionObjectFactory.get(); }

 protected:
  TConvertApp();
  ~TConvertApp() override;
  // The creation steps that need the most derived class: the session object factory (given the
  // feedback), then the database objects. Throws what they throw.
  void Initialize();
  void BeforeDestruction() override;

 private:
  std::unique_ptr<TSessionObjectFactory> FSessionObjectFactory;
};
