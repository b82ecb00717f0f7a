#include "json/UdwsJSON.h"

#include <QFile>
#include <QVarLengthArray>
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/UStringUtils.h"
#include "platform/UTextCodec.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------------------------
// The document: one bump allocator per parse that holds every value, member table, element table
// and text of the tree. Values are never destroyed one by one (they own nothing outside the
// document), so freeing a tree of any size or depth is freeing a handful of blocks.

class TJsonDocument {
 public:
  int LineCount = 0;  // of the root: line feeds passed up to the end of the first value
  // The strings long texts of the document point into: the parsed text itself (first, when
  // SourceKept) and long strings that needed a copy of their own (those with escapes).
  std::vector<QString> Texts;
  bool SourceKept = false;

  // text as a string: a slice of the string it lies in, else a copy.
  QString SharedText(QStringView text) const {
    for (const QString& held : Texts) {
      const char16_t* begin = reinterpret_cast<const char16_t*>(held.constData());
      if (text.utf16() >= begin && text.utf16() + text.size() <= begin + held.size()) return SharedSlice(held, text);
    }
    return text.toString();
  }

  // One allocation holds the document and its first block, sized from the text so that a JSON
  // Lines record (3 to 4 bytes of tree per character of text) needs no second block.
  static TJsonDocument* Create(qsizetype textLength) {
    const size_t wanted = size_t(std::clamp<qsizetype>(textLength * 6 + 256, 1024, 1 << 20));
    void* memory = ::operator new(sizeof(TJsonDocument) + wanted);
    auto* document = new (memory) TJsonDocument();
    document->FTop = static_cast<char*>(memory) + sizeof(TJsonDocument);
    document->FEnd = document->FTop + wanted;
    return document;
  }

  static void Destroy(TJsonDocument* document) {
    for (TBlock* block = document->FBlocks; block;) {
      TBlock* next = block->Next;
      ::operator delete(block);
      block = next;
    }
    document->~TJsonDocument();
    ::operator delete(document);
  }

  void* Allocate(size_t size, size_t align = alignof(void*)) {
    const size_t padding = size_t(-reinterpret_cast<uintptr_t>(FTop)) & (align - 1);
    if (size_t(FEnd - FTop) < size + padding) return AllocateInNewBlock(size, align);
    char* result = FTop + padding;
    FTop = result + size;
    return result;
  }

  char16_t* AllocateText(qsizetype length) {
    return static_cast<char16_t*>(Allocate(size_t(length) * sizeof(char16_t), alignof(char16_t)));
  }

 private:
  struct TBlock {
    TBlock* Next;
  };
  // Blocks of at most 1 MiB come from the heap and are reused by the next parse; larger ones
  // would be mapped and unmapped by the allocator, paying a page fault every 4 KiB each time.
  static constexpr size_t MaxBlockSize = size_t(1) << 20;

  TJsonDocument() = default;
  ~TJsonDocument() = default;

  void* AllocateInNewBlock(size_t size, size_t align) {
    const size_t wanted = std::max(FNextBlockSize, size + align + sizeof(TBlock));
    FNextBlockSize = std::min(FNextBlockSize * 2, MaxBlockSize);
    auto* block = static_cast<TBlock*>(::operator new(wanted));
    block->Next = FBlocks;
    FBlocks = block;
    FTop = reinterpret_cast<char*>(block + 1);
    FEnd = reinterpret_cast<char*>(block) + wanted;
    return Allocate(size, align);
  }

  char* FTop = nullptr;
  char* FEnd = nullptr;
  TBlock* FBlocks = nullptr;         // blocks after the first, newest first
  size_t FNextBlockSize = 64 << 10;  // doubles up to MaxBlockSize
};

namespace {

struct TDocumentDeleter {
  void operator()(TJsonDocument* document) const { TJsonDocument::Destroy(document); }
};

// Words written for the Boolean and Null immediates; they live outside every document.
constexpr char16_t NullText[] = u"null";
constexpr char16_t TrueText[] = u"true";
constexpr char16_t FalseText[] = u"false";

// ---------------------------------------------------------------------------------------------
// Serialisation. Everything from 32 to 255 except " \ / is written as itself, everything else
// below 32 or above 255 as \u + four upper-case hex digits, so the text is pure Latin-1.

// The letter after the backslash for characters below 256 that need an escape; 0 for none.
constexpr auto EscapeLetters = [] {
  struct {
    char16_t Letter[256];
  } table{};
  for (int c = 0; c < 32; ++c) table.Letter[c] = u'u';
  table.Letter[8] = u'b';
  table.Letter[9] = u't';
  table.Letter[10] = u'n';
  table.Letter[12] = u'f';
  table.Letter[13] = u'r';
  table.Letter[u'"'] = u'"';
  table.Letter[u'\\'] = u'\\';
  table.Letter[u'/'] = u'/';
  return table;
}();

char16_t EscapeLetter(char16_t c) { return c < 256 ? EscapeLetters.Letter[c] : u'u'; }

// Counts the characters of the text without writing them.
class TLengthSink {
 public:
  void Put(char16_t) { ++FLength; }
  void PutText(QStringView text) { FLength += text.size(); }
  void PutQuoted(QStringView text) {
    qsizetype length = text.size() + 2;
    for (const char16_t *p = text.utf16(), *end = p + text.size(); p < end; ++p) {
      const char16_t letter = EscapeLetter(*p);
      if (letter) length += letter == u'u' ? 5 : 1;
    }
    FLength += length;
  }
  qsizetype Length() const { return FLength; }

