#pragma once
// The JSON document model and its tolerant parser.
//
// Every JSON text the program reads becomes a tree of TdwsJSONValue: objects (ordered members),
// arrays (ordered elements) and immediates (scalars). The parser accepts what exports from
// document databases and shell scripts contain: numbers kept as the characters written, shell
// literals such as ObjectId("...") or NumberLong(42) taken as strings, // and /* */ comments, a
// trailing comma in arrays, and duplicate member names (the last one wins).
//
// Ownership and lifetime. The caller of ParseString / ParseFile owns the root; a container owns
// its children, and every value hands out plain pointers it keeps owning. All values, member
// tables and texts of one parse live in one block-allocated document that the root frees in a
// single step when it is deleted. Strings of SharedTextLength characters or more live in strings
// of the document's own (or in the parsed text itself, see ParseRecord), so that AsSharedString can
// hand them on without a copy. A heap node and a QString per value would cost some 40 malloc
// and free pairs for every record of a JSON Lines file; this way a small record costs one. So only
// a root may be deleted, and a QStringView from NameView / AsStringView lives exactly as long as
// its root.
//
// The tree is read-only once parsed; reading it from several threads at once is safe.

#include <QString>
#include <QStringView>
#include <memory>
#include <new>

#include "platform/UException.h"

// The codes are compared by other modules: keep them.
enum TdwsJSONValueType : quint8 {
  jvtUndefined = 0,  // no value: what navigation on an absent value reports
  jvtNull = 1,
  jvtObject = 2,
  jvtArray = 3,
  jvtString = 4,   // the decoded text; shell literals too, as written
  jvtNumber = 5,   // the characters of the number exactly as written
  jvtBoolean = 6
};

// What happens when one object names a member twice. The program always asks for jdoOverwrite.
enum TdwsJSONDuplicatesOptions {
  jdoAccept,    // keep every occurrence; Items finds the first
  jdoOverwrite  // keep the last occurrence, at its own position
};

// A text that is not JSON. The message names the fault and its place:
// "<what>, at line 1, col <c>" before the first line feed, "<what>, at line <l>, col <c> (offset <o>)"
// after it; columns and offsets count UTF-16 code units and are 1-based at the offending character.
class EdwsJSONParseError : public Exception {
 public:
  using Exception::Exception;
};

class TJsonDocument;
class TdwsJSONParser;

// Where a piece of text starts in the text it was cut from.
struct TJsonTextOrigin {
  qint64 Offset = 0;  // UTF-16 code units before the piece
  qint64 Lines = 0;   // line feeds before the piece
  qint64 Column = 0;  // code units between the last of those line feeds and the piece
  int Depth = 0;      // objects and arrays open around the piece
};

// A parse error at a place of a text: what (with "%1" for the offending character, c; 0 stands for
// the end of the text) followed by ", at " and the place, worded as the parser words it.
EdwsJSONParseError JsonParseErrorAt(const char* what, char16_t c, qint64 offset, qint64 lines, qint64 column);

class TdwsJSONValue {
 public:
  TdwsJSONValue(const TdwsJSONValue&) = delete;
  TdwsJSONValue& operator=(const TdwsJSONValue&) = delete;
  virtual ~TdwsJSONValue();

  // Deleting a root frees its whole document; values inside a tree are never deleted on their own.
  void operator delete(TdwsJSONValue* value, std::destroying_delete_t);

  TdwsJSONValueType ValueType() const { return FValueType; }
  // The container, nullptr for a root.
  TdwsJSONValue* Owner() const { return FIsRoot ? nullptr : FOwner; }
  // Members of an object, elements of an array; 0 for any other kind.
  int ElementCount() const { return IsContainer() ? FCount : 0; }
  bool IsContainer() const { return FValueType == jvtObject || FValueType == jvtArray; }

