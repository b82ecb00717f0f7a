#include "json/UJsonObjectReader.h"

#include <QFile>
#include <limits>

#include "json/UJsonFormatDetector.h"
#include "json/UdwsJSON.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UStringUtils.h"
#include "platform/UTextCodec.h"
#include "reading/UBlockTextReader.h"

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

bool IsClosingLine(const QString& line) { return line == u"}" || line == u"},"; }

// What a file that is neither JSON Lines nor the multiple-line layout holds: one document, or
// several values one after another.
struct TDocumentScan {
  QString Text;
  std::unique_ptr<TdwsJSONValue> First;
  QList<TValueSequenceJsonObjectReader::TSpan> Spans;  // more than one: a value sequence
};

// Parses the first value of text and finds out what follows it: nothing (one document), further
// values (a sequence), or text that is no value (a parse error naming its place, thrown). Values
// of a sequence after the second that do not parse become records of their own.
TDocumentScan ScanDocument(QString text) {
  TDocumentScan scan;
  scan.Text = std::move(text);
  TJsonValueSequence sequence(scan.Text);
  if (!sequence.HasMore()) return scan;
  const int firstLine = sequence.LineNo();
  const qsizetype firstOffset = sequence.Offset();
  scan.First = sequence.Next();
  scan.Spans.append({firstOffset, sequence.Offset() - firstOffset, firstLine});
  if (!sequence.HasMore()) return scan;
  bool sequenceShown = false;
  while (sequence.HasMore()) {
    const qsizetype offset = sequence.Offset();
    const int line = sequence.LineNo();
    try {
      sequence.Next();
    } catch (const EdwsJSONParseError&) {
      // Text that does not even start like a record is the document's own fault ({"a":1}
      // followed by junk) unless the file has already shown itself a sequence.
      const QChar start = scan.Text.at(offset);
      if (!sequenceShown && start != u'{' && start != u'[') throw;
      const qsizetype next = sequence.NextRecordStart(offset);
      scan.Spans.append({offset, next - offset, line});
      sequence.SkipTo(next);
      continue;
    }
    sequenceShown = true;
    scan.Spans.append({offset, sequence.Offset() - offset, line});
  }
  return scan;
}

// A scan of the file as it stands, or, when that fails, of the text NormalizeJsonText mends from
// it. Throws the second attempt's error.
TDocumentScan ScanDocumentFile(const QString& fileName) {
  QString firstError;
  try {
    // Text after the value that is no value fails the scan with its place; the old guess from the
    // file's last character ("maybe not a valid JSON file") is not needed for that, and rejected
    // a valid document followed by a comment.
    TDocumentScan scan = ScanDocument(LoadDocumentText(fileName));
    if (scan.First) return scan;
  } catch (const Exception& error) {
    firstError = error.Message();
    TLog::GetLogger().Debug(QStringLiteral("ParseFile Exception: ") + firstError);
  }
  try {
    return ScanDocument(NormalizeJsonText(fileName));
  } catch (const EdwsJSONParseError&) {
    throw;
  } catch (const Exception&) {
    if (firstError.isEmpty()) throw;
    throw Exception(firstError);
  }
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
  if (text.startsWith(QStringLiteral("data("))) {
    // The wrapper of a script ends ")" or ");".
    return RemoveTrailingChar(RemoveTrailingChar(TextAfter(text, QStringLiteral("data(")), u';').trimmed(), u')');
  }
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
  TDocumentScan scan = ScanDocumentFile(fileName);
  if (!scan.First) throw Exception(QStringLiteral("The file is empty: ") + EscapeControlChars(fileName));
  if (scan.Spans.size() > 1)
    return std::make_unique<TValueSequenceJsonObjectReader>(fileName, std::move(scan.Text), std::move(scan.Spans),
                                                            std::move(scan.First));
  return std::make_unique<TWholeJsonObjectReader>(fileName, std::move(scan.First));
}

void TJsonObjectReader::Reset() {
  FReadCount = 0;
  FEndReached = false;
  FRecordText.clear();
}

void TJsonObjectReader::MoveTo(int n) {
  Reset();
  Next();
  // Past the last record every further Next reads nothing: stop there, so that a path such as
  // []^2000000000 does not spin through two billion empty reads.
  for (int i = 0; i < n && FReadCount <= FRecordCount; ++i) Next();
}

void TJsonObjectReader::ParseRootFromRecord() {
  FFirstRecordError.clear();
  try {
    FRootValue = TdwsJSONValue::ParseRecord(FRecordText);
  } catch (const EdwsJSONParseError& error) {
    FRootValue.reset();
    FFirstRecordError = error.Message();
  }
}

void TJsonObjectReader::RequireRecords() const {
  if (FRecordCount <= 0) throw Exception(QStringLiteral("The file is empty: ") + EscapeControlChars(FFileName));
}

TOneLineJsonObjectReader::TOneLineJsonObjectReader(const QString& fileName)
    : TJsonObjectReader(fileName), FReader(OpenBlockReader(fileName)) {
  CountRecords();
  RequireRecords();
  Next();
  ParseRootFromRecord();
}

TOneLineJsonObjectReader::~TOneLineJsonObjectReader() = default;

