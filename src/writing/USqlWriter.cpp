#include "writing/USqlWriter.h"

#include "typing/UTableStruct.h"
#include "writing/USqlCreator.h"

namespace {

const QString StatementEnd = QStringLiteral(";\r\n");

}  // namespace

TSqlWriter::TSqlWriter() : FSqlCreator(std::make_unique<TSqlCreator>()) {}
TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TDBTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  FSqlCreator = TSqlCreator::CreateForKind(tableStruct ? tableStruct->DBType() : QString());
  FSqlCreator->SetTableStruct(tableStruct);
  SetDestTableStruct(tableStruct);
}

void TSqlWriter::InitBySourceTableStruct(const TTableStruct& source) {
  TFileWriter::InitBySourceTableStruct(source);
  FSqlCreator->SetNumericFields(source.FieldTypes);
}

void TSqlWriter::ReadSourceSample(const TSampleRows& samples) {
  if (FTableStruct) FTableStruct->ReadSourceSampleForToFile(samples);
}

void TSqlWriter::BeforeWork() {
  OpenFile();
  if (FSqlCreator->LoadType() == QStringLiteral("replace")) WriteText(FSqlCreator->DeleteSql() + StatementEnd);
  FTemplate = FSqlCreator->CreateSql() + StatementEnd;
}

void TSqlWriter::StartRecord() { FStatement = FTemplate; }

void TSqlWriter::SetValue(int index, const QString& value) { FStatement = FSqlCreator->FillValue(FStatement, index, value); }

void TSqlWriter::Write() { WriteText(FStatement); }