 private:
  qsizetype FLength = 0;
};

// Writes into a buffer that TLengthSink has measured.
class TWriteSink {
 public:
  explicit TWriteSink(char16_t* buffer) : FOut(buffer) {}
  void Put(char16_t c) { *FOut++ = c; }
  void PutText(QStringView text) {
    memcpy(FOut, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    FOut += text.size();
  }
  void PutQuoted(QStringView text) {
    static constexpr char16_t Hex[] = u"0123456789ABCDEF";
    *FOut++ = u'"';
    for (const char16_t *p = text.utf16(), *end = p + text.size(); p < end; ++p) {
      const char16_t c = *p;
      const char16_t letter = EscapeLetter(c);
      if (!letter) {
        *FOut++ = c;
        continue;
      }
      *FOut++ = u'\\';
      *FOut++ = letter;
      if (letter == u'u') {
        for (int shift = 12; shift >= 0; shift -= 4) *FOut++ = Hex[(c >> shift) & 15];
      }
    }
    *FOut++ = u'"';
  }

 private:
  char16_t* FOut;
};

template <class TSink>
void WriteScalar(const TdwsJSONValue* value, TSink& sink) {
  const QStringView text = value->AsStringView();
  if (value->ValueType() == jvtString)
    sink.PutQuoted(text);
  else
    sink.PutText(text);
}

// Walks the tree with an explicit stack, so the deepest tree the parser builds costs no call depth.
template <class TSink>
void WriteJson(const TdwsJSONValue* root, TSink& sink) {
  struct TFrame {
    const TdwsJSONValue* Container;
    int Next;
  };
  std::vector<TFrame> stack;
  auto visit = [&](const TdwsJSONValue* value) {
    if (!value->IsContainer()) return WriteScalar(value, sink);
    sink.Put(value->ValueType() == jvtObject ? u'{' : u'[');
    stack.push_back({value, 0});
  };
  visit(root);
  while (!stack.empty()) {
    const TdwsJSONValue* container = stack.back().Container;
    const int index = stack.back().Next++;
    const bool isObject = container->ValueType() == jvtObject;
    if (index == container->ElementCount()) {
      sink.Put(isObject ? u'}' : u']');
      stack.pop_back();
      continue;
    }
    if (index > 0) sink.Put(u',');
    if (isObject) {
      sink.PutQuoted(container->NameView(index));
      sink.Put(u':');
    }
    visit(container->Values(index));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The model

TdwsJSONValue::~TdwsJSONValue() = default;

void TdwsJSONValue::operator delete(TdwsJSONValue* value, std::destroying_delete_t) {
  // A value inside a tree belongs to its root's document; only a root may be deleted.
  Q_ASSERT(value->FIsRoot);
  if (value->FIsRoot) TJsonDocument::Destroy(value->FDocument);
}

TdwsJSONValue* TdwsJSONValue::Items(const QString& name) const {
  if (FValueType != jvtObject) return nullptr;
  const auto* object = static_cast<const TdwsJSONObject*>(this);
  for (int i = 0; i < FCount; ++i) {
    if (object->FMembers[i].Name() == name) return object->FMembers[i].Value();
  }
  return nullptr;
}

QString TdwsJSONValue::Names(int index) const { return NameView(index).toString(); }

QStringView TdwsJSONValue::NameView(int index) const {
  if (FValueType != jvtObject || index < 0 || index >= FCount) return QStringView();
  return static_cast<const TdwsJSONObject*>(this)->FMembers[index].Name();
}

TdwsJSONValue* TdwsJSONValue::Elements(int index) const {
  if (FValueType != jvtArray || index < 0 || index >= FCount) return nullptr;
  return static_cast<const TdwsJSONArray*>(this)->FElements[index];
}

TdwsJSONValue* TdwsJSONValue::Values(int index) const {
  if (FValueType == jvtObject && index >= 0 && index < FCount)
    return static_cast<const TdwsJSONObject*>(this)->FMembers[index].Value();
  return Elements(index);
}

QString TdwsJSONValue::AsString() const {
  switch (FValueType) {
    case jvtNull: return QStringLiteral("null");
    case jvtBoolean:
      return static_cast<const TdwsJSONImmediate*>(this)->AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case jvtString:
    case jvtNumber: return static_cast<const TdwsJSONImmediate*>(this)->Text().toString();
    default: return QStringLiteral("undefined");
  }
}

QString TdwsJSONValue::AsSharedString() const {
  if (FValueType != jvtString && FValueType != jvtNumber) return AsString();
  const QStringView text = static_cast<const TdwsJSONImmediate*>(this)->Text();
  if (text.size() < SharedTextLength) return text.toString();
  const TdwsJSONValue* root = this;
  while (!root->FIsRoot) root = root->FOwner;
  return root->FDocument->SharedText(text);
}

QStringView TdwsJSONValue::AsStringView() const {
  if (IsContainer() || FValueType == jvtUndefined) return u"undefined";
  return static_cast<const TdwsJSONImmediate*>(this)->Text();
}

QString TdwsJSONValue::ToString() const {
  TLengthSink length;
  WriteJson(this, length);
  QString text(length.Length(), Qt::Uninitialized);
  TWriteSink writer(reinterpret_cast<char16_t*>(text.data()));
  WriteJson(this, writer);
  return text;
}

int TdwsJSONValue::LineCount() const { return FIsRoot ? FDocument->LineCount : 0; }

// ---------------------------------------------------------------------------------------------
// The parser

namespace {

constexpr int MaxNesting = 1000;  // objects and arrays together; deeper input is refused
// Above this text length equal strings share one copy: large documents repeat the same member
// names millions of times.
constexpr qsizetype ShareStringsAbove = 10485759;
// Up to this member count duplicate names are found by comparing every pair; above it by hash.
constexpr int SmallObjectMembers = 16;

bool IsSpace(char16_t c) { return c == u' ' || char16_t(c - 9) <= 4; }

bool IsNumberChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The first '"', '\\' or line feed from p on, or end. Eight characters at a time where SSE2 is
// there (every x86-64): strings are most of a JSON text.
const char16_t* FindStringStop(const char16_t* p, const char16_t* end) {
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi16(u'"');
  const __m128i backslash = _mm_set1_epi16(u'\\');
  const __m128i lineFeed = _mm_set1_epi16(u'\n');
  for (; end - p >= 8; p += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, quote), _mm_cmpeq_epi16(chunk, backslash)),
                                      _mm_cmpeq_epi16(chunk, lineFeed));
    if (const int mask = _mm_movemask_epi8(hits)) return p + __builtin_ctz(unsigned(mask)) / 2;
  }
#endif
  for (; p < end; ++p) {
    if (*p == u'"' || *p == u'\\' || *p == u'\n') return p;
  }
  return end;
}

// A cheap stand-in for a name when comparing all pairs: length, first and last character.
quint64 NameKey(QStringView name) {
  if (name.isEmpty()) return 0;
  return quint64(name.size()) | quint64(name.front().unicode()) << 32 | quint64(name.back().unicode()) << 48;
}

// A set of texts found by content, each with a payload: the texts already stored in a large parse
// (to share them), the member names of a large object (with the last position of each). Open
// addressing with linear probing and a hash of our own; QSet and QHash cost 3 to 4 times as much
// here, most of it in qHash. What is left is mostly the one cache miss per lookup that a table of
// some 100,000s of texts cannot avoid, so a slot stays small: 16 bytes without payload (32-byte
// slots holding the first characters, to spare the look at the stored text, measured 15 % slower).
// The table refers to the texts; they must outlive it.
template <class TPayload>
class TTextTable {
 public:
  struct TSlot {
    const char16_t* Text = nullptr;  // nullptr: a free slot
    quint32 Hash = 0;
    qint32 Length = 0;
    [[no_unique_address]] TPayload Payload{};
  };

