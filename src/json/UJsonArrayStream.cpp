#include "json/UJsonArrayStream.h"

#include <QFile>
#include <QStringDecoder>
#include <deque>
#include <optional>
#include <vector>

#include "json/UJsonFormatDetector.h"
#include "json/UJsonObjectReader.h"
#include "json/UdwsJSON.h"
#include "platform/UException.h"
#include "platform/UStringUtils.h"
#include "platform/UTextCodec.h"
#include "reading/UBlockTextReader.h"

// What the first pass found: where the array's elements start and how many there are.
struct TJsonArrayScan {
  qint64 Offset = 0;     // code units up to and including the array's "["
  qint64 Lines = 0;      // line feeds before that place
  qint64 LineStart = 0;  // offset of the character after the last of them
  int Depth = 0;         // containers open there, the array included
  int Count = 0;         // elements, a break counted as one more
  bool RootIsArray = false;
};

// ---------------------------------------------------------------------------------------------
// The file's text, decoded one block at a time, with its place (offset, line) and a capture of
// the text read between two points.

class TJsonTextStream {
 public:
  // 1 MiB of bytes at a time: some 2 MiB of text, small next to any element worth streaming, and
  // large enough that the per-block work does not show.
  static constexpr qint64 BlockBytes = 1 << 20;

  explicit TJsonTextStream(const QString& fileName) : FFile(fileName) {
    if (!FFile.open(QIODevice::ReadOnly))
      throw EInOutError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, FFile.errorString()));
    int bomLength = 0;
    const TTextEncoding encoding = TTextCodec::BomEncoding(FFile.peek(3), &bomLength);
    FFile.seek(bomLength);
    // Without a mark, valid UTF-8 is UTF-8; other bytes would make the whole file the legacy code
    // page, which only the end of the file can tell: such files are not streamed (Guessed).
    FGuessed = bomLength == 0;
    QStringConverter::Encoding decoding = QStringConverter::Utf8;
    if (encoding == TTextEncoding::Utf16LE) decoding = QStringConverter::Utf16LE;
    if (encoding == TTextEncoding::Utf16BE) decoding = QStringConverter::Utf16BE;
    FDecoder = QStringDecoder(decoding, QStringConverter::Flag::ConvertInitialBom);
  }

  bool AtEnd() { return FPos == FChunk.size() && !Load(); }
  // The current character; AtEnd must be false.
  char16_t Peek() const { return FChunk.at(FPos).unicode(); }
  // The rest of the block for loops that scan it themselves: they report each line feed they
  // pass with LineFeedAt and where they stopped with MoveTo.
  const char16_t* Here() const { return reinterpret_cast<const char16_t*>(FChunk.constData()) + FPos; }
  const char16_t* BlockEnd() const { return reinterpret_cast<const char16_t*>(FChunk.constData()) + FChunk.size(); }
  void MoveTo(const char16_t* at) { FPos = at - reinterpret_cast<const char16_t*>(FChunk.constData()); }
  void LineFeedAt(const char16_t* at) {
    ++FLines;
    FLineStart = FChunkOffset + (at - reinterpret_cast<const char16_t*>(FChunk.constData())) + 1;
  }
  void Advance() {
    if (FChunk.at(FPos) == u'\n') {
      ++FLines;
      FLineStart = FChunkOffset + FPos + 1;
    }
    ++FPos;
  }

  qint64 Offset() const { return FChunkOffset + FPos; }
  qint64 Lines() const { return FLines; }
  qint64 LineStart() const { return FLineStart; }
  // False once bytes without a mark turned out not to be UTF-8.
  bool Decodable() const { return !FInvalid; }
  // Reads to the end of the file to learn whether it is Decodable.
  bool DecodableToTheEnd() {
    while (!FInvalid && Load()) FPos = FChunk.size();
    return !FInvalid;
  }

  // Moves forward to a place the first pass found, without looking at the text between.
  void SkipTo(qint64 offset, qint64 lines, qint64 lineStart) {
    while (FChunkOffset + FChunk.size() < offset && Load()) FPos = FChunk.size();
    FPos = std::min<qsizetype>(offset - FChunkOffset, FChunk.size());
    FLines = lines;
    FLineStart = lineStart;
  }

  void BeginCapture() {
    FCaptured.clear();
    FCaptureFrom = FPos;
    FCapturing = true;
  }
  QString EndCapture() {
    FCaptured += QStringView(FChunk).sliced(FCaptureFrom, FPos - FCaptureFrom);
    FCapturing = false;
    return std::exchange(FCaptured, QString());
  }

 private:
  bool Load() {
    if (FCapturing) {
      FCaptured += QStringView(FChunk).sliced(FCaptureFrom);
      FCaptureFrom = 0;
    }
    FChunkOffset += FChunk.size();
    FChunk.clear();
    FPos = 0;
    while (FChunk.isEmpty()) {
      const QByteArray bytes = FFile.read(BlockBytes);
      if (bytes.isEmpty()) return false;
      FChunk = FDecoder.decode(bytes);
      if (FGuessed && FDecoder.hasError()) FInvalid = true;
    }
    return true;
  }

  QFile FFile;
  QStringDecoder FDecoder;
  bool FGuessed = false;
  bool FInvalid = false;
  QString FChunk;            // the decoded block being read
  qsizetype FPos = 0;        // the next character in FChunk
  qint64 FChunkOffset = 0;   // code units before FChunk
  qint64 FLines = 0;         // line feeds passed
  qint64 FLineStart = 0;     // offset after the last of them
  bool FCapturing = false;
  QString FCaptured;         // from earlier blocks
  qsizetype FCaptureFrom = 0;
};

