#pragma once
// The date parser of SQL Server: rewrites about forty day-first, two-digit-year and unusual forms
// into year-month-day order (or into month-day-year, which SQL Server's default us_english
// language reads), strips weekdays, time-zone offsets (ConvertValue's text is for columns without
// one; ConvertValueWithOffset keeps the offset for datetimeoffset) and ISODate(...) wrappers, and
// translates local month names and AM/PM designators. Registered as
// "UMsSqlDateFormatParser.TMsSqlDateFormatParser".

#include "typing/UDateFormatParser.h"

class TMsSqlDateFormatParser : public TDateFormatParser {
 public:
  TMsSqlDateFormatParser();

  // Every "hh24" becomes "hh", then every "f" becomes "n" ("yyyy-mm-dd hh24:mi:ss.fff" gives
  // "yyyy-mm-dd hh:mi:ss.nnn").
  QString NormalizeFormat(const QString& format) const override;

 protected:
  void RegisterSpecialFormats() override;
  void RewriteSpecialFormat() override;
  void ApplyCommonSteps() override;
};
