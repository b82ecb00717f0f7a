/*
 * Copies the JSON source options into the view and back, and builds the view over the UI package's
 * JSON controls. Each copying direction does nothing while either the view or the options is
 * missing.
 */
#include "json/UJsonSourceController.h"

#include <typeinfo>

#include "json/UJsonSourceOptions.h"
#include "json/UJsonSourceView.h"
#include "platform/UException.h"
#include "platform/URttiUtil.h"

void TJsonSourceController::ModelToView() {
  TJsonSourceView* view = SourceView();
  TJsonSourceOptions* options = Options();
  if (!view || !options) return;
  TViewUpdate update(view);
  // SetFileName reloads the file and its tree before SetDataItem walks the path in that tree, so
  // the file must be set first.
  view->Controls().SetDataFileEnabled(options->SetType == TSourceOptions::SetType1To1);
  view->SetFileName(options->SourceFile);
  view->SetDataItem(options->DataItem);
  view->SetSubLevel(options->Sublevel);
}

void TJsonSourceController::ViewToModel() {
  TJsonSourceView* view = SourceView();
  TJsonSourceOptions* options = Options();
  if (!view || !options) return;
  options->SetSourceFile(view->FileName());
  options->SetDataItem(view->SelectedPath());
  options->Sublevel = view->GetSubLevel();
}

void TJsonSourceController::CreateView() {
  auto* controls = dynamic_cast<TJsonSourceControls*>(UIPackage());
  if (!controls) {
    // A null package is named "nil" in the message, so typeid never sees a null pointer.
    const QString name = UIPackage() ? TRttiUtil::ClassName(typeid(*UIPackage())) : QStringLiteral("nil");
    throw Exception(QStringLiteral("TJsonSourceController.CreateView: ") + name + QStringLiteral(" has no JSON source controls"));
  }
  SetView(std::make_unique<TJsonSourceView>(*controls));
}

// This static_cast relies on CreateView having set a TJsonSourceView. Options, by contrast, checks
// its model's type and gives null for any other type.
TJsonSourceView* TJsonSourceController::SourceView() const { return static_cast<TJsonSourceView*>(View()); }

TJsonSourceOptions* TJsonSourceController::Options() const { return dynamic_cast<TJsonSourceOptions*>(Model()); }