  // Room for expected texts before the first growth.
  explicit TTextTable(qsizetype expected = 512)
      : FSlots(std::bit_ceil(size_t(std::max<qsizetype>(expected, 512)) * 2)) {}

  qsizetype Count() const { return FCount; }

  // The slot of the text equal to text, or nullptr; then Add may store text.
  TSlot* Find(QStringView text) {
    FLength = int(text.size());
    FHash = Hash(text.utf16(), FLength);
    for (size_t i = FHash & Mask();; i = (i + 1) & Mask()) {
      TSlot& slot = FSlots[i];
      if (!slot.Text) {
        FFree = i;
        return nullptr;
      }
      if (slot.Hash == FHash && slot.Length == FLength && SameChars(slot.Text, text.utf16(), FLength)) return &slot;
    }
  }

  // Stores text, equal to the one Find has just failed to find, with its payload.
  void Add(const char16_t* text, TPayload payload = {}) {
    FSlots[FFree] = {text, FHash, FLength, payload};
    if (++FCount * 2 > qsizetype(FSlots.size())) Grow();
  }

 private:
  size_t Mask() const { return FSlots.size() - 1; }

  // Inline, as a call to memcmp costs more than the work for texts of a few characters.
  static bool SameChars(const char16_t* a, const char16_t* b, int length) {
    for (; length >= 4; length -= 4, a += 4, b += 4) {
      quint64 x, y;
      memcpy(&x, a, sizeof x);
      memcpy(&y, b, sizeof y);
      if (x != y) return false;
    }
    for (; length > 0; --length) {
      if (*a++ != *b++) return false;
    }
    return true;
  }

