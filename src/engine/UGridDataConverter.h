#pragma once
// The converter of this system: copies each record of the convert item's reader into its writer
// column by column, and turns every failure of a record into a counted, reported and (where the
// record could be read) bad-rows-filed event instead of aborting the run.

#include "engine/UIterativeConverter.h"

class TBadFileCreator;
class TConvertItem;
class TDataReader;
class TDataWriter;

class TGridDataConverter : public TIterativeConverter {
 public:
  // The item of the next run (not owned); set before every Execute.
  void SetConvertItem(TConvertItem* item) { FConvertItem = item; }
  TConvertItem* ConvertItem() const { return FConvertItem; }

 protected:
  void Init() override;
  void StartConvert() override;
  void EndConvert() override;
  void Uninit() override;
  bool HasNext() override;
  void Next() override;
  void ConvertOneRecord() override;
  bool IsTotalRowsUnknown() const override;
  void CalcTotalRows() override;
  int GetRecordIndex() const override;

 private:
  void ReadDataError(const std::exception& error);
  void SetValueError(int index, const QString& value, const std::exception& error);
  void WriteDataError(const std::exception& error);

  TConvertItem* FConvertItem = nullptr;        // not owned
  int FColumnCount = 0;
  TDataReader* FReader = nullptr;              // the item's
  TDataWriter* FWriter = nullptr;              // the item's
  TBadFileCreator* FBadFileCreator = nullptr;  // the item's
};
