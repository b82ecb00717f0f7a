/*
 * Implements the shared controller cycle. Init binds the package and the view. LoadSessionOptions
 * pushes model to view, this controller first and then its sub-controllers. SaveSessionOptions
 * pulls the other way: sub-controllers first, then this one. Validate stops at the first failure,
 * and Notify prepares the model before raising OnChange.
 */
#include "model/UDataConvertController.h"

#include <typeinfo>

#include "model/UDataConvertModel.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"

TDataConvertView::~TDataConvertView() = default;

TDataConvertController::~TDataConvertController() = default;

void TDataConvertController::InitUIForSubControllers() {
  if (!FSubControllers.empty())
    throw Exception(QStringLiteral("Should inherited InitUIForSubControllers for ") + TRttiUtil::ClassName(typeid(*this)));
}

void TDataConvertController::Init(TUIPackage* package) {
  FUIPackage = package;
  CreateView();
  // The hook is set after CreateView, so only a view the subclass made is listened to. With no
  // view, ViewChanged is never called.
  if (FView) FView->OnChange = [this] { ViewChanged(); };
  InitUIForSubControllers();
}

void TDataConvertController::LoadSessionOptions() {
  try {
    ModelToView();
    for (TDataConvertController* controller : FSubControllers) controller->LoadSessionOptions();
  } catch (const std::exception& error) {
    TLog::GetLogger().Error(QStringLiteral("Class: ") + TRttiUtil::ClassName(typeid(*this)) +
                            QStringLiteral(".LoadSessionOptions, ") + ExceptionMessage(error));
    throw Exception(QStringLiteral("Can not load session"));
  }
}

void TDataConvertController::SaveSessionOptions() {
  try {
    // Sub-controllers save before this one's ViewToModel, the reverse of the load order.
    for (TDataConvertController* controller : FSubControllers) controller->SaveSessionOptions();
    ViewToModel();
  } catch (const std::exception& error) {
    TLog::GetLogger().Error(QStringLiteral("Class: ") + TRttiUtil::ClassName(typeid(*this)) +
                            QStringLiteral(".SaveSessionOptions, ") + ExceptionMessage(error));
    throw Exception(QStringLiteral("Can not save session"));
  }
}

bool TDataConvertController::Validate() {
  if (FView && !FView->Validate()) return false;
  if (!CheckModel()) return false;
  for (TDataConvertController* controller : FSubControllers)
    if (!controller->Validate()) return false;
  return true;
}

void TDataConvertController::SaveAndNotify() {
  SaveSessionOptions();
  Notify();
}

void TDataConvertController::ViewChanged() {
  ViewToModel();
  Notify();
}

void TDataConvertController::SetView(std::unique_ptr<TDataConvertView> view) { FView = std::move(view); }

void TDataConvertController::Notify() {
  // Without a listener the model is not prepared either, so Prepare runs only when there is
  // someone to tell.
  if (!OnChange) return;
  if (FModel) FModel->Prepare();
  OnChange();
}