namespace {

// ---------------------------------------------------------------------------------------------
// The light scanner: what the parser skips, and where a value ends, without building anything.

bool IsSpace(char16_t c) { return c == u' ' || char16_t(c - 9) <= 4; }

void SkipSpace(TJsonTextStream& text) {
  while (!text.AtEnd() && IsSpace(text.Peek())) text.Advance();
}

// At a "/", as the parser passes it: "//" up to the next CR or LF, "/*" past the next "*/" (or to
// the end), a "/" before anything else together with that character.
void SkipComment(TJsonTextStream& text) {
  text.Advance();
  if (text.AtEnd()) return;
  const char16_t c = text.Peek();
  text.Advance();
  if (c == u'/') {
    while (!text.AtEnd() && text.Peek() != u'\r' && text.Peek() != u'\n') text.Advance();
  } else if (c == u'*') {
    while (!text.AtEnd()) {
      const char16_t d = text.Peek();
      text.Advance();
      if (d == u'*' && !text.AtEnd() && text.Peek() == u'/') {
        text.Advance();
        return;
      }
    }
  }
}

void SkipSpaceAndComments(TJsonTextStream& text) {
  for (;;) {
    SkipSpace(text);
    if (text.AtEnd() || text.Peek() != u'/') return;
    SkipComment(text);
  }
}

// At a '"': past the closing one. False at the end of the text.
bool SkipString(TJsonTextStream& text) {
  text.Advance();
  while (!text.AtEnd()) {
    // Strings are most of a document: the block is scanned here, not character by character.
    const char16_t* p = text.Here();
    const char16_t* const end = text.BlockEnd();
    for (; p < end; ++p) {
      if (*p == u'"') {
        text.MoveTo(p + 1);
        return true;
      }
      if (*p == u'\n') text.LineFeedAt(p);
      if (*p != u'\\') continue;
      if (p + 1 == end) {
        // The escaped character starts the next block.
        text.MoveTo(end);
        if (text.AtEnd()) return false;
        text.Advance();
        p = nullptr;
        break;
      }
      ++p;
      if (*p == u'\n') text.LineFeedAt(p);
    }
    if (p) text.MoveTo(end);
  }
  return false;
}

// A shell literal runs verbatim up to the next "," or "}", or "]" where it is an array's element.
void SkipLiteral(TJsonTextStream& text, bool inArray) {
  text.Advance();
  while (!text.AtEnd()) {
    const char16_t c = text.Peek();
    if (c == u',' || c == u'}' || (inArray && c == u']')) return;
    text.Advance();
  }
}

bool IsLiteralStart(char16_t c) { return c == u'I' || c == u'N' || c == u'O'; }

// At the first character of a value: past its end. False when the text ends inside it. Brackets
// are matched by count, not kind: where they do not match, the parse of the span says so.
bool SkipValue(TJsonTextStream& text, bool inArray) {
  const char16_t first = text.Peek();
  if (first == u'"') return SkipString(text);
  if (IsLiteralStart(first)) {
    SkipLiteral(text, inArray);
    return !text.AtEnd();
  }
  if (first != u'{' && first != u'[') {
    // A number, a word, or a character no value starts with: one token, at least one character.
    text.Advance();
    while (!text.AtEnd()) {
      const char16_t c = text.Peek();
      if (IsSpace(c) || c == u',' || c == u']' || c == u'}' || c == u'{' || c == u'[' || c == u'"' || c == u'/') break;
      text.Advance();
    }
    return true;
  }
  std::vector<char16_t> open;  // the containers open, innermost last: 100,000 deep is 200 KB
  bool valueStart = true;      // a value may start here, so I, N and O begin a literal
  while (!text.AtEnd()) {
    // The block is scanned here; strings, comments and literals are left to their own skips.
    const char16_t* p = text.Here();
    const char16_t* const end = text.BlockEnd();
    for (; p < end; ++p) {
      const char16_t c = *p;
      if (c == u'{' || c == u'[') {
        open.push_back(c);
        valueStart = true;
      } else if (c == u'}' || c == u']') {
        open.pop_back();
        if (open.empty()) {
          text.MoveTo(p + 1);
          return true;
        }
        valueStart = false;
      } else if (c == u':' || c == u',') {
        valueStart = true;
      } else if (c == u'\n') {
        text.LineFeedAt(p);
      } else if (IsSpace(c)) {
      } else if (c == u'"' || c == u'/' || (valueStart && IsLiteralStart(c))) {
        break;
      } else {
        valueStart = false;
      }
    }
    text.MoveTo(p);
    if (p == end) continue;
    if (*p == u'"') {
      if (!SkipString(text)) return false;
      valueStart = false;
    } else if (*p == u'/') {
      SkipComment(text);
    } else {
      SkipLiteral(text, open.back() == u'[');
      valueStart = false;
    }
  }
  return false;
}

// At a '"': the decoded member name; nothing when it does not end or does not parse.
std::optional<QString> ReadName(TJsonTextStream& text) {
  text.BeginCapture();
  const bool closed = SkipString(text);
  const QString quoted = text.EndCapture();
  if (!closed) return std::nullopt;
  try {
    const std::unique_ptr<TdwsJSONValue> name = TdwsJSONValue::ParseRecord(quoted);
    return name->AsString();
  } catch (const EdwsJSONParseError&) {
    return std::nullopt;
  }
}

// After a member's value: passes the object's further members up to its "}" and answers true,
// unless one of them is named avoid (a later duplicate, which would win) or the object is not
// well formed.
bool SkipMembers(TJsonTextStream& text, const QString& avoid) {
  for (;;) {
    SkipSpace(text);
    if (text.AtEnd()) return false;
    if (text.Peek() != u',') {
      SkipSpaceAndComments(text);
      if (text.AtEnd() || text.Peek() != u'}') return false;
      text.Advance();
      return true;
    }
    text.Advance();
    SkipSpaceAndComments(text);
    if (text.AtEnd() || text.Peek() != u'"') return false;
    const std::optional<QString> name = ReadName(text);
    if (!name || *name == avoid) return false;
    SkipSpace(text);
    if (text.AtEnd() || text.Peek() != u':') return false;
    text.Advance();
    SkipSpaceAndComments(text);
    if (text.AtEnd() || !SkipValue(text, false)) return false;
  }
}

// In an object after "{": moves to the value of the member named name and answers true; false
// when there is none or the object is not well formed before it.
bool FindMember(TJsonTextStream& text, const QString& name) {
  bool afterValue = false;
  for (;;) {
    if (afterValue) {
      SkipSpace(text);
      if (text.AtEnd() || text.Peek() != u',') return false;
      text.Advance();
    }
    SkipSpaceAndComments(text);
    if (text.AtEnd() || text.Peek() != u'"') return false;
    const std::optional<QString> found = ReadName(text);
    if (!found) return false;
    SkipSpace(text);
    if (text.AtEnd() || text.Peek() != u':') return false;
    text.Advance();
    SkipSpaceAndComments(text);
    if (text.AtEnd()) return false;
    if (*found == name) return true;
    if (!SkipValue(text, false)) return false;
    afterValue = true;
  }
}

// One step through the array's elements.
enum class TStep { Element, End, Broken };

struct TElement {
  qint64 Offset = 0, Lines = 0, LineStart = 0;  // where it starts
  char16_t First = 0;
  bool Cut = false;  // the text ended inside it
  QString Text;      // with capture
  QString Error;     // of a break
};

// The next element after "[" (or after the element before, afterElement): its bounds, the end of
// the array, or a break (text there is no "," or "]"), worded as the parser words it.
TStep NextElement(TJsonTextStream& text, bool& afterElement, bool capture, TElement& element) {
  element = TElement();
  const auto broken = [&] {
    element.Offset = text.Offset();
    element.Lines = text.Lines();
    element.LineStart = text.LineStart();
    const char16_t c = text.AtEnd() ? 0 : text.Peek();
    element.Error = JsonParseErrorAt("Invalid array termination character \"%1\"", c, element.Offset, element.Lines,
                                     element.Offset - element.LineStart)
                        .Message();
    if (capture) {
      // The rest of the line, enough to see what stands there.
      text.BeginCapture();
      while (!text.AtEnd() && text.Peek() != u'\n' && text.Offset() - element.Offset < 4096) text.Advance();
      element.Text = text.EndCapture();
    }
    return TStep::Broken;
  };
  const auto closed = [&] {
    SkipSpaceAndComments(text);
    if (text.AtEnd() || text.Peek() != u']') return broken();
    text.Advance();
    return TStep::End;
  };
  if (afterElement) {
    SkipSpace(text);
    if (text.AtEnd() || text.Peek() != u',') return closed();
    text.Advance();
  }
  SkipSpaceAndComments(text);
  if (text.AtEnd() || text.Peek() == u']' || text.Peek() == u'}') return closed();
  element.Offset = text.Offset();
  element.Lines = text.Lines();
  element.LineStart = text.LineStart();
  element.First = text.Peek();
  if (capture) text.BeginCapture();
  element.Cut = !SkipValue(text, true);
  if (capture) element.Text = text.EndCapture();
  afterElement = true;
  return TStep::Element;
}

// The first pass: the array the member names lead to, its elements counted. Nothing when the
// stream cannot give what the whole document's parse gives.
std::optional<TJsonArrayScan> ScanArray(const QString& fileName, const QStringList& names) {
  TJsonTextStream text(fileName);
  TJsonArrayScan scan;
  scan.RootIsArray = names.isEmpty();
  SkipSpaceAndComments(text);
  for (const QString& name : names) {
    if (text.AtEnd() || text.Peek() != u'{') return std::nullopt;
    text.Advance();
    ++scan.Depth;
    if (!FindMember(text, name)) return std::nullopt;
  }
  if (text.AtEnd() || text.Peek() != u'[') return std::nullopt;
  text.Advance();
  ++scan.Depth;
  scan.Offset = text.Offset();
  scan.Lines = text.Lines();
  scan.LineStart = text.LineStart();

  bool afterElement = false;
  TElement element;
  for (;;) {
    const TStep step = NextElement(text, afterElement, false, element);
    // A first element that is no object makes the whole array one value: the parse's business.
    if (scan.Count == 0 && (step != TStep::Element || element.First != u'{')) return std::nullopt;
    if (step == TStep::End) break;
    ++scan.Count;
    if (step == TStep::Broken || element.Cut) return text.DecodableToTheEnd() ? std::optional(scan) : std::nullopt;
  }
  // The rest of the document: no later member of a name on the path (the last one wins), and
  // nothing after the document.
  for (qsizetype level = names.size() - 1; level >= 0; --level)
    if (!SkipMembers(text, names.at(level))) return std::nullopt;
  SkipSpaceAndComments(text);
  if (!text.AtEnd() || !text.Decodable()) return std::nullopt;
  return scan;
}

// The document's text with every array cut after its first eleven elements (what names columns
// and fills a preview); nothing when the file does not hold one document and nothing after it.
std::optional<QString> HeadText(const QString& fileName) {
  constexpr int KeptElements = 11;
  TJsonTextStream text(fileName);
  SkipSpaceAndComments(text);
  if (text.AtEnd() || (text.Peek() != u'{' && text.Peek() != u'[')) return std::nullopt;
  struct TOpen {
    char16_t Kind;
    int Elements;
  };
  std::vector<TOpen> open;
  QString head;
  bool valueStart = true;
  text.BeginCapture();
  while (!text.AtEnd()) {
    const char16_t c = text.Peek();
    const bool inArray = !open.empty() && open.back().Kind == u'[';
    if (inArray && valueStart && c != u']' && c != u'/' && !IsSpace(c) && ++open.back().Elements > KeptElements) {
      // The rest of the array, up to its "]": passed, not kept.
      head += text.EndCapture();
      for (;;) {
        if (!SkipValue(text, true)) return std::nullopt;
        SkipSpaceAndComments(text);
        if (!text.AtEnd() && text.Peek() == u',') {
          text.Advance();
          SkipSpaceAndComments(text);
        }
        if (text.AtEnd()) return std::nullopt;
        if (text.Peek() == u']') break;
      }
      text.BeginCapture();
      valueStart = false;
      continue;
    }
    if (c == u'"') {
      if (!SkipString(text)) return std::nullopt;
      valueStart = false;
    } else if (c == u'{' || c == u'[') {
      open.push_back({c, 0});
      text.Advance();
      valueStart = true;
    } else if (c == u'}' || c == u']') {
      text.Advance();
      open.pop_back();
      if (open.empty()) break;
      valueStart = false;
    } else if (c == u':' || c == u',') {
      text.Advance();
      valueStart = true;
    } else if (c == u'/') {
      SkipComment(text);
    } else if (IsSpace(c)) {
      text.Advance();
    } else if (valueStart && IsLiteralStart(c)) {
      SkipLiteral(text, inArray);
      valueStart = false;
    } else {
      text.Advance();
      valueStart = false;
    }
  }
  if (!open.empty()) return std::nullopt;
  head += text.EndCapture();
  SkipSpaceAndComments(text);
  if (!text.AtEnd() || !text.Decodable()) return std::nullopt;
  return head;
}

// The member names of a path, or nothing for a path the stream does not take (element indexes).
std::optional<QStringList> PathNames(const QString& dataItem) {
  QStringList names;
  if (dataItem.isEmpty()) return names;
  for (const QString& element : SplitString(dataItem, QStringLiteral("|"))) {
    if (element == u"{}" || element == u"[]") continue;
    if (element.contains(u'^')) return std::nullopt;
    names.append(element);
  }
  return names;
}

// First passes per file version and path, the verdict "not streamed" included, so that opening the
// same file again reads it once more at most for its rows. As many as the record-reader cache.
struct TScanEntry {
  QString Key;
  QString Version;
  std::shared_ptr<const TJsonArrayScan> Scan;  // null: parse the whole document
};

std::deque<TScanEntry>& Scans() {
  static std::deque<TScanEntry> scans;
  return scans;
}

constexpr size_t MaxScans = 21;

bool StreamingEnabled = true;

struct THeadEntry {
  QString FileName;
  QString Version;
  std::unique_ptr<TJsonObjectReader> Reader;  // null: parse the whole document
};

std::deque<THeadEntry>& Heads() {
  static std::deque<THeadEntry> heads;
  return heads;
}

bool IsLineLayout(const QString& fileName) {
  TJsonFormatDetector& detector = TJsonFormatDetector::Instance();
  return detector.IsOneLineFormat(fileName) || detector.IsMultipleLineFormat(fileName);
}

std::shared_ptr<const TJsonArrayScan> CachedScan(const QString& fileName, const QString& dataItem) {
  // The path as given: " " names the member "", "" the records themselves.
  const QString key = fileName + u'\n' + dataItem;
  const QString version = FileVersionText(fileName);
  auto& scans = Scans();
  for (const TScanEntry& entry : scans)
    if (entry.Key == key && entry.Version == version) return entry.Scan;
  std::shared_ptr<const TJsonArrayScan> scan;
  const std::optional<QStringList> names = PathNames(dataItem);
  if (names && !IsLineLayout(fileName)) {
    if (std::optional<TJsonArrayScan> found = ScanArray(fileName, *names))
      scan = std::make_shared<const TJsonArrayScan>(*found);
  }
  std::erase_if(scans, [&](const TScanEntry& entry) { return entry.Key == key; });
  if (scans.size() >= MaxScans) scans.pop_front();
  scans.push_back({key, version, scan});
  return scan;
}

}  // namespace

