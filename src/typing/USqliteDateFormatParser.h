#pragma once
// Date parsers of the databases that take a date as one fixed form rather than as the text the
// user had: every value of any detected format becomes the timestamp it stands for (to the
// microsecond, with the offset it names), and its text is ISO-8601, "yyyy-mm-dd hh:mm:ss", with
// ".fff" or ".ffffff" when the time has a fraction (see TTimestamp::IsoText). SQLite keeps that
// text as it is, without offset (it has no type that keeps one, and the wall-clock time as written
// compares and sorts correctly); PostgreSQL receives the timestamp itself as a parameter, and the
// text in scripts.
//
// TIsoDateFormatParser is the shared base; TSqliteDateFormatParser is registered as
// "USqliteDateFormatParser.TSqliteDateFormatParser".

#include <vector>

#include "typing/UDateFormatParser.h"

class TIsoDateFormatParser : public TDateFormatParser {
 public:
  TIsoDateFormatParser();

  // The timestamp of a value, with the offset it names: read with the format (normalised or not,
  // or "detect per record") when the value has that form, otherwise with another form of the same
  // day/month order that the value has (a date alone in a date-time column), so that a column's
  // odd value is neither lost nor stored as 1900-01-01; never in the other order.
  // Throws EConvertError naming the value when no format reads it, and for impossible parts
  // (31 February).
  TTimestamp ToTimestamp(const QString& value, const QString& format) const;

 protected:
  // Every format of the detector is special here: each value is rewritten through ToTimestamp,
  // to the text of its wall-clock time (ConvertValue's text is for columns without offset).
  void RegisterSpecialFormats() override;
  void RewriteSpecialFormat() override;
  // A value whose format is not one of the detector's ("auto detect", empty): read it with the
  // format detected for the value.
  void ApplyCommonSteps() override;

 private:
  bool Fits(const QString& value, const QString& format) const;
  // The format to read a value with that does not have the column's format: the first of the
  // detector's formats that the value has and that writes day and month in the column's order;
  // empty when there is none.
  QString FallbackFormat(const QString& value, const QString& format) const;

  struct TResolvedFormat {
    QString Format;    // as asked for
    QString Resolved;  // the table format it stands for
    QString Layout;    // its fixed layout when it has one (see the .cpp)
  };
  static constexpr size_t ResolvedCacheSize = 16;
  const TResolvedFormat& Resolve(const QString& format) const;

  bool FRewritten = false;  // RewriteSpecialFormat ran for the value being converted
  mutable std::vector<TResolvedFormat> FResolved;  // the formats of the run's date columns
};

class TSqliteDateFormatParser : public TIsoDateFormatParser {};
