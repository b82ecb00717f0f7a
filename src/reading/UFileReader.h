#pragma once
// What every file-based reader shares: the file checks, the optional last column "FileName", the
// description, the bad-rows file name, and a description of the file in the log the first time
// the process opens it.

#include <QString>
#include <QStringList>

#include "reading/UDataReader.h"

class TFileReader : public TDataReader {
 public:
  // Throws Exception "Can not find file: <path>" or "The file is empty: <path>"; otherwise keeps
  // the path and takes its line count from the line-count cache.
  void SetFileName(const QString& path);
  const QString& FileName() const { return FFileName; }
  qint64 LineCount() const { return FLineCount; }
  const QStringList& ColumnNames() const { return FColumnNames; }

  int ColumnCount() const override;
  QString ColumnName(int index) const override;
  QString ColumnValue(int index) const override;
  // "From File: " + the path, control characters escaped.
  QString Description() const override;
  // Beside the source: <path without extension>_bad.csv for .txt, .xls and .xlsx sources,
  // <path without extension>_bad.txt for all others.
  QString BadFileName() const override;

  virtual bool LogsHeadPreview() const { return true; }
  virtual bool CountsLines() const { return true; }
  virtual QString ColumnValueNoFileName(int index) const = 0;

  bool AddFileNameColumn = false;   // a last column "FileName" with the data file's name
  bool FileNameWithoutExt = false;  // ... without its extension

 protected:
  // Logs path, size, line count and head of the file at debug level, once per path and process.
  void LogFileInfo() const;

  QString FFileName;
  qint64 FLineCount = 0;
  QStringList FColumnNames;
};