std::unique_ptr<TJsonArrayStream> TJsonArrayStream::Open(const QString& fileName, const QString& dataItem) {
  if (!StreamingEnabled) return nullptr;
  std::shared_ptr<const TJsonArrayScan> scan = CachedScan(fileName, dataItem);
  if (!scan) return nullptr;
  return std::unique_ptr<TJsonArrayStream>(new TJsonArrayStream(fileName, std::move(scan)));
}

void TJsonArrayStream::ClearScans() {
  Scans().clear();
  Heads().clear();
}

TJsonObjectReader* TJsonArrayStream::HeadReader(const QString& fileName) {
  if (!StreamingEnabled || FileSize(fileName) <= HeadAbove) return nullptr;
  const QString version = FileVersionText(fileName);
  auto& heads = Heads();
  for (const THeadEntry& entry : heads)
    if (entry.FileName == fileName && entry.Version == version) return entry.Reader.get();
  std::unique_ptr<TJsonObjectReader> reader;
  if (!IsLineLayout(fileName)) {
    if (const std::optional<QString> head = HeadText(fileName)) {
      try {
        reader = std::make_unique<TWholeJsonObjectReader>(fileName, TdwsJSONValue::ParseRecord(*head));
      } catch (const EdwsJSONParseError&) {
        // The whole document's parse names the fault at its place in the file.
      }
    }
  }
  TJsonObjectReader* result = reader.get();
  std::erase_if(heads, [&](const THeadEntry& entry) { return entry.FileName == fileName; });
  if (heads.size() >= MaxScans) heads.pop_front();
  heads.push_back({fileName, version, std::move(reader)});
  return result;
}

