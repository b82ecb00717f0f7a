#pragma once
// Writes the statements that would load the destination table into a SQL script file instead of
// executing them: one statement of the load type per record, the values as SQL literals. The
// table structure still comes from the catalogue, so the connection stays necessary; nothing is
// executed on it.

#include <memory>

#include "writing/UFileWriter.h"

class TDBTableStruct;
class TSqlCreator;

class TSqlWriter : public TFlatFileWriter {
 public:
  TSqlWriter();
  ~TSqlWriter() override;

  // The destination structure (not owned): the statement builder takes it and FieldNames become
  // its destination field names.
  void SetTableStruct(TDBTableStruct* tableStruct);
  TDBTableStruct* TableStruct() const { return FTableStruct; }
  // The builder of the statements (owned by the writer).
  TSqlCreator* SqlCreator() const { return FSqlCreator.get(); }

  bool NeedInitBySourceTableStruct() const override { return true; }
  // As the file writer, and the source's numeric fields become the builder's numeric fields where
  // the destination has no field types (values themselves are converted by their columns' types).
  void InitBySourceTableStruct(const TTableStruct& source) override;
  bool NeedReadSourceSample() const override { return true; }
  // Replaces every "auto detect" date format by the one detected in the field's sample column, as
  // the database writer does (TDBWriter::ReadSourceSample).
  void ReadSourceSample(const TSampleRows& samples) override;

  // Opens the file (an existing one kept as .bak), writes "delete from T;" for a Replace load and
  // prepares the statement template. Throws EInOutError for file failures and the builder's
  // errors when the statement cannot be built.
  void BeforeWork() override;
  void StartRecord() override;
  // Puts the value into the record's statement as a literal. A value a load would refuse (a text
  // the number parser rejects in a numeric column, ...) fails with Exception
  // "TSqlWriter.SetValue <field>" CR LF + the reason the load gives.
  void SetValue(int index, const QString& value) override;
  // Appends the record's statement; throws EInOutError when writing fails.
  void Write() override;

 private:
  std::unique_ptr<TSqlCreator> FSqlCreator;
  TDBTableStruct* FTableStruct = nullptr;  // not owned
  QString FTemplate;   // the load type's statement with its parameters, ";" and CR LF
  QString FStatement;  // the statement of the record being built
};
