/*
 * Builds the session's UI packages. The N To 1 source package owns a choice package and an item
 * package and attaches both to one dialog. The session package asks the factory for one package
 * per TPart slot.
 */
#include "session/UConvertUIPackage.h"

#include "session/UConvertSessionObjectFactory.h"

TNItemSourceSetUIPackage::TNItemSourceSetUIPackage(QString itemType, QString setType, std::unique_ptr<TUIPackage> choicePackage,
                                                   std::unique_ptr<TUIPackage> itemPackage)
    : FItemType(std::move(itemType)), FSetType(std::move(setType)), FChoicePackage(std::move(choicePackage)),
      FItemPackage(std::move(itemPackage)) {}

TNItemSourceSetUIPackage::~TNItemSourceSetUIPackage() = default;

void TNItemSourceSetUIPackage::Attach(TObject* dialog) {
  FChoicePackage->Attach(dialog);
  FItemPackage->Attach(dialog);
}

TConvertUIPackage::TConvertUIPackage(TConvertSessionObjectFactory& factory, const TConvertTypeOptions& options) {
  // Sizing to PartCount first lets each part be stored at its enum index, so Part(ItemMap) returns
  // what NewItemMapUIPackage made; RowsSelect and Misc are created without options.
  FParts.resize(PartCount);
  FParts[SourceArea] = factory.NewSourceAreaUIPackage(options);
  FParts[DestArea] = factory.NewDestAreaUIPackage(options);
  FParts[ItemMap] = factory.NewItemMapUIPackage(options);
  FParts[FieldMap] = factory.NewFieldMapUIPackage(options);
  FParts[Preview] = factory.NewPreviewUIPackage(options);
  FParts[RowsSelect] = factory.NewRowsSelectUIPackage();
  FParts[Misc] = factory.NewMiscUIPackage();
  FParts[Execute] = factory.NewExecuteUIPackage(options);
}

TConvertUIPackage::~TConvertUIPackage() = default;
