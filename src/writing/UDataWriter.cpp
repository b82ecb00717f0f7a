#include "writing/UDataWriter.h"

#include "platform/URttiUtil.h"
#include "typing/UTableStruct.h"

QString TDataWriter::DebugInfo() const {
  return QStringLiteral("DataWriter class ") + TRttiUtil::ClassName(typeid(*this)) + QStringLiteral("\r\n Desc: ") +
         Description();
}

QStringList TDBWriter::FieldNames() const { return FTableStruct ? FTableStruct->FieldNames : QStringList(); }

bool TDBWriter::NeedReadSourceSample() const { return FTableStruct && FTableStruct->HasAutoDetectFormats(); }

void TDBWriter::ReadSourceSample(const TSampleRows& samples) {
  if (FTableStruct) FTableStruct->ReadSourceSample(samples);
}
