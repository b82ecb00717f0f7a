#pragma once
// The JSON-to-database application: a JSON file source (no source database) and the window run.

#include <functional>

#include "app/UDBConvertApp.h"

class TJsonToDB : public TDBConvertApp {
 public:
  // Runs the window application until its main window closes. The executable sets it; the engine
  // never starts windows itself.
  using TWindowRunner = std::function<void()>;
  static void SetWindowRunner(TWindowRunner runner);

  void RunWindow() override;
  std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() override;

 protected:
  QString ConversionName() const override { return QStringLiteral("JsonToSql"); }
  // The source is a file, not a database.
  void InitSourceDBType() override { FSourceDBType.clear(); }
};