void TJsonArrayStream::SetEnabled(bool enabled) { StreamingEnabled = enabled; }

TJsonArrayStream::TJsonArrayStream(QString fileName, std::shared_ptr<const TJsonArrayScan> scan)
    : FFileName(std::move(fileName)), FScan(std::move(scan)) {}

TJsonArrayStream::~TJsonArrayStream() = default;

int TJsonArrayStream::RecordCount() const { return FScan->Count; }

bool TJsonArrayStream::RootIsArray() const { return FScan->RootIsArray; }

void TJsonArrayStream::Rewind() {
  FText = std::make_unique<TJsonTextStream>(FFileName);
  FText->SkipTo(FScan->Offset, FScan->Lines, FScan->LineStart);
  FAfterElement = false;
  FEnded = false;
  FReadCount = 0;
  FRecordText.clear();
  FError.clear();
  FValue.reset();
}

bool TJsonArrayStream::Next(bool parse) {
  if (!FText) Rewind();
  FRecordText.clear();
  FError.clear();
  FValue.reset();
  if (FEnded) return false;
  ++FReadCount;
  ReadElement(parse);
  if (FEnded && FRecordText.isEmpty() && FError.isEmpty()) {
    --FReadCount;
    return false;
  }
  return true;
}

void TJsonArrayStream::ReadElement(bool parse) {
  TElement element;
  const TStep step = NextElement(*FText, FAfterElement, true, element);
  QString error;
  if (step == TStep::End) {
    FEnded = true;
    return;
  }
  FRecordText = std::move(element.Text);
  if (step == TStep::Broken) {
    FEnded = true;
    error = element.Error;
  } else {
    FEnded = element.Cut;
    if (!parse) return;
    const TJsonTextOrigin origin{element.Offset, element.Lines, element.Offset - element.LineStart, FScan->Depth};
    try {
      FValue = TdwsJSONValue::ParseRecord(FRecordText, origin);
      if (element.Cut) {
        // A value the end of the file completes (a number, say) still leaves the array open.
        error = JsonParseErrorAt("Invalid array termination character \"%1\"", 0, FText->Offset(), FText->Lines(),
                                 FText->Offset() - FText->LineStart())
                    .Message();
      } else if (JsonValueType(FValue.get()) != jvtObject) {
        error = JsonParseErrorAt("Element is not a JSON object", 0, element.Offset, element.Lines,
                                 element.Offset - element.LineStart)
                    .Message();
      }
    } catch (const EdwsJSONParseError& parseError) {
      error = parseError.Message();
    }
  }
  if (!error.isEmpty())
    FError = error + QStringLiteral("\r\nCan not parse JSON on line ") + QString::number(element.Lines + 1) +
             QStringLiteral(" in file \"") + EscapeControlChars(FFileName) + u'"';
}

std::unique_ptr<TdwsJSONValue> TJsonArrayStream::TakeValue() { return std::move(FValue); }