  // The member with exactly this name (letter case counts); nullptr when absent or not an object.
  TdwsJSONValue* Items(const QString& name) const;
  // Name of member index (0-based); empty when not an object or out of range. The view lives as
  // long as the root.
  QString Names(int index) const;
  QStringView NameView(int index) const;
  // Element of an array; nullptr when out of range or not an array.
  TdwsJSONValue* Elements(int index) const;
  // Member value by position (object) or element (array); nullptr when out of range.
  TdwsJSONValue* Values(int index) const;

  // Scalar text: "null", the string, the number's characters, "true" / "false"; "undefined" for
  // objects and arrays. The view lives as long as the root.
  QString AsString() const;
  QStringView AsStringView() const;
  // As AsString, but a text of SharedTextLength characters or more is not copied: it shares the
  // memory the document keeps it in, which may be the whole text the record was parsed from (see
  // ParseRecord), and keeps that memory alive as long as it lives. Values of megabytes then exist
  // once from the record's text to the writer; a holder that keeps one for longer than its record
  // should copy it.
  QString AsSharedString() const;
  static constexpr qsizetype SharedTextLength = 4096;
  // The compact JSON text, without any white space. Strings (shell literals too) are quoted with
  // " \ / BS TAB LF FF CR escaped as \" \\ \/ \b \t \n \f \r, other characters from 32 to 255 as
  // themselves and all others as \u + four upper-case hex digits. Numbers as written.
  QString ToString() const;

  // Root only: line feeds the parser passed from the start of the text to the end of the first
  // value; 0 for values inside a tree.
  int LineCount() const;

  // The first JSON value of text; nullptr when the text holds only white space and comments (or
  // starts with "]" or "}"). Text after the first value is not looked at. Beyond RFC 8259 it takes
  // numbers as any run of digits . + - e E after a "-" or digit; shell literals (a value starting
  // with I, N or O) up to the next "," or "}" (or "]" in an array), trailing white space dropped;
  // // comments up to the next CR or LF and /* */ comments where a value, a member name or a
  // closing bracket may stand; a "," before "]". Objects and arrays nest at most 1000 deep.
  // Throws EdwsJSONParseError.
  static std::unique_ptr<TdwsJSONValue> ParseString(const QString& text,
                                                    TdwsJSONDuplicatesOptions duplicates = jdoOverwrite);
  // One record of a file that holds a value per record: the text must hold exactly one value,
  // followed by nothing but white space, comments and at most one ",". Throws EdwsJSONParseError,
  // "The record holds no JSON value" for a text of white space and comments only.
  static std::unique_ptr<TdwsJSONValue> ParseRecord(QStringView text);
  // The same for a text cut out of a larger one: error positions name the place in the larger
  // text, and the nesting limit counts the containers the text stands in.
  static std::unique_ptr<TdwsJSONValue> ParseRecord(QStringView text, const TJsonTextOrigin& origin);
  // The same for a text held in a string: the document then shares that string (a reference, no
  // copy) and points its strings of SharedTextLength characters or more that hold no escape into
  // it instead of copying them; the text's memory lives as long as the root or AsSharedString's
  // strings of it.
  static std::unique_ptr<TdwsJSONValue> ParseRecord(const QString& text);
  static std::unique_ptr<TdwsJSONValue> ParseRecord(const QString& text, const TJsonTextOrigin& origin);
  // Reads and decodes the whole file: by its byte order mark (UTF-8, UTF-16 LE / BE), otherwise as
  // ANSI (valid UTF-8 as UTF-8, other bytes in the legacy code page); then as ParseString with
  // jdoOverwrite. Throws EInOutError when the file cannot be read, EdwsJSONParseError.
  static std::unique_ptr<TdwsJSONValue> ParseFile(const QString& fileName);

 protected:
  static std::unique_ptr<TdwsJSONValue> ParseRecordOf(QStringView text, const TJsonTextOrigin& origin,
                                                      const QString* source);
  TdwsJSONValue(TdwsJSONValueType type, TdwsJSONValue* owner) : FOwner(owner), FValueType(type) {}

 private:
  friend class TdwsJSONParser;

  union {
    TdwsJSONValue* FOwner;     // when !FIsRoot
    TJsonDocument* FDocument;  // when FIsRoot: the memory of the whole tree
  };
  TdwsJSONValueType FValueType;
  bool FIsRoot = false;

