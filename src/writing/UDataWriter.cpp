#include "writing/UDataWriter.h"

#include "platform/URttiUtil.h"
#include "typing/UTableStruct.h"

QString TDataWriter::DebugInfo() const {
  return QStringLiteral("DataWriter class ") + TRttiUtil::ClassName(typeid(*this)) + QStringLiteral("\r\n Desc: ") +
         Description();
}

QStringList TDBWriter::FieldNames() const { return FTableStruct ? FTableStruct->FieldNames : QStringList(); }

bool TDBWriter::NeedReadSourceSample() const {
  return FTableStruct && (FTableStruct->HasAutoDetectFormats() || FTableStruct->HasDateFieldsWithoutFormat());
}

void TDBWriter::ReadSourceSample(const TSampleRows& samples) {
  if (!FTableStruct) return;
  FTableStruct->ReadSourceSample(samples);
  // A date column without a format is read in the order its sample values show, not in the
  // order its first value alone suggests.
  FTableStruct->ReadSourceSampleForDateFields(samples);
}
