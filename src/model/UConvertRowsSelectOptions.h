#pragma once
// Which records of the source a run converts: all, or a window of LoadRows records after SkipRows.
//
// Keys, all written on every save, in this order:
//   LoadRowsType  text  ""  "All" or "Part" as chosen in the wizard; only "part" in any letter
//                           case selects the row window
//   LoadRows      int   0   maximum number of records of the window
//   SkipRows      int   0   records skipped before the window
// An integer key whose text is not a whole 32-bit decimal integer reads as its default.

#include <QString>

#include "model/UDataConvertModel.h"

class TConvertRowsSelectOptions : public TDataConvertModel {
 public:
  QString LoadRowsType;
  int LoadRows = 0;
  int SkipRows = 0;

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  bool IsSameAs(const TDataConvertModel& other) const override;

  // LoadRowsType is "part" in any letter case.
  bool SelectsRowWindow() const;
  // The wizard's choice: LoadRows counts only when the choice is not "All"; SkipRows is kept in
  // every case (and then has no effect).
  void SetFromView(const QString& chosenType, int loadRows, int skipRows);
};
