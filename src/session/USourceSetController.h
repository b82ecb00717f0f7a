#pragma once
// The source side of a wizard. A 1 To 1 session's source is one file whose step the source
// controller of its type edits; an N To 1 session has the folder step (the set choice controller)
// and the step that configures how every file is read (the source controller of the item type).
// The type's controllers come from the session object factory and are owned here as
// sub-controllers, so any source type plugs in through the factory.

#include <QString>
#include <memory>

#include "model/UDataConvertController.h"

class TSourceSetOptions;

class T1ItemSourceSetController : public TDataConvertController {
 public:
  T1ItemSourceSetController(QString sourceType, std::unique_ptr<TDataConvertController> sourceController);
  ~T1ItemSourceSetController() override;

  // A TSourceSetOptions; its source options go to the source controller.
  void SetModel(TDataConvertModel* model) override;
  void InitUIForSubControllers() override;

  const QString& SourceType() const { return FSourceType; }
  TDataConvertController& SourceController() const { return *FSourceController; }
  TSourceSetOptions* SourceSet() const;

 private:
  QString FSourceType;
  std::unique_ptr<TDataConvertController> FSourceController;
};

class TNItemSourceSetController : public TDataConvertController {
 public:
  TNItemSourceSetController(QString itemType, QString setType, std::unique_ptr<TDataConvertController> choiceController,
                            std::unique_ptr<TDataConvertController> sourceController);
  ~TNItemSourceSetController() override;

  // A TNItemSourceSetOptions: its choice to the choice controller, its source options to the
  // source controller.
  void SetModel(TDataConvertModel* model) override;
  // The package must be a TNItemSourceSetUIPackage: its choice package to the choice controller,
  // its item package to the source controller.
  void InitUIForSubControllers() override;

  // "Next" of the folder step: the choice is saved and scanned again; when the choice then validates,
  // its first file becomes the current item, the source step shows it and the set saves and
  // notifies. False (and nothing selected) when the set does not validate.
  bool FolderChosen();

  const QString& ItemType() const { return FItemType; }
  const QString& SetType() const { return FSetType; }
  TDataConvertController& ChoiceController() const { return *FChoiceController; }
  TDataConvertController& SourceController() const { return *FSourceController; }

 private:
  QString FItemType;
  QString FSetType;
  std::unique_ptr<TDataConvertController> FChoiceController;
  std::unique_ptr<TDataConvertController> FSourceController;
};
