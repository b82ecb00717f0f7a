#include "session/UFieldMapConvertController.h"

#include "mapping/UFieldMapController.h"
#include "platform/UException.h"
#include "platform/ULogger.h"

TFieldMapConvertController::TFieldMapConvertController(std::unique_ptr<TFieldMapController> rules)
    : FRules(std::move(rules)) {}

TFieldMapConvertController::~TFieldMapConvertController() = default;

void TFieldMapConvertController::SetOptions(TSourceOptions* source, TDestOptions* dest) {
  FRules->SetSourceOptions(source);
  FRules->SetDestOptions(dest);
}

void TFieldMapConvertController::CreateView() {
  auto* grid = dynamic_cast<TFieldMapView*>(UIPackage());
  FHasGrid = grid != nullptr;
  if (grid) FRules->SetView(grid);
}

void TFieldMapConvertController::ViewToModel() {
  if (FHasGrid) FRules->SaveMap();
}

void TFieldMapConvertController::ModelToView() {
  if (!FHasGrid) return;
  // A session saved for a table dropped since: the target step says so, and the wizard stays
  // open with an empty map for the user to choose another table.
  try {
    FRules->LoadMap();
  } catch (const std::exception& error) {
    TLog::GetLogger().Error(QStringLiteral("Column map not loaded: ") + ExceptionMessage(error));
  }
}

bool TFieldMapConvertController::CheckModel() { return !FHasGrid || FRules->Validate(); }

void TFieldMapConvertController::RefreshForSource() {
  if (FHasGrid) FRules->RefreshForSource();
}

void TFieldMapConvertController::RefreshForTable() {
  if (FHasGrid) FRules->RefreshForTable();
}
