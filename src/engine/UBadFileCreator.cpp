/*
 * Writes rejected records through a text writer set to UTF-8 with BOM and write-through. Init must
 * come first: it binds the reader, the columns and the header choice. The first WriteRecord opens
 * the file, falling back to the documents folder. Each record becomes either the reader's own text
 * or a line of quoted values. Finish closes the file and removes it when no row was written. Open
 * and write failures go through Missed, which logs and counts them.
 */
#include "engine/UBadFileCreator.h"

#include <QFile>
#include <QFileInfo>

#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UUserFolders.h"
#include "reading/UDataReader.h"
#include "writing/UTxtWriter.h"

namespace {

// Creating the file, empty but for one line break, is the test that the folder takes files.
bool CanCreate(const QString& fileName) {
  QFile file(fileName);
  // The probe truncates any existing file of that name, which BeforeWork then writes over.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("\r\n") == 2;
}

}  // namespace

TBadFileCreator::TBadFileCreator() : FWriter(std::make_unique<TTxtWriter>()) {
  FWriter->SetEncoding(QStringLiteral("UTF-8 + BOM"));
  FWriter->WriteThrough = true;
}

TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::Init(TDataReader* reader) {
  FReader = reader;
  FFileName = reader->BadFileName();
  FWriter->SetDelimiter(QStringLiteral(","));
  FWriter->SetQuote(QStringLiteral("\""));
  FRecordTexts = reader->HasRecordText();
  // Raw record texts get no header, so the file can be loaded again as a source.
  FWriter->SetWriteHeader(reader->HasFieldNames() && !FRecordTexts);
  QStringList names;
  FColumnCount = reader->ColumnCount();
  for (int i = 0; i < FColumnCount; ++i) names.append(reader->ColumnName(i));
  FWriter->SetFieldNames(names);
  FWriter->SetTypeLookupNames(names);
}

void TBadFileCreator::OpenFile() {
  FHasRows = false;
  if (!CanCreate(FFileName))
    FFileName = GetUserDocumentsFolder(QStringLiteral("Quillmarrow")) + QFileInfo(FFileName).fileName();
  FWriter->SetFileName(FFileName);
  FWriter->BeforeWork();
  // FOpened is set only after BeforeWork succeeds. A failed open is retried at the next record,
  // and each failure counts as one missed row.
  FOpened = true;
}

void TBadFileCreator::WriteBadRow() {
  TRecordCopy record;
  try {
    record = FReader->CopyRecord();
  } catch (const std::exception& error) {
    TLog::GetLogger().Debug(QStringLiteral("Write bad file error: ") + ExceptionMessage(error));
    return;
  }
  WriteRecord(record);
}

void TBadFileCreator::WriteRecord(const TRecordCopy& record) {
  if (!FOpened) {
    try {
      OpenFile();
    } catch (const std::exception& error) {
      Missed(QStringLiteral("Create bad file error: "), error);
      return;
    }
  }
  try {
    if (FRecordTexts) {
      const QString text = FReader->RecordText(record);
      // The text's own line end is kept; CRLF is added only when the text does not end with "\n".
      FWriter->WriteText(text.endsWith(u'\n') ? text : text + QStringLiteral("\r\n"));
    } else {
      FWriter->StartRecord();
      for (int i = 0; i < FColumnCount; ++i) FWriter->SetValue(i, record.Values.value(i));
      FWriter->Write();
    }
    FHasRows = true;
  } catch (const std::exception& error) {
    Missed(QStringLiteral("Write bad file error: "), error);
  }
}

void TBadFileCreator::Missed(const QString& what, const std::exception& error) {
  TLog::GetLogger().Debug(what + ExceptionMessage(error));
  // Every miss is counted, but only the first one's reason is kept.
  if (FMissedRows++ == 0) FMissReason = ExceptionMessage(error);
}

void TBadFileCreator::Finish() {
  if (FOpened) {
    try {
      FWriter->AfterWork();
    } catch (const std::exception& error) {
      TLog::GetLogger().Debug(QStringLiteral("Close bad file error: ") + ExceptionMessage(error));
    }
    // Cleared even when AfterWork throws, so the next run opens the file afresh.
    FOpened = false;
  }
  // When nothing was written, any file of that name is removed, including the probe's one line
  // break.
  if (!FHasRows && !FFileName.isEmpty()) QFile::remove(FFileName);
}
