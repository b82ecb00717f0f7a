/*
 * Suggests a date format for a destination field from sample rows: SuggestFormat checks the
 * virtual IsEnabled, IsDateField and GetParser before calling the virtual DetectFormat, so the
 * base matcher gives empty, the table matcher asks its structure for both parser and date-type
 * test, and the file matcher filters the parser's raw detection.
 */
#include "typing/UDateFormatMatcher.h"

#include "typing/UDateFormatParser.h"
#include "typing/UTableStruct.h"

TDateFormatMatcher::~TDateFormatMatcher() = default;

QString TDateFormatMatcher::DetectFormat(int, const TSampleRows&) const { return QString(); }

bool TDateFormatMatcher::IsDateField(const QString&) const { return false; }

QString TDateFormatMatcher::SuggestFormat(const QString& name, int column, const TSampleRows& samples) const {
  // Any failed check means no suggestion; the base matcher always stops here, since its IsEnabled
  // is false.
  if (!IsEnabled() || !IsDateField(name) || !GetParser()) return QString();
  return DetectFormat(column, samples);
}

QStringList TDateFormatMatcher::FormatChoices() const {
  const TDateFormatParser* parser = GetParser();
  return parser ? parser->FormatChoices() : QStringList();
}

// A null structure yields a null parser, so SuggestFormat and FormatChoices then return empty.
TDateFormatParser* TTableDateFormatMatcher::GetParser() const { return FTable ? FTable->DateParser() : nullptr; }

QString TTableDateFormatMatcher::DetectFormat(int column, const TSampleRows& samples) const {
  const TDateFormatParser* parser = GetParser();
  return parser ? parser->DetectColumnFormatNormalized(samples, column) : QString();
}

bool TTableDateFormatMatcher::IsDateField(const QString& name) const { return FTable && FTable->IsDateTimeField(name); }

QString TFileDateFormatMatcher::DetectFormat(int column, const TSampleRows& samples) const {
  const TDateFormatParser* parser = GetParser();
  if (!parser) return QString();
  const QString format = parser->DetectColumnFormat(samples, column);
  // The first two tests ignore letter case; "yyyymm" must match exactly.
  if (format.toUpper() == QStringLiteral("CANNOT DETECT") || format.toUpper().contains(QStringLiteral("EXCEL")) ||
      format == QStringLiteral("yyyymm"))
    return QString();
  return parser->NormalizeFormat(format);
}
