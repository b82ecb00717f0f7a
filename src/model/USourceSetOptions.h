#pragma once
// The source side of a session: the source options of the current item, and for an N To 1
// session the folder it takes its files from. A source set says how many items there are,
// makes item i current, and hears which items succeeded after a run.

#include <QString>
#include <QStringList>
#include <memory>

#include "model/UDataConvertModel.h"

class TSourceOptions;
class TSourceSetChoiceOptions;

class TSourceSetOptions : public TDataConvertModel {
 public:
  // Owns the source options of the item type (made by the session object factory).
  TSourceSetOptions(QString itemType, std::unique_ptr<TSourceOptions> sourceOptions);
  ~TSourceSetOptions() override;

  // The source locations of the items whose status was "Success". Answers what went wrong after
  // them, one text per file (a file that could not be moved away), or nothing.
  virtual QStringList AfterRun(const QStringList& succeededItems) {
    Q_UNUSED(succeededItems);
    return {};
  }
  virtual void SelectItem(int index) = 0;
  virtual int ItemCount() const = 0;
  virtual QString GetLocationText() const = 0;

  const QString& ItemType() const { return FItemType; }
  TSourceOptions& SourceOptions() const { return *FSourceOptions; }

 private:
  QString FItemType;
  std::unique_ptr<TSourceOptions> FSourceOptions;
};

// One file (or URL): everything goes to the source options.
class T1ItemSourceSetOptions : public TSourceSetOptions {
 public:
  using TSourceSetOptions::TSourceSetOptions;

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  // Loads the source options and prepares them.
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  bool IsSameAs(const TDataConvertModel& other) const override;
  void SelectItem(int) override {}
  int ItemCount() const override { return 1; }
  // The source options' location: the URL when set, else the file.
  QString GetLocationText() const override;
};

// Every file a folder choice lists, one after another, through one set of source options.
class TNItemSourceSetOptions : public TSourceSetOptions {
 public:
  // setType: "SetTypeNTo1" (or "SetTypeNToN", which this program does not offer).
  TNItemSourceSetOptions(QString itemType, QString setType, std::unique_ptr<TSourceOptions> sourceOptions,
                         std::unique_ptr<TSourceSetChoiceOptions> choice);
  ~TNItemSourceSetOptions() override;

  // The choice's keys, then the source options' keys.
  void SaveToIni(TIniFile& ini, const QString& section) const override;
  // The choice (then scanned), the source options, the first file with content as their item,
  // and their Prepare; a sample file that cannot be read is logged, not raised.
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  bool IsSameAs(const TDataConvertModel& other) const override;
  void Prepare() override;
  QString GetDescription() const override;
  // Moves the succeeded files when the choice says so.
  QStringList AfterRun(const QStringList& succeededItems) override;
  // Makes the index-th file current and reads its sample; an N To 1 selection of columns is kept.
  void SelectItem(int index) override;
  int ItemCount() const override;
  QString GetLocationText() const override;

  const QString& SetType() const { return FSetType; }
  TSourceSetChoiceOptions& Choice() const { return *FChoice; }

 private:
  QString FSetType;
  std::unique_ptr<TSourceSetChoiceOptions> FChoice;
};
