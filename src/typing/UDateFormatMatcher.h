#pragma once
// Decides, for the field mapping step, whether a destination field gets a detected date format,
// and offers the list of formats to choose from. The base matcher is disabled; the table matcher
// works on a destination table structure; the file matcher serves file destinations (which this
// system's session types do not offer) and treats every field as a date field.

#include <QString>
#include <QStringList>

#include "typing/UDateFormatDetector.h"

class TDateFormatParser;
class TDBTableStruct;

class TDateFormatMatcher {
 public:
  // The parser is borrowed and may be null (then nothing is suggested).
  explicit TDateFormatMatcher(TDateFormatParser* parser = nullptr) : FParser(parser) {}
  TDateFormatMatcher(const TDateFormatMatcher&) = delete;
  TDateFormatMatcher& operator=(const TDateFormatMatcher&) = delete;
  virtual ~TDateFormatMatcher();

  // The date parser to use; may be null.
  virtual TDateFormatParser* GetParser() const { return FParser; }
  // The format for sample column `column`; the base has none (empty).
  virtual QString DetectFormat(int column, const TSampleRows& samples) const;
  virtual bool IsEnabled() const { return false; }
  virtual bool IsDateField(const QString& name) const;

  // Empty unless the matcher is enabled, the field is a date field and there is a parser; then
  // DetectFormat.
  QString SuggestFormat(const QString& name, int column, const TSampleRows& samples) const;
  // The parser's format choices, or an empty list without a parser.
  QStringList FormatChoices() const;

 private:
  TDateFormatParser* FParser;  // not owned
};

class TTableDateFormatMatcher : public TDateFormatMatcher {
 public:
  // The structure is borrowed and outlives the matcher.
  explicit TTableDateFormatMatcher(const TDBTableStruct* table) : FTable(table) {}

  // The structure's DateParser.
  TDateFormatParser* GetParser() const override;
  // DetectColumnFormatNormalized.
  QString DetectFormat(int column, const TSampleRows& samples) const override;
  bool IsEnabled() const override { return true; }
  // The field's data type is a date/time type.
  bool IsDateField(const QString& name) const override;

 private:
  const TDBTableStruct* FTable;  // not owned
};

class TFileDateFormatMatcher : public TDateFormatMatcher {
 public:
  using TDateFormatMatcher::TDateFormatMatcher;

  // DetectColumnFormat, normalised; empty for "Cannot Detect", the Excel forms and "yyyymm".
  QString DetectFormat(int column, const TSampleRows& samples) const override;
  bool IsEnabled() const override { return true; }
  bool IsDateField(const QString&) const override { return true; }
};