  static quint32 Hash(const char16_t* p, int left) {
    constexpr quint64 Multiplier = 0x9E3779B97F4A7C15ULL;
    quint64 hash = quint64(left) * Multiplier;
    for (; left >= 4; left -= 4, p += 4) {
      quint64 word;
      memcpy(&word, p, sizeof word);
      hash = (hash ^ word) * Multiplier;
      hash ^= hash >> 29;
    }
    quint64 tail = 0;
    for (; left > 0; --left) tail = tail << 16 | *p++;
    hash = (hash ^ tail) * Multiplier;
    return quint32(hash >> 32 ^ hash);
  }

  void Grow() {
    std::vector<TSlot> old(FSlots.size() * 2);
    old.swap(FSlots);
    for (const TSlot& slot : old) {
      if (!slot.Text) continue;
      size_t i = slot.Hash & Mask();
      while (FSlots[i].Text) i = (i + 1) & Mask();
      FSlots[i] = slot;
    }
  }

  std::vector<TSlot> FSlots;  // a power of two of them, at most half used
  qsizetype FCount = 0;
  // The text Find looked for last, and where it stopped.
  quint32 FHash = 0;
  int FLength = 0;
  size_t FFree = 0;
};

struct TNoPayload {};
using TStringShareTable = TTextTable<TNoPayload>;
static_assert(sizeof(TStringShareTable::TSlot) == 16);

}  // namespace

class TdwsJSONParser {
 public:
  // source: the string text is, when the documents may share it (see ParseRecord).
  TdwsJSONParser(QStringView text, TdwsJSONDuplicatesOptions duplicates, const TJsonTextOrigin& origin = {},
                 const QString* source = nullptr)
      : FStart(text.utf16()), FEnd(text.utf16() + text.size()), FPos(FStart), FLineStart(FStart),
        FDuplicates(duplicates), FOrigin(origin), FSource(source) {
    if (text.size() > ShareStringsAbove) FShared = std::make_unique<TStringShareTable>();
  }

  std::unique_ptr<TdwsJSONValue> Parse() {
    // Positions and lengths are ints; a text this long (4 GiB in memory) is refused outright.
    if (FEnd - FStart >= INT_MAX) throw EdwsJSONParseError(QStringLiteral("Text longer than 2147483646 characters"));
    return ParseNext();
  }

  // The value at the current position, in a document of its own; the position moves past it.
  std::unique_ptr<TdwsJSONValue> ParseNext() {
    std::unique_ptr<TJsonDocument, TDocumentDeleter> document(TJsonDocument::Create(FEnd - FPos));
    FDocument = document.get();
    FDepth = FOrigin.Depth;
    FElements.clear();
    FMembers.clear();
    TdwsJSONValue* root = ParseValue(nullptr, false);
    FDocument = nullptr;
    if (!root) return nullptr;
    document->LineCount = FLines;
    root->FIsRoot = true;
    root->FDocument = document.release();
    return std::unique_ptr<TdwsJSONValue>(root);
  }

  // After a value: white space and comments, at most one "," and again white space and comments.
  void SkipSeparator() {
    SkipSpaceAndComments();
    if (FPos < FEnd && *FPos == u',') {
      ++FPos;
      SkipSpaceAndComments();
    }
  }

  // Throws unless the whole text has been read.
  void RequireEnd() const {
    if (FPos < FEnd) Fail("Invalid character \"%1\" after the value", FPos);
  }

  void SkipSpaceAndCommentsAt() { SkipSpaceAndComments(); }
  bool AtEnd() const { return FPos == FEnd; }
  qsizetype Offset() const { return FPos - FStart; }
  int LineNo() const { return FLines + 1; }

  // Where the parser stands, to go back there after a failed value.
  struct TPlace {
    const char16_t* Pos;
    const char16_t* LineStart;
    int Lines;
  };
  TPlace Place() const { return {FPos, FLineStart, FLines}; }
  void Restore(const TPlace& place) {
    FPos = place.Pos;
    FLineStart = place.LineStart;
    FLines = place.Lines;
  }

  // Moves forward to offset, counting the line feeds passed.
  void Seek(qsizetype offset) {
    const char16_t* target = FStart + offset;
    if (target > FEnd) target = FEnd;
    if (target > FPos) {
      CountLines(FPos, target);
      FPos = target;
    }
  }

