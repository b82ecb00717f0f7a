#include "writing/USqlWriter.h"

#include "typing/UTableStruct.h"

// The statement builder arrives with its own module; until then the writer only keeps its state.
class TSqlCreator {};

TSqlWriter::TSqlWriter() = default;
TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TDBTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  SetDestTableStruct(tableStruct);
}

void TSqlWriter::InitBySourceTableStruct(const TTableStruct& source) { TFileWriter::InitBySourceTableStruct(source); }

void TSqlWriter::ReadSourceSample(const TSampleRows& samples) {
  if (FTableStruct) FTableStruct->ReadSourceSampleForToFile(samples);
}

void TSqlWriter::BeforeWork() { OpenFile(); }

void TSqlWriter::StartRecord() { FStatement = FTemplate; }

void TSqlWriter::SetValue(int, const QString&) {}

void TSqlWriter::Write() { WriteText(FStatement); }
