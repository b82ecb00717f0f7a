#pragma once
// Date formats once they are known: normalising a format name for storage and display, turning a
// value's text into a text the database reads (ConvertValue, for literal values) and parsing a
// value into a date-time (ParseDate, for bulk loading). The database-specific rewrites live in a
// subclass per database kind, found by name through the class registry ("U" + kind + role +
// ".T" + kind + role); this base is the plain parser of a structure without a database kind.
//
// A parser keeps per-run state (the value being converted and the local-name caches), so each
// user holds its own; it is not meant to be shared between threads.

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/UObject.h"
#include "platform/URegionalSettings.h"
#include "platform/UTimestamp.h"
#include "typing/UDateFormatDetector.h"

// The year of a two-digit year: 00-49 are 2000-2049 and 50-99 are 1950-1999, the cutoff SQL Server
// uses by default (2049), so that 31/12/99 is not read as 2099.
int YearOfTwoDigits(int twoDigits);

// The standard decimal reading: blanks around, an optional sign, digits with at most one decimal
// separator, an optional exponent; no thousands separators. False when the text is not such a
// number (or overflows).
bool TextToFloat(const QString& text, const QString& decimalSeparator, double* value);

// The text between ISODate(" and the next ") (letter case ignored, as in detection); the rest of
// the value when the closing ") is missing; the value itself when it has no ISODate(".
QString IsoDateText(const QString& value);

// Brings month names and AM/PM designators of the user's regional settings to their English
// forms. The settings are read once, when the translator is made; empty names never match.
class TDateLocaleTranslator {
 public:
  TDateLocaleTranslator();  // from TRegionalSettings::Current()
  explicit TDateLocaleTranslator(const TRegionalSettings& settings);

  const QString& AmDesignator() const { return FAm; }
  const QString& PmDesignator() const { return FPm; }
  const QStringList& ShortMonthNames() const { return FShortMonths; }

  // The text contains the AM or the PM designator.
  bool HasLocalAmPm(const QString& text) const;
  // The first AM designator becomes "AM", then the first PM designator "PM".
  QString LocalAmPmToEnglish(const QString& text) const;
  // The text contains one of the twelve short month names.
  bool HasLocalMonthName(const QString& text) const;
  // For each month in order, the first occurrence of its short name becomes "jan" ... "dec".
  QString LocalMonthsToEnglish(const QString& text) const;
  // LocalMonthsToEnglish, then lower case, then the first "jan" ... "dec" becomes "1" ... "12".
  QString MonthNamesToNumbers(const QString& text) const;

 private:
  QString FAm;
  QString FPm;
  QStringList FShortMonths;  // twelve, January first
};

class TDateFormatParser : public TObject {
 public:
  static inline const QString AutoDetect = QStringLiteral("Auto Detect");
  static inline const QString DetectPerRecord = QStringLiteral("detect per record");

  // Reads the regional settings (through the translator) now. Never throws.
  TDateFormatParser();
  ~TDateFormatParser() override;

  // The format name of one value (see TDateFormatDetector), not normalised.
  QString DetectFormat(const QString& value) const;
  // The format of a column's non-empty sample values, in order (see DetectColumnFormat).
  QString ColumnFormat(const QStringList& values) const;
  // "CANNOT DETECT" unless the column exists in the first sample row; otherwise the format of its
  // non-empty values: the last value's when every value fits it, else the latest value's format
  // that every value fits, else the last value's.
  QString DetectColumnFormat(const TSampleRows& samples, int column) const;
  // DefaultFormat unless the column exists; otherwise the format of the values that are neither
  // empty nor "N/A" (as DetectColumnFormat), normalised; a column without any date value gives
  // "Cannot Detect".
  QString DetectColumnFormatNormalized(const TSampleRows& samples, int column) const;

  // The form in which a format is stored and shown; the plain parser keeps it unchanged.
  virtual QString NormalizeFormat(const QString& format) const;
  // NormalizeFormat("yyyy-mm-dd hh24:mi:ss").
  QString DefaultFormat() const;
  // ResetCaches, DetectFormat, NormalizeFormat; DefaultFormat instead of "Cannot Detect".
  virtual QString DetectFormatNormalized(const QString& value);
  // Forgets which formats were seen to carry local month names or AM/PM designators; the
  // statement builder calls it before each run.
  void ResetCaches();

