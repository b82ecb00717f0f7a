/*
 * Connects the rows-choice controls to TConvertRowsSelectOptions. The view hooks the controls'
 * user-change callback so that the number fields are shown or hidden, and the change is then
 * reported. The controller copies values between the controls and the options. In either direction
 * it does nothing when the controls or the options are missing.
 */
#include "model/UConvertRowsSelectController.h"

#include "model/UConvertRowsSelectOptions.h"

TConvertRowsSelectView::TConvertRowsSelectView(TConvertRowsSelectControls* controls) : FControls(controls) {
  // Visibility is updated before Changed, and it is not gated by the update depth. The fields
  // therefore follow the choice even while change reports are suspended.
  FControls->OnUserChange = [this] {
    UpdatePartVisible();
    Changed();
  };
}

void TConvertRowsSelectView::UpdatePartVisible() {
  FControls->SetPartVisible(FControls->LoadRowsType().compare(QLatin1String("part"), Qt::CaseInsensitive) == 0);
}

TConvertRowsSelectOptions* TConvertRowsSelectController::Options() const {
  return dynamic_cast<TConvertRowsSelectOptions*>(Model());
}

TConvertRowsSelectControls* TConvertRowsSelectController::Controls() const {
  // The static_cast relies on CreateView setting only a TConvertRowsSelectView. When no view was
  // created, View() is null and so is the result.
  auto* view = static_cast<TConvertRowsSelectView*>(View());
  return view ? view->Controls() : nullptr;
}

void TConvertRowsSelectController::CreateView() {
  if (auto* controls = dynamic_cast<TConvertRowsSelectControls*>(UIPackage()))
    SetView(std::make_unique<TConvertRowsSelectView>(controls));
}

void TConvertRowsSelectController::ViewToModel() {
  TConvertRowsSelectControls* controls = Controls();
  if (!controls || !Options()) return;
  Options()->SetFromView(controls->LoadRowsType(), controls->LoadRows(), controls->SkipRows());
}

void TConvertRowsSelectController::ModelToView() {
  TConvertRowsSelectControls* controls = Controls();
  if (!controls || !Options()) return;
  // Change reports stay off while the controls are filled, so filling them is not reported back as
  // a user change.
  TViewUpdate update(View());
  controls->SetLoadRowsType(Options()->LoadRowsType);
  // Visibility comes from the stored type, using the same case-insensitive "part" rule as
  // UpdatePartVisible.
  controls->SetPartVisible(Options()->SelectsRowWindow());
  controls->SetLoadRows(Options()->LoadRows);
  controls->SetSkipRows(Options()->SkipRows);
}
