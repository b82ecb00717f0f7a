/*
 * Writes a delimited text file: an optional header of quoted field names, then one CR LF line per
 * record. Each value is quoted unless QuoteAll is off and the field's source type is numeric.
 */
#include "writing/UTxtWriter.h"

#include "platform/UFieldTypes.h"

void TTxtWriter::BeforeWork() {
  OpenFile();
  if (!FWriteHeader) return;
  QString header;
  for (qsizetype i = 0; i < FFieldNames.size(); ++i) {
    header += FQuote + FFieldNames.at(i) + FQuote;
    // Every value but the last is followed by the delimiter, and the last one too when
    // TrailingDelimiter is set; SetValue follows the same rule.
    if (i < FFieldNames.size() - 1 || TrailingDelimiter) header += FDelimiter;
  }
  WriteText(header + QStringLiteral("\r\n"));
}

QString TTxtWriter::FieldText(int index, const QString& value) const {
  if (!QuoteAll && IsNumericFieldType(FFieldTypes.Value(FTypeLookupNames.value(index)))) return value;
  QString text = value;
  if (FQuote == u"\"") text.replace(u'"', QStringLiteral("\"\""));
  if (ReplaceLineBreaks) text.replace(u'\r', u' ').remove(u'\n');
  return FQuote + text + FQuote;
}

void TTxtWriter::SetValue(int index, const QString& value) {
  FRecordText += FieldText(index, value);
  if (index < FFieldNames.size() - 1 || TrailingDelimiter) FRecordText += FDelimiter;
}

void TTxtWriter::Write() { WriteText(FRecordText + QStringLiteral("\r\n")); }