  // The text to send to the database for a value of the given format (normalised or not, or
  // "detect per record"), for a column without time-zone offset. Text it cannot interpret passes
  // through unchanged. Throws EConvertError naming the value for an Excel serial number outside
  // the date-time range.
  QString ConvertValue(const QString& value, const QString& format);
  // The same for a column that keeps an offset: a value of the format that names an offset
  // ("+01:00", "Z", "UTC", ...) becomes ISO 8601 text of its wall-clock time with that offset,
  // "2020-01-31T10:11:12.123456+01:00", which names the moment to any database; every other value
  // gets ConvertValue's text. Throws like ConvertValue.
  QString ConvertValueWithOffset(const QString& value, const QString& format);
  // The timestamp of a value of the given format (normalised or not, or "detect per record"): its
  // wall-clock time with the fraction to the microsecond (more digits rounded, as the databases
  // round them) and the offset the value names, if any. 1900-01-01 00:00:00 when the value does
  // not match the format. Throws EConvertError naming the value for impossible parts (month 13,
  // 31 February, hour 24) and for a month name it cannot read.
  TTimestamp ParseTimestamp(const QString& value, const QString& format) const;
  // ParseTimestamp's wall-clock time as a naive date-time carried as UTC, so that no
  // daylight-saving gap moves it, to the millisecond.
  QDateTime ParseDate(const QString& value, const QString& format) const;

  // "Auto Detect", then every normalised format name in table order.
  const QStringList& FormatChoices() const { return FFormatChoices; }
  const QStringList& SpecialFormats() const { return FSpecialFormats; }
  const QStringList& LocalMonthFormats() const { return FLocalMonthFormats; }
  const QStringList& LocalAmPmFormats() const { return FLocalAmPmFormats; }
  const TDateLocaleTranslator& Translator() const { return *FTranslator; }

 protected:
  // Fills SpecialFormats with the formats RewriteSpecialFormat handles; the plain parser has none.
  virtual void RegisterSpecialFormats();
  // Rewrites FValue, a value of the special format FFormat; the plain parser does nothing.
  virtual void RewriteSpecialFormat();
  // The database's steps after the rewrite, on FValue of FFormat; the plain parser has none.
  virtual void ApplyCommonSteps();

  // Builds the normalised-format table, SpecialFormats and FormatChoices. The constructor calls it,
  // but a constructor cannot reach a subclass's overrides, so a subclass that overrides
  // NormalizeFormat or RegisterSpecialFormats calls it again at the end of its own constructor.
  void InitializeFormats();

  bool IsSpecialFormat(const QString& format) const;
  // The un-normalised format that a normalised name stands for; the name itself when it stands
  // for none.
  QString UnnormalizedFormat(const QString& format) const;

  QString FFormat;  // the format in use for the value being converted
  QString FValue;   // the value being converted
  QStringList FSpecialFormats;
  QStringList FLocalMonthFormats;  // formats seen to carry local month names (cache)
  QStringList FLocalAmPmFormats;   // formats seen to carry local AM/PM designators (cache)

 private:
  // The role of one capture group of a table pattern when a value is parsed.
  enum class TDatePart : quint8 {
    Ignored, Year4, Year2, Century, Month, MonthName, Day, Hour, Minute, Second, Fraction, OffsetHour, OffsetMinute
  };

  void BuildGroupParts();
  QString ResolveFormat(const QString& value, const QString& format) const;
  TTimestamp ParseTableFormat(const QString& value, int index) const;

  std::unique_ptr<TDateFormatDetector> FDetector;
  std::unique_ptr<TDateLocaleTranslator> FTranslator;
  QHash<QString, QString> FTokenPatterns;      // token pattern -> token name ("(\d{4})" -> "YEAR_4_REG")
  QHash<QString, QString> FFormatPatterns;     // lower-case format -> pattern
  QHash<QString, QString> FNormalizedFormats;  // lower-case normalised format -> format (first wins)
  QSet<QString> FSpecialFormatKeys;            // lower-case SpecialFormats, for the per-value test
  QStringList FFormatChoices;
  std::vector<std::vector<TDatePart>> FGroupParts;  // per table entry, per capture group
  std::vector<bool> FUtcEntries;  // per table entry: its values name UTC by a letter ("...Z", "... UTC")
};
