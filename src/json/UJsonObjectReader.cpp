#include "json/UJsonObjectReader.h"

#include <QFile>
#include <limits>

#include "app/ULogger.h"
#include "json/UBlockTextReader.h"
#include "json/UJsonFormatDetector.h"
#include "json/UdwsJSON.h"
#include "platform/UException.h"
#include "platform/UStringUtils.h"
#include "platform/UTextCodec.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

std::unique_ptr<TBlockTextReader> OpenBlockReader(const QString& fileName) {
  auto reader = std::make_unique<TBlockTextReader>();
  reader->Open(fileName);
  reader->SetEncodingName(QString());
  reader->SetStartPosition(0);
  return reader;
}

int ClampToInt(qint64 count) {
  return static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

// The whole file as text: by its byte order mark, else valid UTF-8 as UTF-8 and other bytes in
// the legacy code page.
QString LoadDocumentText(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
  return TTextCodec::DecodeWithBom(file.readAll());
}

}  // namespace

bool IsCommentLine(const QString& line) {
  return line.startsWith(u'#') || line.startsWith(QStringLiteral("//")) ||
         (line.startsWith(QStringLiteral("/*")) && line.endsWith(QStringLiteral("*/")));
}

QString NormalizeJsonText(const QString& fileName) {
  QString text = LoadTextFile(fileName).trimmed();
  if (text.isEmpty()) return text;
  if (text.front() == u'{') {
    const QString rest = TextAfter(text, QStringLiteral("{")).trimmed();
    return rest.startsWith(u'[') ? RemoveTrailingChar(rest, u'}') : text;
  }
  if (text.startsWith(QStringLiteral("data("))) return RemoveTrailingChar(TextAfter(text, QStringLiteral("data(")), u')');
  if (text.front() == u'#') {
    while (text.startsWith(u'#')) text = TextAfter(text, QStringLiteral("\n")).trimmed();
    return text;
  }
  if (text.front() != u'[') return u'{' + TextAfter(text, QStringLiteral("{"));
  return text;
}

TJsonObjectReader::TJsonObjectReader(QString fileName) : FFileName(std::move(fileName)) {}

TJsonObjectReader::~TJsonObjectReader() = default;

std::unique_ptr<TJsonObjectReader> TJsonObjectReader::CreateReader(const QString& fileName) {
  TJsonFormatDetector& detector = TJsonFormatDetector::Instance();
  if (detector.IsOneLineFormat(fileName)) return std::make_unique<TOneLineJsonObjectReader>(fileName);
  if (detector.IsMultipleLineFormat(fileName)) return std::make_unique<TMultipleLineJsonObjectReader>(fileName);
  return std::make_unique<TWholeJsonObjectReader>(fileName);
}

void TJsonObjectReader::Reset() {
  FReadCount = 0;
  FRecordText.clear();
}

void TJsonObjectReader::MoveTo(int n) {
  Reset();
  Next();
  // Past the last record every further Next reads nothing: stop there, so that a path such as
  // []^2000000000 does not spin through two billion empty reads.
  for (int i = 0; i < n && FReadCount <= FRecordCount; ++i) Next();
}

void TJsonObjectReader::ParseRootFromRecord() { FRootValue = TdwsJSONValue::ParseString(FRecordText.trimmed()); }

TOneLineJsonObjectReader::TOneLineJsonObjectReader(const QString& fileName)
    : TJsonObjectReader(fileName), FReader(OpenBlockReader(fileName)) {
  CountRecords();
  Next();
  ParseRootFromRecord();
}

TOneLineJsonObjectReader::~TOneLineJsonObjectReader() = default;

void TOneLineJsonObjectReader::CountRecords() {
  FCommentLineCount = 0;
  while (FReader->HasMoreLines() && FReader->ReadLine().trimmed().startsWith(u'#')) ++FCommentLineCount;
  FRecordCount = ClampToInt(TFileLineCountCache::GetLineCount(FFileName) - FCommentLineCount);
  Reset();
}

qint64 TOneLineJsonObjectReader::LineNo() const { return FReader->LinesRead(); }

