/*
 * Builds each controller through the factory, binds it to its part of the session model, gives
 * some controllers extra links through casts, and initialises it over its part package before the
 * next one is made. The non-null controllers are then gathered, in order, into one list that the
 * save, load and validate passes walk. Wire runs last because its callbacks reach controllers that
 * must already exist.
 */
#include "session/UConvertSessionViewConfiguration.h"

#include "mapping/UItemMapOptions.h"
#include "model/UControllerLinks.h"
#include "model/UConvertMiscController.h"
#include "model/UConvertMiscOptions.h"
#include "model/UConvertRowsSelectController.h"
#include "model/UConvertRowsSelectOptions.h"
#include "model/UDestOptions.h"
#include "model/UDestSetOptions.h"
#include "model/USourceOptions.h"
#include "model/USourceSetOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionExecuteController.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UConvertUIPackage.h"
#include "session/UFieldMapConvertController.h"
#include "session/UPreviewController.h"

namespace {

// Null when the controller does not take links, so every caller skips that refresh.
TControllerLinks* Links(const std::unique_ptr<TDataConvertController>& controller) {
  return dynamic_cast<TControllerLinks*>(controller.get());
}

}  // namespace

// The agent gets this object as its view mapper while it is still being built; the agent's
// constructor only stores the pointer.
TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSessionObjectFactory& factory, TConvertSession& session,
                                                                   TConvertUIPackage& package, TSessionManager* manager)
    : FAgent(&session, this, manager), FSession(&session) {
  const TConvertTypeOptions& options = session.ConvertTypeOptions();
  TSourceOptions* source = &session.SourceSet().SourceOptions();
  TDestOptions* dest = &session.DestSet().DestOptions();

  FSourceSet = factory.NewSourceSetController(options);
  FSourceSet->SetModel(&session.SourceSet());
  FSourceSet->Init(package.Part(TConvertUIPackage::SourceArea));

  FDestSet = factory.NewDestSetController(options);
  FDestSet->SetModel(&session.DestSet());
  // Only a destination set controller that takes links is told the source set, so it can later
  // refresh from it.
  if (TControllerLinks* links = Links(FDestSet)) links->SetSourceSet(&session.SourceSet());
  FDestSet->Init(package.Part(TConvertUIPackage::DestArea));

  FItemMap = factory.NewItemMapController(options);
  // NewItemMapController may return null for a shape without an item map; every later use of
  // FItemMap checks for that.
  if (FItemMap) {
    FItemMap->SetModel(&session.ItemMap());
    FItemMap->Init(package.Part(TConvertUIPackage::ItemMap));
  }

  FFieldMap = factory.NewFieldMapController(options);
  // The options are set before Init, so the field map controller has the source and destination
  // options when it initialises.
  if (auto* fieldMap = dynamic_cast<TFieldMapConvertController*>(FFieldMap.get())) fieldMap->SetOptions(source, dest);
  FFieldMap->Init(package.Part(TConvertUIPackage::FieldMap));

  FPreview = factory.NewPreviewController(options);
  // Only the null preview is handed the options; other preview controllers get none here.
  if (auto* preview = dynamic_cast<TNullPreviewController*>(FPreview.get())) preview->SetOptions(source, dest);
  FPreview->Init(package.Part(TConvertUIPackage::Preview));

  FRowsSelect = std::make_unique<TConvertRowsSelectController>();
  FRowsSelect->SetModel(&session.RowsSelect());
  FRowsSelect->Init(package.Part(TConvertUIPackage::RowsSelect));

  FExecute = factory.NewExcuteController(options);
  if (auto* execute = dynamic_cast<TConvertSessionExecuteController*>(FExecute.get())) execute->SetSession(&session);
  FExecute->Init(package.Part(TConvertUIPackage::Execute));

  FMisc = std::make_unique<TConvertMiscController>();
  FMisc->SetModel(&session.Misc());
  FMisc->Init(package.Part(TConvertUIPackage::Misc));

  // Null entries such as a missing item map are left out, so the loops below need no null checks.
  for (auto* controller : {FSourceSet.get(), FDestSet.get(), FItemMap.get(), FFieldMap.get(), FPreview.get(), FRowsSelect.get(),
                           FExecute.get(), FMisc.get()})
    if (controller) FControllers.push_back(controller);
  Wire();
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

// A newline joins location and table, so location "db1" with table "orders" gives the key
// "db1\norders".
QString TConvertSessionViewConfiguration::DestTableKey() const {
  const TDestOptions& dest = FSession->DestSet().DestOptions();
  return dest.GetLocation() + u'\n' + dest.GetItemName();
}

void TConvertSessionViewConfiguration::Wire() {
  FSourceSet->OnChange = [this] {
    for (const auto* controller : {&FDestSet, &FItemMap, &FFieldMap, &FPreview})
      if (TControllerLinks* links = Links(*controller)) links->RefreshForSource();
  };
  FDestSet->OnChange = [this] {
    // A load type or update key changes the destination too, but only another table changes
    // the columns to map: the user's map is kept otherwise.
    const QString table = DestTableKey();
    // An equal key means the same table, so the user's column map is left untouched.
    if (table == FMappedTable) return;
    FMappedTable = table;
    for (const auto* controller : {&FItemMap, &FFieldMap})
      if (TControllerLinks* links = Links(*controller)) links->RefreshForTable();
  };
  // A changed column map changes what the preview shows, so the preview refreshes as it would for
  // a new table.
  FFieldMap->OnChange = [this] {
    if (TControllerLinks* links = Links(FPreview)) links->RefreshForTable();
  };
}

TConvertSessionExecuteController* TConvertSessionViewConfiguration::ExecuteController() const {
  return dynamic_cast<TConvertSessionExecuteController*>(FExecute.get());
}

void TConvertSessionViewConfiguration::ViewsToSession() {
  for (TDataConvertController* controller : FControllers) controller->SaveSessionOptions();
}

void TConvertSessionViewConfiguration::SessionToViews() {
  for (TDataConvertController* controller : FControllers) controller->LoadSessionOptions();
  // The loaded table is recorded here, so a later destination change refreshes the loaded map only
  // when it names another table.
  FMappedTable = DestTableKey();
}

bool TConvertSessionViewConfiguration::ValidateViews() {
  // It stops at the first failure, so later controllers are not validated and show no message.
  for (TDataConvertController* controller : FControllers)
    if (!controller->Validate()) return false;
  return true;
}

void TConvertSessionViewConfiguration::RefreshItemMap() {
  if (TControllerLinks* links = Links(FItemMap)) links->RefreshForTable();
}
