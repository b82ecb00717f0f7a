#pragma once
// A delimited text writer: one line per record, values quoted (all of them by default), a header
// line of quoted field names. The bad-rows file is written with it.

#include "writing/UFileWriter.h"

class TTxtWriter : public TFlatFileWriter {
 public:
  // Opens the file and writes the header line when asked to.
  void BeforeWork() override;
  void StartRecord() override { FRecordText.clear(); }
  void SetValue(int index, const QString& value) override;
  // The record followed by CR LF.
  void Write() override;

  void SetDelimiter(const QString& delimiter) { FDelimiter = delimiter; }
  void SetQuote(const QString& quote) { FQuote = quote; }
  void SetWriteHeader(bool writeHeader) { FWriteHeader = writeHeader; }
  // The names under which the field types of the source are looked up, per field.
  void SetTypeLookupNames(const QStringList& names) { FTypeLookupNames = names; }

  bool TrailingDelimiter = false;
  bool QuoteAll = true;
  // A carriage return inside a value becomes a blank and a line feed is dropped, so every record
  // stays on one line.
  bool ReplaceLineBreaks = true;

 private:
  QString FieldText(int index, const QString& value) const;

  QString FDelimiter = QStringLiteral(",");
  QString FQuote = QStringLiteral("\"");
  bool FWriteHeader = false;
  QStringList FTypeLookupNames;
};
