#pragma once
// The column map as one of the wizard's controllers: it holds the map's rules (a
// TFieldMapController of the destination type, owned) and hands them the grid that the field map
// package implements (TFieldMapView). Loading fills the grid from the session (LoadMap), saving
// stores it (SaveMap), and the step may be left when the rules validate. Without a grid it does
// nothing and validates.

#include <memory>

#include "mapping/UFieldMapController.h"
#include "model/UControllerLinks.h"
#include "model/UDataConvertController.h"

class TDestOptions;
class TSourceOptions;

// The column map of destinations without one (table sets, collection sets): nothing to map.
class TNullFieldMapController : public TFieldMapController {
 public:
  void RefreshForSource() override {}
  void RefreshForTable() override {}
  void LoadMap() override {}
  void SaveMap() override {}
  bool Validate() override { return true; }
};

class TFieldMapConvertController : public TDataConvertController, public TControllerLinks {
 public:
  explicit TFieldMapConvertController(std::unique_ptr<TFieldMapController> rules);
  ~TFieldMapConvertController() override;

  // Both borrowed; the session's.
  void SetOptions(TSourceOptions* source, TDestOptions* dest);

  void CreateView() override;
  void ViewToModel() override;
  void ModelToView() override;
  bool CheckModel() override;
  void RefreshForSource() override;
  void RefreshForTable() override;

  TFieldMapController& Rules() const { return *FRules; }
  bool HasGrid() const { return FHasGrid; }

 private:
  std::unique_ptr<TFieldMapController> FRules;
  bool FHasGrid = false;
};
