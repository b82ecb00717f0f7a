#pragma once
// The rows choice of the summary step: "All" records, or "Part" with a number of records and the
// records skipped before them. The two number fields and the "Skip Rows" label show only while
// "Part" is chosen.

#include <QString>
#include <functional>

#include "model/UDataConvertController.h"

class TConvertRowsSelectOptions;

// The controls, implemented by the step's UI package; OnUserChange is called when the user changed
// any of them.
class TConvertRowsSelectControls {
 public:
  virtual ~TConvertRowsSelectControls() = default;
  virtual QString LoadRowsType() const = 0;
  // Selects the item of that text; no change when the list has none.
  virtual void SetLoadRowsType(const QString& type) = 0;
  virtual int LoadRows() const = 0;
  virtual void SetLoadRows(int rows) = 0;
  virtual int SkipRows() const = 0;
  virtual void SetSkipRows(int rows) = 0;
  virtual void SetPartVisible(bool visible) = 0;

  std::function<void()> OnUserChange;
};

class TConvertRowsSelectView : public TDataConvertView {
 public:
  // The controls are borrowed.
  explicit TConvertRowsSelectView(TConvertRowsSelectControls* controls);
  TConvertRowsSelectControls* Controls() const { return FControls; }
  // Shows the number fields when the chosen type is "Part" (any letter case).
  void UpdatePartVisible();

 private:
  TConvertRowsSelectControls* FControls;
};

class TConvertRowsSelectController : public TDataConvertController {
 public:
  void ViewToModel() override;
  void ModelToView() override;
  // Over the package when it implements TConvertRowsSelectControls; otherwise no view.
  void CreateView() override;

 private:
  TConvertRowsSelectOptions* Options() const;
  TConvertRowsSelectControls* Controls() const;
};