 private:
  // --- positions and errors

  void NewLine(const char16_t* lineFeed) {
    ++FLines;
    FLineStart = lineFeed + 1;
  }

  void CountLines(const char16_t* from, const char16_t* to) {
    for (; from < to; ++from) {
      if (*from == u'\n') NewLine(from);
    }
  }

  // what may hold "%1" for the offending character.
  [[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void Fail(const char* what, const char16_t* at) const {
    const qint64 offset = FOrigin.Offset + (at - FStart);
    const qint64 column = FLines == 0 ? FOrigin.Column + (at - FStart) : at - FLineStart;
    throw JsonParseErrorAt(what, at < FEnd ? *at : 0, offset, FOrigin.Lines + FLines, column);
  }

  // --- white space and comments

  void SkipSpace() {
    while (FPos < FEnd) {
      const char16_t c = *FPos;
      if (c == u' ') {
        ++FPos;
      } else if (char16_t(c - 9) <= 4) {
        if (c == u'\n') NewLine(FPos);
        ++FPos;
      } else {
        return;
      }
    }
  }

  void SkipSpaceAndComments() {
    for (;;) {
      SkipSpace();
      if (FPos == FEnd || *FPos != u'/') return;
      SkipComment();
    }
  }

  // At a "/". A // comment ends before the next CR or LF, a /* comment after the next */ (or at the
  // end of the text); a "/" before any other character is skipped together with it.
  void SkipComment() {
    const char16_t* p = FPos + 1;
    if (p == FEnd) {
      FPos = p;
    } else if (*p == u'/') {
      while (p < FEnd && *p != u'\r' && *p != u'\n') ++p;
      FPos = p;
    } else if (*p == u'*') {
      ++p;
      while (p < FEnd && !(*p == u'*' && p + 1 < FEnd && p[1] == u'/')) {
        if (*p == u'\n') NewLine(p);
        ++p;
      }
      FPos = p < FEnd ? p + 2 : FEnd;
    } else {
      if (*p == u'\n') NewLine(p);
      FPos = p + 1;
    }
  }

  // --- values

  template <class T, class... TArgs>
  T* New(TArgs... args) {
    return new (FDocument->Allocate(sizeof(T))) T(args...);
  }

  TdwsJSONValue* NewImmediate(TdwsJSONValueType type, TdwsJSONValue* owner, QStringView text) {
    return New<TdwsJSONImmediate>(type, owner, text.utf16(), int(text.size()));
  }

  // A value where one may start; nullptr when there is none (at "]", "}" or the end of the text).
  // inArray: the value is an element of an array, so "]" also ends a shell literal.
  TdwsJSONValue* ParseValue(TdwsJSONValue* owner, bool inArray) {
    SkipSpaceAndComments();
    if (FPos == FEnd) return nullptr;
    switch (*FPos) {
      case u'"':
        ++FPos;
        return NewImmediate(jvtString, owner, ParseStringText());
      case u'-': case u'0': case u'1': case u'2': case u'3': case u'4':
      case u'5': case u'6': case u'7': case u'8': case u'9':
        return NewImmediate(jvtNumber, owner, ParseNumberText());
      case u'I': case u'N': case u'O':
        return NewImmediate(jvtString, owner, ParseLiteralText(inArray));
      case u't': return ParseWord(owner, jvtBoolean, TrueText);
      case u'f': return ParseWord(owner, jvtBoolean, FalseText);
      case u'n': return ParseWord(owner, jvtNull, NullText);
      case u'{': return ParseObject(owner);
      case u'[': return ParseArray(owner);
      case u']':
      case u'}': return nullptr;
      default: Fail("Invalid value start character \"%1\"", FPos);
    }
  }

  template <size_t N>
  TdwsJSONValue* ParseWord(TdwsJSONValue* owner, TdwsJSONValueType type, const char16_t (&word)[N]) {
    constexpr int length = int(N) - 1;
    for (int i = 0; i < length; ++i) {
      if (FPos + i == FEnd || FPos[i] != word[i]) Fail("Invalid immediate value", FPos + i);
    }
    FPos += length;
    return New<TdwsJSONImmediate>(type, owner, word, length);
  }

  // The number's characters as written: the first character and the longest run after it of
  // digits, ".", "+", "-", "e" and "E", not checked further.
  QStringView ParseNumberText() {
    const char16_t* begin = FPos++;
    while (FPos < FEnd && IsNumberChar(*FPos)) ++FPos;
    return StoreText(QStringView(begin, FPos), false);
  }

  // A shell literal such as NumberLong(42) or ISODate("..."), taken verbatim up to the next "," or
  // "}" ("]" too in an array), without the white space before that.
  QStringView ParseLiteralText(bool inArray) {
    const char16_t* begin = FPos;
    const char16_t* end = begin + 1;
    while (end < FEnd && *end != u',' && *end != u'}' && !(inArray && *end == u']')) ++end;
    while (IsSpace(end[-1])) --end;
    CountLines(begin, end);
    FPos = end;
    return StoreText(QStringView(begin, end), true);
  }

  // After the opening quote: the decoded text up to the closing quote, which is passed.
  QStringView ParseStringText() {
    const char16_t* p = FPos;
    for (;; ++p) {
      p = FindStringStop(p, FEnd);
      if (p == FEnd) Fail("Unterminated UnicodeString", FEnd);
      if (*p == u'"') break;
      if (*p == u'\\') return ParseEscapedText(p);
      NewLine(p);
    }
    const QStringView text(FPos, p);
    FPos = p + 1;
    return StoreText(text, true);
  }

  // The slow path of ParseStringText from the first backslash on, decoding into FScratch.
  QStringView ParseEscapedText(const char16_t* p) {
    FScratch.clear();
    FScratch.append(FPos, p - FPos);
    for (;;) {
      if (p == FEnd) Fail("Unterminated UnicodeString", FEnd);
      const char16_t c = *p++;
      if (c == u'"') break;
      if (c != u'\\') {
        if (c == u'\n') NewLine(p - 1);
        FScratch.append(c);
        continue;
      }
      if (p == FEnd) Fail("Unterminated UnicodeString", FEnd);
      FScratch.append(DecodeEscape(p));
    }
    FPos = p;
    return StoreText(QStringView(FScratch.data(), qsizetype(FScratch.size())), true);
  }

  // At the character after a backslash; passes the escape.
  char16_t DecodeEscape(const char16_t*& p) {
    switch (const char16_t c = *p++) {
      case u'"': case u'\'': case u'/': case u'\\': return c;
      case u'b': return 8;
      case u'f': return 12;
      case u'n': return 10;
      case u'r': return 13;
      case u't': return 9;
      case u'u': {
        char16_t code = 0;
        for (int i = 0; i < 4; ++i, ++p) {
          if (p == FEnd) Fail("Unterminated UnicodeString", FEnd);
          const int digit = HexValue(*p);
          if (digit < 0) Fail("Invalid unicode hex character \"%1\"", p);
          code = char16_t(code << 4 | digit);
        }
        return code;
      }
      default: Fail("Invalid character \"%1\" after escape", p - 1);
    }
  }

  // A copy of text in the document; for large texts an earlier equal string when there is one.
  QStringView StoreText(QStringView text, bool shared) {
    if (text.isEmpty()) return QStringView(u"", 0);
    if (FShared && shared) {
      if (const auto* found = FShared->Find(text)) return QStringView(found->Text, text.size());
    }
    if (text.size() >= TdwsJSONValue::SharedTextLength) return StoreLongText(text, shared);
    char16_t* copy = FDocument->AllocateText(text.size());
    memcpy(copy, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    const QStringView stored(copy, text.size());
    if (FShared && shared) FShared->Add(copy);
    return stored;
  }

  // A long text stays where it is when it is a piece of the source string, and gets a string of
  // its own otherwise: either way AsSharedString hands it on without copying it again.
  QStringView StoreLongText(QStringView text, bool shared) {
    if (FSource && text.utf16() >= FStart && text.utf16() + text.size() <= FEnd) {
      if (!FDocument->SourceKept) {
        FDocument->Texts.insert(FDocument->Texts.begin(), *FSource);
        FDocument->SourceKept = true;
      }
      return text;
    }
    FDocument->Texts.push_back(text.toString());
    const char16_t* copy = reinterpret_cast<const char16_t*>(FDocument->Texts.back().constData());
    if (FShared && shared) FShared->Add(copy);
    return QStringView(copy, text.size());
  }

  // --- containers

  void EnterContainer() {
    if (++FDepth > MaxNesting) Fail("Nesting deeper than 1000 levels", FPos);
    ++FPos;
  }

  TdwsJSONValue* ParseObject(TdwsJSONValue* owner) {
    EnterContainer();
    auto* object = New<TdwsJSONObject>(owner);
    const qsizetype first = FMembers.size();
    for (;;) {
      SkipSpaceAndComments();
      if (FPos == FEnd || *FPos != u'"') {
        if (FMembers.size() > first) Fail("Invalid object pair name start character \"%1\"", FPos);
        break;
      }
      ++FPos;
      const QStringView name = ParseStringText();
      SkipSpace();
      if (FPos == FEnd || *FPos != u':') Fail("Invalid object pair name separator character \"%1\"", FPos);
      ++FPos;
      TdwsJSONValue* value = ParseValue(object, false);
      if (!value) Fail("Missing element value", FPos);
      TdwsJSONPair pair;
      pair.FName = name.utf16();
      pair.FNameLength = int(name.size());
      pair.FValue = value;
      FMembers.append(pair);
      SkipSpace();
      if (FPos == FEnd || *FPos != u',') {
        SkipSpaceAndComments();
        break;
      }
      ++FPos;
    }
    if (FPos == FEnd || *FPos != u'}') Fail("Invalid object termination character \"%1\"", FPos);
    ++FPos;
    --FDepth;
    CloseObject(object, first);
    return object;
  }

  TdwsJSONValue* ParseArray(TdwsJSONValue* owner) {
    EnterContainer();
    auto* array = New<TdwsJSONArray>(owner);
    const qsizetype first = FElements.size();
    while (TdwsJSONValue* element = ParseValue(array, true)) {
      FElements.append(element);
      SkipSpace();
      if (FPos == FEnd || *FPos != u',') break;
      ++FPos;
    }
    SkipSpaceAndComments();
    if (FPos == FEnd || *FPos != u']') Fail("Invalid array termination character \"%1\"", FPos);
    ++FPos;
    --FDepth;
    const size_t count = size_t(FElements.size() - first);
    array->FCount = int(count);
    if (count) {
      array->FElements = static_cast<TdwsJSONValue**>(FDocument->Allocate(count * sizeof(TdwsJSONValue*)));
      memcpy(array->FElements, FElements.data() + first, count * sizeof(TdwsJSONValue*));
      FElements.resize(first);
    }
    return array;
  }

  // Moves the object's members from FMembers into the document, duplicates merged.
  void CloseObject(TdwsJSONObject* object, qsizetype first) {
    TdwsJSONPair* members = FMembers.data() + first;
    int count = int(FMembers.size() - first);
    if (FDuplicates == jdoOverwrite && count > 1)
      count = count <= SmallObjectMembers ? KeepLastOfSmall(members, count) : KeepLastOfLarge(members, count);
    object->FCount = count;
    if (count) {
      object->FMembers = static_cast<TdwsJSONPair*>(FDocument->Allocate(size_t(count) * sizeof(TdwsJSONPair)));
      memcpy(object->FMembers, members, size_t(count) * sizeof(TdwsJSONPair));
    }
    FMembers.resize(first);
  }

  // Drops every member whose name occurs again later, keeping the order of the rest; returns the
  // new count. The dropped values stay in the document until the root is freed.
  static int KeepLastOfSmall(TdwsJSONPair* members, int count) {
    quint64 keys[SmallObjectMembers];
    for (int i = 0; i < count; ++i) keys[i] = NameKey(members[i].Name());
    auto occursLater = [&](int i) {
      for (int j = i + 1; j < count; ++j) {
        if (keys[j] == keys[i] && members[j].Name() == members[i].Name()) return true;
      }
      return false;
    };
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      if (!occursLater(i)) members[kept++] = members[i];
    }
    return kept;
  }

  static int KeepLastOfLarge(TdwsJSONPair* members, int count) {
    TTextTable<int> last(count);
    for (int i = 0; i < count; ++i) {
      if (auto* slot = last.Find(members[i].Name()))
        slot->Payload = i;
      else
        last.Add(members[i].FName, i);
    }
    if (last.Count() == count) return count;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      if (last.Find(members[i].Name())->Payload == i) members[kept++] = members[i];
    }
    return kept;
  }

  const char16_t* const FStart;
  const char16_t* const FEnd;
  const char16_t* FPos;        // the next character to read
  const char16_t* FLineStart;  // the character after the last line feed passed
  int FLines = 0;              // line feeds passed
  int FDepth = 0;              // objects and arrays open
  const TdwsJSONDuplicatesOptions FDuplicates;
  const TJsonTextOrigin FOrigin;  // where the text stands in the one it was cut from
  const QString* const FSource;   // the string the text is, when documents may point into it
  TJsonDocument* FDocument = nullptr;
  // Children of the open containers, innermost last; moved into the document when one closes.
  // Inline room for a typical record, so that parsing one costs no allocation besides its document.
  QVarLengthArray<TdwsJSONValue*, 64> FElements;
  QVarLengthArray<TdwsJSONPair, 64> FMembers;
  QVarLengthArray<char16_t, 256> FScratch;  // the decoded text of an escaped string
  std::unique_ptr<TStringShareTable> FShared;  // texts already stored, when the text is large
};

std::unique_ptr<TdwsJSONValue> TdwsJSONValue::ParseString(const QString& text, TdwsJSONDuplicatesOptions duplicates) {
  return TdwsJSONParser(text, duplicates).Parse();
}

std::unique_ptr<TdwsJSONValue> TdwsJSONValue::ParseRecord(QStringView text) { return ParseRecord(text, TJsonTextOrigin()); }

std::unique_ptr<TdwsJSONValue> TdwsJSONValue::ParseRecord(const QString& text) { return ParseRecord(text, TJsonTextOrigin()); }

std::unique_ptr<TdwsJSONValue> TdwsJSONValue::ParseRecord(QStringView text, const TJsonTextOrigin& origin) {
  return ParseRecordOf(text, origin, nullptr);
}

std::unique_ptr<TdwsJSONValue> TdwsJSONValue::ParseRecord(const QString& text, const TJsonTextOrigin& origin) {
  return ParseRecordOf(text, origin, &text);
}

std::unique_ptr<TdwsJSONValue> TdwsJSONValue::ParseRecordOf(QStringView text, const TJsonTextOrigin& origin,
                                                            const QString* source) {
  TdwsJSONParser parser(text, jdoOverwrite, origin, source);
  std::unique_ptr<TdwsJSONValue> root = parser.Parse();
  if (!root) {
    parser.SkipSeparator();
    // A "]" or "}" where the value should start is not a value, and not "nothing" either.
    if (!parser.AtEnd()) parser.RequireEnd();
    throw EdwsJSONParseError(QStringLiteral("The record holds no JSON value"));
  }
  parser.SkipSeparator();
  parser.RequireEnd();
  return root;
}

TJsonValueSequence::TJsonValueSequence(QStringView text)
    : FText(text), FParser(std::make_unique<TdwsJSONParser>(text, jdoOverwrite)) {}

TJsonValueSequence::~TJsonValueSequence() = default;

bool TJsonValueSequence::HasMore() {
  if (FAfterValue) FParser->SkipSeparator();
  else FParser->SkipSpaceAndCommentsAt();
  FAfterValue = false;
  return !FParser->AtEnd();
}

qsizetype TJsonValueSequence::Offset() const { return FParser->Offset(); }

int TJsonValueSequence::LineNo() const { return FParser->LineNo(); }

std::unique_ptr<TdwsJSONValue> TJsonValueSequence::Next() {
  const TdwsJSONParser::TPlace start = FParser->Place();
  try {
    std::unique_ptr<TdwsJSONValue> value = FParser->ParseNext();
    if (!value) FParser->RequireEnd();
    FAfterValue = true;
    return value;
  } catch (...) {
    // The parser may have counted lines beyond where it stopped; SkipTo counts from the start.
    FParser->Restore(start);
    throw;
  }
}

void TJsonValueSequence::SkipTo(qsizetype offset) {
  FParser->Seek(offset);
  FAfterValue = false;
}

qsizetype TJsonValueSequence::NextRecordStart(qsizetype from) const {
  for (qsizetype i = from; i < FText.size(); ++i) {
    if (FText[i] != u'\n' && FText[i] != u'\r') continue;
    const qsizetype lineStart = i + 1;
    if (lineStart < FText.size() && (FText[lineStart] == u'{' || FText[lineStart] == u'[')) return lineStart;
  }
  return FText.size();
}

std::unique_ptr<TdwsJSONValue> TdwsJSONValue::ParseFile(const QString& fileName) {
  QString text;
  {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
      throw EInOutError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
      throw EInOutError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString()));
    text = TTextCodec::DecodeWithBom(bytes);
  }
  return ParseString(text, jdoOverwrite);
}

