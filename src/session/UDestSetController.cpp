/*
 * Wraps the destination controller of one destination type. The model, the UI package and the link
 * calls pass through to it, and its change notifications come out as this controller's own.
 */
#include "session/UDestSetController.h"

#include "model/UDestOptions.h"
#include "model/UDestSetOptions.h"

T1ItemDestSetController::T1ItemDestSetController(QString destType, std::unique_ptr<TDataConvertController> destController)
    : FDestType(std::move(destType)), FDestController(std::move(destController)) {
  AddSubController(FDestController.get());
  // Edits made in the destination controller reach whoever listens on this controller; OnChange is
  // checked at call time, so it may be set after construction.
  FDestController->OnChange = [this] {
    if (OnChange) OnChange();
  };
}

T1ItemDestSetController::~T1ItemDestSetController() = default;

void T1ItemDestSetController::SetModel(TDataConvertModel* model) {
  TDataConvertController::SetModel(model);
  auto* set = dynamic_cast<TDestSetOptions*>(model);
  FDestController->SetModel(set ? &set->DestOptions() : nullptr);
}

void T1ItemDestSetController::InitUIForSubControllers() { FDestController->Init(UIPackage()); }

void T1ItemDestSetController::SetSourceSet(TSourceSetOptions* sourceSet) {
  if (TControllerLinks* links = Links()) links->SetSourceSet(sourceSet);
}

void T1ItemDestSetController::RefreshForSource() {
  if (TControllerLinks* links = Links()) links->RefreshForSource();
}

void T1ItemDestSetController::ShowDestData() {
  if (TControllerLinks* links = Links()) links->ShowDestData();
}
