/*
 * Implements the shared defaults of the row readers and the out-of-line parts of the filter
 * readers. The base reader's position text, debug text and column-value record copy are defined
 * here, along with the column-subset reader's mapping of each call through its column map and the
 * row window's record count.
 */
#include "reading/UDataReader.h"

#include <algorithm>

#include "platform/URttiUtil.h"
#include "platform/UStringUtils.h"

QString TDataReader::PositionText() const { return QStringLiteral(" Row ") + QString::number(RecordIndex()); }

QString TDataReader::DebugInfo() const {
  return QStringLiteral("DataReader class ") + TRttiUtil::ClassName(typeid(*this)) + QStringLiteral("\r\n Desc: ") +
         Description();
}

TRecordCopy TDataReader::CopyRecord() const {
  TRecordCopy copy;
  for (int i = 0; i < ColumnCount(); ++i) copy.Values.append(ColumnValue(i));
  return copy;
}

// The inner reader's copy is used when it has a source text; otherwise the base loop runs over
// this reader's own ColumnCount and ColumnValue, so a column subset copies only its shown columns.
TRecordCopy TFilterDataReader::CopyRecord() const {
  if (FInnerReader->HasRecordText()) return FInnerReader->CopyRecord();
  return TDataReader::CopyRecord();
}

QString TFilterDataReader::DebugInfo() const {
  return QStringLiteral("FilterDataReader class ") + TRttiUtil::ClassName(typeid(*this)) + QStringLiteral("\r\n ") +
         FInnerReader->DebugInfo();
}

int TPartColumnDataReader::InnerIndex(int index) const { return StrToInt(FColumnMap->at(index)); }

QString TPartColumnDataReader::ColumnName(int index) const {
  const int inner = InnerIndex(index);
  return inner == -1 ? QString() : InnerReader()->ColumnName(inner);
}

QString TPartColumnDataReader::ColumnValue(int index) const {
  const int inner = InnerIndex(index);
  return inner == -1 ? QString() : InnerReader()->ColumnValue(inner);
}

QString TPartColumnDataReader::FilteredValue(int index) const {
  const int inner = InnerIndex(index);
  return inner == -1 ? QString() : InnerReader()->FilteredValue(inner);
}

TPartColumnDataReader* TPartColumnDataReaderAdapter::CreateReader(TDataReader* innerReader, const QStringList* columnMap) {
  FReader.reset();
  FReader = std::make_unique<TPartColumnDataReader>(innerReader, columnMap);
  return FReader.get();
}

// Example: inner RowCount 100, FFirstRecordNo 11 and FMaxCount 50 give min(90, 50) = 50; with
// FFirstRecordNo 120 the difference is -19 and the outer max turns it into 0.
int TPartRowDataReader::RowCount() const {
  return std::max(0, std::min(InnerReader()->RowCount() - (FFirstRecordNo - 1), FMaxCount));
}
