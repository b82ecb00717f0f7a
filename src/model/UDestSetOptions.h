#pragma once
// The destination side of a session: the destination options of its one item.

#include <QString>
#include <memory>

#include "model/UDataConvertModel.h"

class TDestOptions;

class TDestSetOptions : public TDataConvertModel {
 public:
  // Owns the destination options of the item type (made by the session object factory).
  TDestSetOptions(QString itemType, std::unique_ptr<TDestOptions> destOptions);
  ~TDestSetOptions() override;

  virtual void SelectItem(const QString& item) { Q_UNUSED(item); }
  virtual QString GetLocationText() const = 0;

  const QString& ItemType() const { return FItemType; }
  TDestOptions& DestOptions() const { return *FDestOptions; }

 private:
  QString FItemType;
  std::unique_ptr<TDestOptions> FDestOptions;
};

class T1ItemDestSetOptions : public TDestSetOptions {
 public:
  using TDestSetOptions::TDestSetOptions;

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  // Loads the destination options and prepares them (reads the table's structure).
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  bool IsSameAs(const TDataConvertModel& other) const override;
  QString GetDescription() const override;
  // "DB: <connection>, Table: <schema.table>".
  QString GetLocationText() const override;
};
