#pragma once
// The wizard's pieces over one option model. A UI package finds the named controls of one step
// dialog (its window classes live in ui/); a view puts the logic of a step over those controls,
// reached through an interface the package implements; a controller moves values between its view
// and its option model and tells the wizard when the user changed something. Controllers and
// views never include a widget header, so their logic is tested without a window.
//
// Everything here runs on the main thread.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/UObject.h"

class TDataConvertModel;

// The named controls of one step dialog. Attach looks them up in the dialog (a window, which
// only ui/ knows; here an opaque object). A controller's view reaches the controls through an
// interface of its own that the concrete package implements.
class TUIPackage : public TObject {
 public:
  virtual void Attach(TObject* dialog) = 0;
};

class TDataConvertView {
 public:
  TDataConvertView() = default;
  TDataConvertView(const TDataConvertView&) = delete;
  TDataConvertView& operator=(const TDataConvertView&) = delete;
  virtual ~TDataConvertView();

  // The view's own check before its step may be left; it shows its own message. True by default.
  virtual bool Validate() { return true; }

  // Called when the user changed a value (not while updates are suspended).
  std::function<void()> OnChange;

  // Suspends change reports while a controller fills the view; nests.
  void BeginUpdate() { ++FUpdateDepth; }
  void EndUpdate() { --FUpdateDepth; }
  bool Updating() const { return FUpdateDepth > 0; }

 protected:
  void Changed() {
    if (OnChange && !Updating()) OnChange();
  }

 private:
  int FUpdateDepth = 0;
};

// Suspends a view's change reports for a scope.
class TViewUpdate {
 public:
  explicit TViewUpdate(TDataConvertView* view) : FView(view) {
    if (FView) FView->BeginUpdate();
  }
  ~TViewUpdate() {
    if (FView) FView->EndUpdate();
  }
  TViewUpdate(const TViewUpdate&) = delete;
  TViewUpdate& operator=(const TViewUpdate&) = delete;

 private:
  TDataConvertView* FView;
};

class TDataConvertController : public TObject {
 public:
  ~TDataConvertController() override;

  // Called after a change of the view reached the model (and the model was prepared again).
  std::function<void()> OnChange;

  TUIPackage* UIPackage() const { return FUIPackage; }
  TDataConvertModel* Model() const { return FModel; }
  TDataConvertView* View() const { return FView.get(); }
  // Borrowed; loaded, saved and validated after this controller, in order.
  const std::vector<TDataConvertController*>& SubControllers() const { return FSubControllers; }
  void AddSubController(TDataConvertController* controller) { FSubControllers.push_back(controller); }

  virtual void ViewToModel() {}
  virtual void ModelToView() {}
  // Creates the view over the package's controls; nothing in the base.
  virtual void CreateView() {}
  // A controller with sub-controllers must hand them their packages; the base throws
  // "Should inherited InitUIForSubControllers for " + class name when there are any.
  virtual void InitUIForSubControllers();
  // The model's own check before the step may be left; true in the base.
  virtual bool CheckModel() { return true; }
  // Borrowed.
  virtual void SetModel(TDataConvertModel* model) { FModel = model; }

  // Keeps the package, creates the view, listens to its changes, initialises the sub-controllers.
  void Init(TUIPackage* package);
  // ModelToView, then each sub-controller's. Logs "Class: <class>.LoadSessionOptions, <message>" at
  // error level and throws "Can not load session" when anything fails.
  void LoadSessionOptions();
  // Each sub-controller's, then ViewToModel. Logs "Class: <class>.SaveSessionOptions, <message>" and
  // throws "Can not save session" when anything fails.
  void SaveSessionOptions();
  // The view's check, then CheckModel, then every sub-controller's; false at the first failure.
  bool Validate();
  // SaveSessionOptions, then the model's Prepare and OnChange when it is set.
  void SaveAndNotify();

 protected:
  // The view's change: ViewToModel, then, when OnChange is set, the model's Prepare and OnChange.
  virtual void ViewChanged();
  // Sets the view a CreateView made; the controller owns it.
  void SetView(std::unique_ptr<TDataConvertView> view);

 private:
  void Notify();

  TUIPackage* FUIPackage = nullptr;    // not owned
  TDataConvertModel* FModel = nullptr;  // not owned
  std::unique_ptr<TDataConvertView> FView;
  std::vector<TDataConvertController*> FSubControllers;  // not owned
};
