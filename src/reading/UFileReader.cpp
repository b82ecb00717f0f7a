/*
 * Implements the file checks and naming shared by file-based readers. SetFileName validates and
 * stores the path and its cached line count. The column calls add an optional trailing FileName
 * column before deferring to ColumnValueNoFileName, and BadFileName and LogFileInfo derive their
 * output from the stored path.
 */
#include "reading/UFileReader.h"

#include <QFileInfo>

#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UStringUtils.h"
#include "reading/UBlockTextReader.h"

namespace {

const QString FileNameColumn = QStringLiteral("FileName");

// The extension of the file name part, from its last ".", as written; empty when there is none.
QString ExtensionOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

}  // namespace

void TFileReader::SetFileName(const QString& path) {
  const QFileInfo info(path);
  // Both checks run before FFileName is assigned, so a rejected path leaves the previous one in
  // place.
  if (!info.exists() || info.isDir()) throw Exception(QStringLiteral("Can not find file: ") + EscapeControlChars(path));
  if (info.size() == 0) throw Exception(QStringLiteral("The file is empty: ") + EscapeControlChars(path));
  FFileName = path;
  if (CountsLines()) FLineCount = TFileLineCountCache::GetLineCount(path);
}

QString TFileReader::Description() const { return QStringLiteral("From File: ") + EscapeControlChars(FFileName); }

int TFileReader::ColumnCount() const {
  return static_cast<int>(FColumnNames.size()) + (AddFileNameColumn ? 1 : 0);
}

QString TFileReader::ColumnName(int index) const {
  // The FileName column sits at index FColumnNames.size(), right after the last parsed column.
  if (AddFileNameColumn && index == FColumnNames.size()) return FileNameColumn;
  return FColumnNames.at(index);
}

QString TFileReader::ColumnValue(int index) const {
  if (AddFileNameColumn && index == FColumnNames.size())
    return FileNameWithoutExt ? StripFileExt(FFileName) : QFileInfo(FFileName).fileName();
  return ColumnValueNoFileName(index);
}

QString TFileReader::BadFileName() const {
  const QString extension = ExtensionOf(FFileName);
  const QString stem = FFileName.left(FFileName.size() - extension.size());
  // Example: C:/data/in.xlsx gives extension .xlsx and C:/data/in_bad.csv, while dir.v2/file has
  // no dot in its file name and gives dir.v2/file_bad.txt. The comparison is case-sensitive, so a
  // .XLSX source gets _bad.txt.
  const bool sheet = extension == u".txt" || extension == u".xls" || extension == u".xlsx";
  return stem + QStringLiteral("_bad") + (sheet ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}

void TFileReader::LogFileInfo() const {
  if (TDebugHelper::IsLogged(FFileName)) return;
  // The path is marked before the lines are written, so each path is described once per process.
  TDebugHelper::MarkLogged(FFileName);
  TLogger& log = TLog::GetLogger();
  log.Debug(FFileName);
  log.Debug(FileSizeText(FileSize(FFileName)));
  log.Debug(QString::number(FLineCount) + QStringLiteral(" lines"));
  if (LogsHeadPreview()) log.Debug(FileHeadPreview(FFileName, FLineCount));
}
