#pragma once
// Moves the values of the JSON source step between its view (TJsonSourceView) and the JSON source
// options of the session: the data file, the data item and the sub-level. The controller's UI
// package must implement TJsonSourceControls; the model must be a TJsonSourceOptions.

#include "model/UDataConvertController.h"

class TJsonSourceOptions;
class TJsonSourceView;

class TJsonSourceController : public TDataConvertController {
 public:
  // With the view's change reports suspended: the options' source file, then their data item,
  // then their sub-level; the file box is enabled only for a single-file source ("SetType1To1").
  // Throws what the view throws.
  void ModelToView() override;
  // The file name, the selected data item and the sub-level into the options.
  void ViewToModel() override;
  // The view over the package's controls. Throws when the package has no such controls.
  void CreateView() override;

  TJsonSourceView* SourceView() const;
  TJsonSourceOptions* Options() const;

  // The source step's own names for moving the options into the view and back.
  void OptionsToView() { ModelToView(); }
  void ViewToOptions() { ViewToModel(); }
};