void TOneLineJsonObjectReader::CountRecords() {
  FCommentLineCount = 0;
  while (FReader->HasMoreLines()) {
    const QString line = FReader->ReadLine();
    if (IsBlankLine(line)) continue;
    if (!IsCommentLine(line.trimmed())) break;
    ++FCommentLineCount;
  }
  const qint64 lines = TFileLineCountCache::GetNonBlankLineCount(FFileName);
  FRecordCount = ClampToInt(lines - FCommentLineCount);
  Reset();
}

qint64 TOneLineJsonObjectReader::LineNo() const { return FReader->LinesRead(); }

void TOneLineJsonObjectReader::Reset() {
  TJsonObjectReader::Reset();
  FReader->Rewind();
}

void TOneLineJsonObjectReader::Next() {
  const bool first = FReadCount == 0;
  ++FReadCount;
  while (FReader->HasMoreLines()) {
    const QString line = FReader->ReadLine();
    // The same test as the count's: only ASCII white space makes a line blank.
    if (IsBlankLine(line)) continue;
    const QString trimmed = line.trimmed();
    if (first && IsCommentLine(trimmed)) continue;
    FRecordText = trimmed;
    FEndReached = false;
    return;
  }
  FRecordText.clear();
  FEndReached = true;
}

TMultipleLineJsonObjectReader::TMultipleLineJsonObjectReader(const QString& fileName)
    : TJsonObjectReader(fileName), FReader(OpenBlockReader(fileName)) {
  CountRecords();
  RequireRecords();
  Next();
  ParseRootFromRecord();
}

TMultipleLineJsonObjectReader::~TMultipleLineJsonObjectReader() = default;

void TMultipleLineJsonObjectReader::CountRecords() {
  Reset();
  int count = 0;
  while (FReader->HasMoreLines() || !FPendingLine.isEmpty()) {
    Next();
    if (!FEndReached) ++count;
  }
  FRecordCount = count;
  Reset();
}

qint64 TMultipleLineJsonObjectReader::LineNo() const { return FRecordStartLine; }

void TMultipleLineJsonObjectReader::Reset() {
  TJsonObjectReader::Reset();
  FPendingLine.clear();
  FReader->Rewind();
}

void TMultipleLineJsonObjectReader::Next() {
  FRecordLineCount = 0;
  FRecordText.clear();
  ++FReadCount;
  if (!FPendingLine.isEmpty()) {
    FRecordText = FPendingLine + CrLf;
    FRecordLineCount = 1;
    FRecordStartLine = FPendingLineNo;
    FPendingLine.clear();
  }
  bool closed = false;  // the last line of the record so far is "}" or "},"
  QString held;         // blank and comment lines after such a line: between records, or inside one
  int heldLines = 0;
  while (FReader->HasMoreLines()) {
    const QString line = TrimRight(FReader->ReadLine());
    const QString trimmed = line.trimmed();
    const bool skippable = trimmed.isEmpty() || IsCommentLine(trimmed);
    // Comment and blank lines before the first record's "{" are not part of it: the layout
    // detection skipped them, and a "#" line would make the record unparsable.
    if (FRecordText.isEmpty() && skippable) continue;
    if (FRecordText.isEmpty()) FRecordStartLine = FReader->LinesRead();
    if (closed) {
      if (skippable) {
        held += line + CrLf;
        ++heldLines;
        continue;
      }
      if (line == u"{") {
        FPendingLine = line;
        FPendingLineNo = FReader->LinesRead();
        break;
      }
      // Not the next record after all: the held lines and this one belong to the record.
      FRecordText += held;
      FRecordLineCount += heldLines;
      held.clear();
      heldLines = 0;
    }
    FRecordText += line + CrLf;
    ++FRecordLineCount;
    closed = IsClosingLine(line);
  }
  FEndReached = FRecordText.isEmpty();
}

TWholeJsonObjectReader::TWholeJsonObjectReader(const QString& fileName, std::unique_ptr<TdwsJSONValue> root)
    : TJsonObjectReader(fileName) {
  FRootValue = std::move(root);
  CountRecords();
}

TValueSequenceJsonObjectReader::TValueSequenceJsonObjectReader(const QString& fileName, QString text,
                                                               QList<TSpan> spans, std::unique_ptr<TdwsJSONValue> first)
    : TJsonObjectReader(fileName), FText(std::move(text)), FSpans(std::move(spans)) {
  Q_ASSERT(!FSpans.isEmpty() && first);
  CountRecords();
  Next();
  FRootValue = std::move(first);
}

TValueSequenceJsonObjectReader::~TValueSequenceJsonObjectReader() = default;

qint64 TValueSequenceJsonObjectReader::LineNo() const {
  const qsizetype index = qsizetype(FReadCount) - 1;
  return index >= 0 && index < FSpans.size() ? FSpans.at(index).Line : 0;
}

void TValueSequenceJsonObjectReader::Next() {
  const qsizetype index = FReadCount++;
  if (index >= FSpans.size()) {
    FRecordText.clear();
    FEndReached = true;
    return;
  }
  const TSpan& span = FSpans.at(index);
  FRecordText = FText.mid(span.Offset, span.Length).trimmed();
  FEndReached = false;
}
