#pragma once
// The UI packages of a session's wizard that have no controls of their own: the plain part
// package (a step part this program has no controls for), the null item map package, the package
// of an N To 1 source (the folder step's package and the package of the step that configures how
// each file is read) and the session's package, which holds the part packages in the order the
// controllers take them. The packages with controls live with the windows and are created by name
// through the session object factory.

#include <QString>
#include <memory>
#include <vector>

#include "model/UDataConvertController.h"

class TConvertSessionObjectFactory;
class TConvertTypeOptions;

class TPartUIPackage : public TUIPackage {
 public:
  void Attach(TObject*) override {}
};

class TNullItemMapUIPackage : public TPartUIPackage {};

class TNItemSourceSetUIPackage : public TPartUIPackage {
 public:
  // Both owned.
  TNItemSourceSetUIPackage(QString itemType, QString setType, std::unique_ptr<TUIPackage> choicePackage,
                           std::unique_ptr<TUIPackage> itemPackage);
  ~TNItemSourceSetUIPackage() override;

  // Both parts on one page; the wizard attaches each part to its own step instead.
  void Attach(TObject* dialog) override;

  TUIPackage* ChoicePackage() const { return FChoicePackage.get(); }
  TUIPackage* ItemPackage() const { return FItemPackage.get(); }
  const QString& ItemType() const { return FItemType; }
  const QString& SetType() const { return FSetType; }

 private:
  QString FItemType;
  QString FSetType;
  std::unique_ptr<TUIPackage> FChoicePackage;
  std::unique_ptr<TUIPackage> FItemPackage;
};

class TConvertUIPackage : public TPartUIPackage {
 public:
  enum TPart { SourceArea, DestArea, ItemMap, FieldMap, Preview, RowsSelect, Misc, Execute, PartCount };

  // Creates the eight part packages through the factory, in the order of TPart. Throws the
  // factory's errors.
  TConvertUIPackage(TConvertSessionObjectFactory& factory, const TConvertTypeOptions& options);
  ~TConvertUIPackage() override;

  TUIPackage* Part(TPart part) const { return FParts[part].get(); }

 private:
  std::vector<std::unique_ptr<TUIPackage>> FParts;
};
