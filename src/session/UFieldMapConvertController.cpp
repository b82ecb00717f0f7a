#include "session/UFieldMapConvertController.h"

#include "mapping/UFieldMapController.h"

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
  if (FHasGrid) FRules->LoadMap();
}

bool TFieldMapConvertController::CheckModel() { return !FHasGrid || FRules->Validate(); }

void TFieldMapConvertController::RefreshForSource() {
  if (FHasGrid) FRules->RefreshForSource();
}

void TFieldMapConvertController::RefreshForTable() {
  if (FHasGrid) FRules->RefreshForTable();
}
