#include "writing/USqlWriter.h"

#include "platform/UException.h"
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
  // As the database writer does: the formats chosen for the columns stay, so that the script
  // reads every date as a load would.
  if (FTableStruct) FTableStruct->ReadSourceSample(samples);
}

void TSqlWriter::BeforeWork() {
  OpenFile();
  if (FSqlCreator->LoadType() == QStringLiteral("replace")) WriteText(FSqlCreator->DeleteSql() + StatementEnd);
  FTemplate = FSqlCreator->CreateSql() + StatementEnd;
}

void TSqlWriter::StartRecord() { FStatement = FTemplate; }

void TSqlWriter::SetValue(int index, const QString& value) {
  try {
    FStatement = FSqlCreator->FillValue(FStatement, index, value);
  } catch (const std::exception& error) {
    // The form of the load's refusal, so that the script's names the field as well.
    throw Exception(QStringLiteral("TSqlWriter.SetValue ") + FSqlCreator->FieldNames().value(index) +
                    QStringLiteral("\r\n") + ExceptionMessage(error));
  }
}

void TSqlWriter::Write() { WriteText(FStatement); }