EdwsJSONParseError JsonParseErrorAt(const char* what, char16_t c, qint64 offset, qint64 lines, qint64 column) {
  QString message = QString::fromLatin1(what);
  if (message.contains(QLatin1String("%1"))) {
    // The offending character: its code below 32, itself below 128, else U+ and four hex digits.
    QString shown;
    if (c < 32)
      shown = QString::number(c);
    else if (c < 128)
      shown = QString(QChar(c));
    else
      shown = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    message = message.arg(shown);
  }
  const QString place = lines == 0 ? QStringLiteral("line 1, col %1").arg(offset + 1)
                                   : QStringLiteral("line %1, col %2 (offset %3)").arg(lines + 1).arg(column + 1).arg(offset + 1);
  return EdwsJSONParseError(message + QStringLiteral(", at ") + place);
}

// ---------------------------------------------------------------------------------------------
// Navigation on "no value"

TdwsJSONValueType JsonValueType(const TdwsJSONValue* value) { return value ? value->ValueType() : jvtUndefined; }

int JsonElementCount(const TdwsJSONValue* value) { return value ? value->ElementCount() : 0; }

TdwsJSONValue* JsonItems(const TdwsJSONValue* value, const QString& name) {
  return value ? value->Items(name) : nullptr;
}

TdwsJSONValue* JsonElements(const TdwsJSONValue* value, int index) {
  return value ? value->Elements(index) : nullptr;
}

QString JsonToString(const TdwsJSONValue* value) { return value ? value->ToString() : QString(); }

bool IsJsonContainer(const TdwsJSONValue* value) { return value && value->IsContainer(); }
