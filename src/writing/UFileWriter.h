#pragma once
// Writers that produce a text file: the base keeps the output field names, the source's field
// types and the file name (with date and time macros); TFlatFileWriter owns the open stream.

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "typing/UTableStruct.h"
#include "writing/UDataWriter.h"

class TFileWriter : public TDataWriter {
 public:
  QStringList FieldNames() const override { return FFieldNames; }
  // "To File: " + the expanded file name.
  QString Description() const override { return QStringLiteral("To File: ") + FExpandedFileName; }
  // Copies the source's name, field names and field types.
  void InitBySourceTableStruct(const TTableStruct& source) override;
  // Keeps the object (not owned) and takes its field names.
  virtual void SetDestTableStruct(TTableStruct* tableStruct);

  // "UTF-8 + BOM", "UTF-8", "Unicode", "Unicode Big Endian", "ANSI"; see TFlatFileWriter::WriteText.
  void SetEncoding(const QString& name) { FEncodingName = name; }
  const QString& Encoding() const { return FEncodingName; }
  // The expanded name replaces "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#" (any case) by the
  // current date and time, all from one reading of the clock.
  void SetFileName(const QString& name);
  const QString& FileName() const { return FFileName; }
  const QString& ExpandedFileName() const { return FExpandedFileName; }
  void SetFieldNames(const QStringList& names) { FFieldNames = names; }

  // The file name with its macros replaced by the given moment.
  static QString ExpandFileName(const QString& name, const QDateTime& now);

 protected:
  QString FSourceName;
  TFieldTypeMap FFieldTypes;       // source field name -> type
  QString FEncodingName;
  QString FFileName;
  QString FExpandedFileName;
  QStringList FFieldNames;
  QStringList FSourceFieldNames;   // names under which FFieldTypes are looked up
  TTableStruct* FDestTableStruct = nullptr;  // not owned
};

class TFlatFileWriter : public TFileWriter {
 public:
  ~TFlatFileWriter() override;

  // Closes the file.
  void AfterWork() override;

  // Creates the missing folders; keeps an existing file as <name>.bak (replacing an older one);
  // creates the file empty and writes the encoding's byte order mark ("UTF-8 + BOM", "Unicode",
  // "Unicode Big Endian"; none for any other name). Throws EInOutError naming the file.
  void OpenFile();
  // "ANSI": the ANSI code page; a name containing "UTF-8": UTF-8; "Unicode Big Endian": UTF-16 BE;
  // anything else, the empty name included: UTF-16 LE. Throws EInOutError when writing fails.
  void WriteText(const QString& text);
  bool IsOpen() const { return FStream != nullptr; }

  // Every text goes to the file as it is written, and one that does not fit whole (a full disk)
  // is taken back out before WriteText throws: the file then ends with the last text written
  // whole. Set before OpenFile.
  bool WriteThrough = false;

 protected:
  QString FRecordText;  // the record being built by derived writers

 private:
  // Writes the bytes whole or throws EInOutError naming the file and the system's reason.
  void Put(const QByteArray& bytes);

  std::unique_ptr<QFile> FStream;
};
