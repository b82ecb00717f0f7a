#pragma once
// The destination side of a wizard: the destination controller of the session's destination type
// (from the session object factory) edits the destination options as a sub-controller. It learns
// the session's source set, follows source changes and shows the destination's data, when it
// implements TControllerLinks.

#include <QString>
#include <memory>

#include "model/UControllerLinks.h"
#include "model/UDataConvertController.h"

class TDestSetOptions;

class T1ItemDestSetController : public TDataConvertController, public TControllerLinks {
 public:
  T1ItemDestSetController(QString destType, std::unique_ptr<TDataConvertController> destController);
  ~T1ItemDestSetController() override;

  // A TDestSetOptions; its destination options go to the destination controller.
  void SetModel(TDataConvertModel* model) override;
  void InitUIForSubControllers() override;

  // Handed on to the destination controller.
  void SetSourceSet(TSourceSetOptions* sourceSet) override;
  void RefreshForSource() override;
  void ShowDestData() override;

  const QString& DestType() const { return FDestType; }
  TDataConvertController& DestController() const { return *FDestController; }

 private:
  TControllerLinks* Links() const { return dynamic_cast<TControllerLinks*>(FDestController.get()); }

  QString FDestType;
  std::unique_ptr<TDataConvertController> FDestController;
};
