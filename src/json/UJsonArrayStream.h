#pragma once
// The rows of a whole JSON document whose data item is an array of objects, read one element at a
// time from the file, so that memory follows the largest element and not the file.
//
// A first pass over the file (cached per file version and path) finds the array the path names and
// counts its elements without building any tree; reading then decodes the file block by block,
// finds where each element ends with a light scanner that knows strings, escapes, comments, shell
// literals and nesting, and parses just that element with the tolerant parser, its error positions
// taken as places in the file.
//
// The stream is offered only where it gives what the parse of the whole document gives: a file
// that is neither of the line layouts, starts with "{" or "[", decodes without guessing (a byte
// order mark, or valid UTF-8), holds one value and nothing after it, and a path of member names
// only (no element indexes) that leads, through the last of any duplicate names, to an array
// whose first element is an object. Everything else is read from the whole document's parse.
// Outside the array the scanner checks the structure (names, separators, brackets), not each
// scalar.
//
// A document that breaks off inside the array, or holds text there that is no element (a missing
// ",", junk), ends its rows with one more record: the break, whose error names its line and
// column. An element that does not parse, or is not an object, is a record that fails with its
// own error; the elements after it are read on.

#include <QString>
#include <QStringList>
#include <memory>

class TdwsJSONValue;
class TJsonObjectReader;
class TJsonTextStream;
struct TJsonArrayScan;

class TJsonArrayStream {
 public:
  // The stream of the array dataItem names in fileName, or nullptr when the whole document must be
  // parsed instead (see above). Throws EInOutError when the file cannot be read.
  static std::unique_ptr<TJsonArrayStream> Open(const QString& fileName, const QString& dataItem);
  // For previews of large files: a whole-layout reader whose document is the file's with every
  // array cut after its first eleven elements (so a value holding a longer array is shortened),
  // made in one pass over the file that parses only what it keeps. Null for a file of at most
  // HeadAbove bytes (its parse is quick and exact), and for one the pass cannot stand for (see
  // above). Cached per file version: the reader stays valid until ClearScans or until later calls
  // evict it. Throws EInOutError when the file cannot be read.
  static TJsonObjectReader* HeadReader(const QString& fileName);
  static constexpr qint64 HeadAbove = 32 << 20;
  // Forgets every first pass and head (the streams opened stay valid).
  static void ClearScans();
  // On by default; off, Open offers no stream and every document is read from its parse (to
  // compare the two ways).
  static void SetEnabled(bool enabled);

  ~TJsonArrayStream();
  TJsonArrayStream(const TJsonArrayStream&) = delete;
  TJsonArrayStream& operator=(const TJsonArrayStream&) = delete;

  // The elements, a break counted as one more.
  int RecordCount() const;
  // True when the path names no member: the array is the document itself.
  bool RootIsArray() const;

  // Back before the first element.
  void Rewind();
  // Reads the next element; false when the array has no more (the file changed since it was
  // counted, or every record was read). parse false only passes the element by.
  bool Next(bool parse = true);
  // Records read since Rewind.
  int ReadCount() const { return FReadCount; }
  // The element as written in the file; for a break, the file's text from there to the end of its
  // line.
  const QString& RecordText() const { return FRecordText; }
  // The parse of the element (also one that is not an object); null when it does not parse.
  std::unique_ptr<TdwsJSONValue> TakeValue();
  // Why the record cannot be a row: the parse error or the element's kind, with its line and
  // column in the file, CR LF, "Can not parse JSON on line <n> in file \"<path>\"". Empty for an
  // object.
  const QString& Error() const { return FError; }

 private:
  TJsonArrayStream(QString fileName, std::shared_ptr<const TJsonArrayScan> scan);
  void ReadElement(bool parse);

  QString FFileName;
  std::shared_ptr<const TJsonArrayScan> FScan;  // the first pass, shared with the scan cache
  std::unique_ptr<TJsonTextStream> FText;      // the file, standing after the last record read
  bool FAfterElement = false;                   // an element was read; a "," or "]" comes next
  bool FEnded = false;                          // the array closed or broke off
  int FReadCount = 0;
  QString FRecordText;
  QString FError;
  std::unique_ptr<TdwsJSONValue> FValue;
};