void TOneLineJsonObjectReader::Reset() {
  TJsonObjectReader::Reset();
  FReader->Rewind();
}

void TOneLineJsonObjectReader::Next() {
  QString line = FReader->ReadLine().trimmed();
  if (FReadCount == 0) {
    while (line.startsWith(u'#')) {
      if (!FReader->HasMoreLines()) {
        line.clear();
        break;
      }
      line = FReader->ReadLine().trimmed();
    }
  }
  FRecordText = line;
  ++FReadCount;
}

TMultipleLineJsonObjectReader::TMultipleLineJsonObjectReader(const QString& fileName)
    : TJsonObjectReader(fileName), FReader(OpenBlockReader(fileName)) {
  CountRecords();
  Next();
  ParseRootFromRecord();
}

TMultipleLineJsonObjectReader::~TMultipleLineJsonObjectReader() = default;

void TMultipleLineJsonObjectReader::CountRecords() {
  Reset();
  int count = 0;
  while (FReader->HasMoreLines() || !FPendingLine.isEmpty()) {
    Next();
    ++count;
  }
  FRecordCount = count;
  Reset();
}

qint64 TMultipleLineJsonObjectReader::LineNo() const { return FReader->LinesRead(); }

void TMultipleLineJsonObjectReader::Reset() {
  TJsonObjectReader::Reset();
  FPendingLine.clear();
  FReader->Rewind();
}

void TMultipleLineJsonObjectReader::Next() {
  FRecordLineCount = 0;
  FRecordText.clear();
  if (!FPendingLine.isEmpty()) {
    FRecordText = FPendingLine + CrLf;
    FRecordLineCount = 1;
    FPendingLine.clear();
  }
  while (FReader->HasMoreLines()) {
    const QString line = TrimRight(FReader->ReadLine());
    // Comment and blank lines before the first record's "{" are not part of it: the layout
    // detection skipped them, and a "#" line would make the record unparsable.
    if (FRecordText.isEmpty() && (line.trimmed().isEmpty() || IsCommentLine(line.trimmed()))) continue;
    FRecordText += line + CrLf;
    ++FRecordLineCount;
    if (line != u"}" && line != u"},") continue;
    QString lookAhead;
    while (FReader->HasMoreLines()) {
      const QString candidate = FReader->ReadLine();
      const QString trimmed = candidate.trimmed();
      if (trimmed.isEmpty() || IsCommentLine(trimmed)) continue;
      lookAhead = TrimRight(candidate);
      break;
    }
    if (lookAhead == u"{") {
      FPendingLine = lookAhead;
      break;
    }
  }
  ++FReadCount;
}

TWholeJsonObjectReader::TWholeJsonObjectReader(const QString& fileName) : TJsonObjectReader(fileName) {
  ParseFirstAttempt();
  CountRecords();
}

void TWholeJsonObjectReader::ParseFirstAttempt() {
  QString firstError;
  try {
    const QString text = LoadDocumentText(FFileName);
    FRootValue = TdwsJSONValue::ParseString(text);
    // Meant for text that spills past its first value; a two-line array ("[1,\n2]") is valid JSON
    // and must not be rejected, so a closing "]" passes as well as "}".
    const QString trimmed = text.trimmed();
    if (FRootValue && FRootValue->LineCount() == 1 && !trimmed.endsWith(u'}') && !trimmed.endsWith(u']'))
      throw Exception(QStringLiteral("File \"%1\" maybe not a valid JSON file.").arg(FFileName));
    if (FRootValue) return;
  } catch (const Exception& error) {
    if (error.Message().contains(QStringLiteral("maybe not a valid JSON file"))) throw;
    FRootValue.reset();
    firstError = error.Message();
    TLog::GetLogger().Debug(QStringLiteral("ParseFile Exception: ") + firstError);
  }
  try {
    FRootValue = TdwsJSONValue::ParseString(NormalizeJsonText(FFileName));
  } catch (const EdwsJSONParseError&) {
    throw;
  } catch (const Exception&) {
    if (firstError.isEmpty()) throw;
    throw Exception(firstError);
  }
}
