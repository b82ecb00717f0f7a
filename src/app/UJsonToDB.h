#pragma once
// The JSON-to-database application: a JSON file source (no source database) and the window run.

#include <functional>

#include "app/UDBConvertApp.h"

class TJsonToDB : public TDBConvertApp {
 public:
  // Runs the window application until its main window closes. The entry point hands it over
  // with the window's feedback; the engine never starts windows itself.
  using TWindowRunner = std::function<void()>;
  void SetWindowRunner(TWindowRunner runner) { FWindowRunner = std::move(runner); }

  // The window runner; without one an error is logged and nothing opens.
  void RunWindow() override;
  std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() override;

 protected:
  QString ConversionName() const override { return QStringLiteral("JsonToSql"); }
  // The source is a file, not a database.
  void InitSourceDBType() override { FSourceDBType.clear(); }

 private:
  TWindowRunner FWindowRunner;
};