 protected:
  int FCount = 0;  // members, elements, or the length of an immediate's text
};

// One member of an object.
class TdwsJSONPair {
 public:
  QStringView Name() const { return QStringView(FName, FNameLength); }
  TdwsJSONValue* Value() const { return FValue; }

 private:
  friend class TdwsJSONParser;
  const char16_t* FName;
  int FNameLength;
  TdwsJSONValue* FValue;
};

class TdwsJSONObject : public TdwsJSONValue {
 public:
  const TdwsJSONPair& Pair(int index) const {
    Q_ASSERT(index >= 0 && index < ElementCount());
    return FMembers[index];
  }

 private:
  friend class TdwsJSONParser;
  friend class TdwsJSONValue;
  explicit TdwsJSONObject(TdwsJSONValue* owner) : TdwsJSONValue(jvtObject, owner) {}
  TdwsJSONPair* FMembers = nullptr;  // FCount of them, in the document
};

class TdwsJSONArray : public TdwsJSONValue {
 private:
  friend class TdwsJSONParser;
  friend class TdwsJSONValue;
  explicit TdwsJSONArray(TdwsJSONValue* owner) : TdwsJSONValue(jvtArray, owner) {}
  TdwsJSONValue** FElements = nullptr;  // FCount of them, in the document
};

class TdwsJSONImmediate : public TdwsJSONValue {
 public:
  // The string, the number's characters, or "null" / "true" / "false".
  QStringView Text() const { return QStringView(FText, FCount); }
  // True only for the Boolean true.
  bool AsBoolean() const { return ValueType() == jvtBoolean && Text() == u"true"; }

 private:
  friend class TdwsJSONParser;
  friend class TdwsJSONValue;
  TdwsJSONImmediate(TdwsJSONValueType type, TdwsJSONValue* owner, const char16_t* text, int length)
      : TdwsJSONValue(type, owner), FText(text) {
    FCount = length;
  }
  const char16_t* FText;  // in the document, or a static "null" / "true" / "false"
};

// The values of a text that holds several one after another: documents written back to back,
// pretty-printed records, or values on one line. Positions count UTF-16 code units of the whole
// text, and errors name their place in it. The text must outlive the sequence.
class TJsonValueSequence {
 public:
  explicit TJsonValueSequence(QStringView text);
  ~TJsonValueSequence();
  TJsonValueSequence(const TJsonValueSequence&) = delete;
  TJsonValueSequence& operator=(const TJsonValueSequence&) = delete;

  // Passes white space and comments (after a value also one ","); false at the end of the text.
  bool HasMore();
  // Where the next value starts (after HasMore), and its 1-based line.
  qsizetype Offset() const;
  int LineNo() const;
  // The value at Offset; the sequence moves past it. Throws EdwsJSONParseError; the sequence then
  // stands somewhere inside the failed text, and SkipTo must move it on.
  std::unique_ptr<TdwsJSONValue> Next();
  // Continues at offset (forward only).
  void SkipTo(qsizetype offset);
  // Where reading can go on after text that failed to parse: the next line after from that
  // starts (in its first column) with "{" or "[", or the end of the text. Pretty-printed records
  // indent everything but their own braces, so such a line opens the next record.
  qsizetype NextRecordStart(qsizetype from) const;

 private:
  QStringView FText;
  std::unique_ptr<TdwsJSONParser> FParser;
  bool FAfterValue = false;
};

// Navigation that is safe on "no value" (nullptr): kind jvtUndefined, count 0, no value, "" for
// ToString.
TdwsJSONValueType JsonValueType(const TdwsJSONValue* value);
int JsonElementCount(const TdwsJSONValue* value);
TdwsJSONValue* JsonItems(const TdwsJSONValue* value, const QString& name);
TdwsJSONValue* JsonElements(const TdwsJSONValue* value, int index);
QString JsonToString(const TdwsJSONValue* value);
// Object or array.
bool IsJsonContainer(const TdwsJSONValue* value);
