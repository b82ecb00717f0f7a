/*
 * Connects a source-set model to the type-specific controllers that edit it. Each class registers
 * its owned sub-controllers and hands each one its part of the set in SetModel, or null when the
 * model is not the expected set type. InitUIForSubControllers passes on the UI package, or its
 * parts, and a change to the source options is raised as the set's own OnChange. For the N-item
 * set, FolderChosen runs after the folder step and selects the first item before the source step
 * loads its options.
 */
#include "session/USourceSetController.h"

#include "model/UFolderChoiceOptions.h"
#include "model/USourceOptions.h"
#include "model/USourceSetOptions.h"
#include "session/UConvertUIPackage.h"

T1ItemSourceSetController::T1ItemSourceSetController(QString sourceType, std::unique_ptr<TDataConvertController> sourceController)
    : FSourceType(std::move(sourceType)), FSourceController(std::move(sourceController)) {
  // The unique_ptr member keeps ownership here; AddSubController is given only the raw pointer.
  AddSubController(FSourceController.get());
  // A change of the source is a change of the set.
  FSourceController->OnChange = [this] {
    // OnChange is tested on every call, so a handler assigned after construction is still reached;
    // with none set, the change is dropped.
    if (OnChange) OnChange();
  };
}

T1ItemSourceSetController::~T1ItemSourceSetController() = default;

// Null when no model is set or the model is not a TSourceSetOptions, because dynamic_cast then
// yields null.
TSourceSetOptions* T1ItemSourceSetController::SourceSet() const { return dynamic_cast<TSourceSetOptions*>(Model()); }

void T1ItemSourceSetController::SetModel(TDataConvertModel* model) {
  TDataConvertController::SetModel(model);
  // The base call must come first so that SourceSet() sees the new model. A model of another type
  // clears the sub-controller's model instead of leaving the old one in place.
  FSourceController->SetModel(SourceSet() ? &SourceSet()->SourceOptions() : nullptr);
}

void T1ItemSourceSetController::InitUIForSubControllers() { FSourceController->Init(UIPackage()); }

TNItemSourceSetController::TNItemSourceSetController(QString itemType, QString setType,
                                                     std::unique_ptr<TDataConvertController> choiceController,
                                                     std::unique_ptr<TDataConvertController> sourceController)
    : FItemType(std::move(itemType)), FSetType(std::move(setType)), FChoiceController(std::move(choiceController)),
      FSourceController(std::move(sourceController)) {
  AddSubController(FChoiceController.get());
  AddSubController(FSourceController.get());
  // The choice's change is handled by FolderChosen (the wizard's "Next"); a change of how the
  // files are read is a change of the set.
  FSourceController->OnChange = [this] {
    if (OnChange) OnChange();
  };
}

TNItemSourceSetController::~TNItemSourceSetController() = default;

void TNItemSourceSetController::SetModel(TDataConvertModel* model) {
  TDataConvertController::SetModel(model);
  auto* set = dynamic_cast<TNItemSourceSetOptions*>(model);
  // A model that is not a TNItemSourceSetOptions gives both sub-controllers a null model, so
  // neither keeps parts of a previous set.
  FChoiceController->SetModel(set ? &set->Choice() : nullptr);
  FSourceController->SetModel(set ? &set->SourceOptions() : nullptr);
}

void TNItemSourceSetController::InitUIForSubControllers() {
  auto* package = dynamic_cast<TNItemSourceSetUIPackage*>(UIPackage());
  // When the package is null or of another type, each sub-controller receives the whole package as
  // a fallback.
  FChoiceController->Init(package ? package->ChoicePackage() : UIPackage());
  FSourceController->Init(package ? package->ItemPackage() : UIPackage());
}

bool TNItemSourceSetController::FolderChosen() {
  // The order matters: the choice is read back from its UI and prepared before validation, so
  // Validate and CheckModel judge the folder as it was just entered.
  FChoiceController->SaveSessionOptions();
  if (FChoiceController->Model()) FChoiceController->Model()->Prepare();
  // On failure nothing is selected, and neither the source step nor the set is touched.
  if (!FChoiceController->Validate() || !CheckModel()) return false;
  auto* set = dynamic_cast<TNItemSourceSetOptions*>(Model());
  // Index 0 is the first item of the prepared choice. A model of another type skips the selection
  // but still loads the source step and saves.
  if (set) set->SelectItem(0);
  // The source step shows the file just selected before the set is saved from the steps.
  FSourceController->LoadSessionOptions();
  SaveAndNotify();
  return true;
}
