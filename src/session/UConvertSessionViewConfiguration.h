#pragma once
// The controllers of one session's wizard, wired together: the source set, destination set, item
// map, field map, preview, rows select, execute and misc controllers, in this order, each over its
// part package of the session's UI package. A source change refreshes the destination, item map,
// field map and preview controllers; a table change the item map and field map controllers; a
// change of the column map the preview. The configuration is the view mapper of the session's
// save and load agent: it copies the views into the session and back, and validates them.

#include <memory>
#include <vector>

#include "session/UConvertSessionSaveLoadAgent.h"

class TConvertSession;
class TConvertSessionExecuteController;
class TConvertSessionObjectFactory;
class TConvertUIPackage;
class TDataConvertController;
class TSessionManager;

class TConvertSessionViewConfiguration : public TConvertSessionViewMapper {
 public:
  // Creates and initialises the controllers (the factory's errors propagate). Everything handed
  // in is borrowed and must outlive the configuration; manager may be null (nothing is saved).
  TConvertSessionViewConfiguration(TConvertSessionObjectFactory& factory, TConvertSession& session, TConvertUIPackage& package,
                                   TSessionManager* manager);
  ~TConvertSessionViewConfiguration() override;

  // Every controller's SaveSessionOptions, in order ("Can not save session").
  void ViewsToSession() override;
  // Every controller's LoadSessionOptions, in order ("Can not load session").
  void SessionToViews() override;
  // False at the first controller that does not validate (it showed its message).
  bool ValidateViews() override;

  TDataConvertController* SourceSetController() const { return FSourceSet.get(); }
  TDataConvertController* DestSetController() const { return FDestSet.get(); }
  // None for a shape without an item map.
  TDataConvertController* ItemMapController() const { return FItemMap.get(); }
  TDataConvertController* FieldMapController() const { return FFieldMap.get(); }
  TDataConvertController* PreviewController() const { return FPreview.get(); }
  TDataConvertController* RowsSelectController() const { return FRowsSelect.get(); }
  TConvertSessionExecuteController* ExecuteController() const;
  TDataConvertController* MiscController() const { return FMisc.get(); }
  // The eight in order (the item map's place is skipped when there is none).
  const std::vector<TDataConvertController*>& Controllers() const { return FControllers; }
  TConvertSessionSaveLoadAgent& Agent() { return FAgent; }

  // The item map controller refreshes (after a run).
  void RefreshItemMap();

 private:
  void Wire();
  // The destination's location and table: what the column map was last made for.
  QString DestTableKey() const;

  std::unique_ptr<TDataConvertController> FSourceSet;
  std::unique_ptr<TDataConvertController> FDestSet;
  std::unique_ptr<TDataConvertController> FItemMap;
  std::unique_ptr<TDataConvertController> FFieldMap;
  std::unique_ptr<TDataConvertController> FPreview;
  std::unique_ptr<TDataConvertController> FRowsSelect;
  std::unique_ptr<TDataConvertController> FExecute;
  std::unique_ptr<TDataConvertController> FMisc;
  std::vector<TDataConvertController*> FControllers;
  TConvertSessionSaveLoadAgent FAgent;
  TConvertSession* FSession;  // not owned
  QString FMappedTable;
};
