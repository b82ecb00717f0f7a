#pragma once
// Record readers: deliver the records of a JSON file one at a time as text, plus the parse of the
// first record (line layouts) or of the whole document. Three layouts:
//   one-line        every line is one record (JSON Lines)
//   multiple-line   pretty-printed objects one after another, each opened by a line "{" and closed
//                   by a line "}" or "},"
//   whole           the file is one JSON document
// The line layouts stream the file, so files of any size are read in bounded memory. Readers are
// made by CreateReader (through the record-reader cache) and do all their work at construction,
// which therefore throws the parse errors of the first record or of the document.

#include <QString>
#include <memory>

class TBlockTextReader;
class TdwsJSONValue;

// True for a line (already trimmed as the caller needs) that starts with "#" or "//", or starts
// with "/*" and ends with "*/".
bool IsCommentLine(const QString& line);

// The text of a file that did not parse as it stands, mended for a second attempt: a JSONP
// wrapper "data(...)" is unwrapped, leading "#" lines and leading junk before the first "{" are
// dropped, and an array wrapped in braces loses the braces.
QString NormalizeJsonText(const QString& fileName);

class TJsonObjectReader {
 public:
  explicit TJsonObjectReader(QString fileName);
  TJsonObjectReader(const TJsonObjectReader&) = delete;
  TJsonObjectReader& operator=(const TJsonObjectReader&) = delete;
  virtual ~TJsonObjectReader();

  // A reader of the file's layout (one-line, else multiple-line, else whole). Throws the
  // construction errors of that reader.
  static std::unique_ptr<TJsonObjectReader> CreateReader(const QString& fileName);

  virtual void CountRecords() = 0;
  // The number of the line read last, for messages.
  virtual qint64 LineNo() const = 0;
  virtual bool IsLineBased() const { return false; }
  virtual void Reset();
  // Reads the next record into RecordText.
  virtual void Next() = 0;

  // Afterwards the record with 0-based number n is in RecordText and ReadCount is n + 1 (for n
  // past the last record: RecordText empty, ReadCount RecordCount + 1).
  void MoveTo(int n);
  bool HasNext() const { return FReadCount < FRecordCount; }

  const QString& FileName() const { return FFileName; }
  int RecordCount() const { return FRecordCount; }
  int ReadCount() const { return FReadCount; }
  const QString& RecordText() const { return FRecordText; }
  // The parse of the first record or of the document; null for a blank first record. Owned.
  TdwsJSONValue* RootValue() const { return FRootValue.get(); }

 protected:
  // RootValue := the parse of the trimmed RecordText.
  void ParseRootFromRecord();

  QString FFileName;
  int FRecordCount = 0;
  int FReadCount = 0;
  QString FRecordText;
  std::unique_ptr<TdwsJSONValue> FRootValue;
};

class TOneLineJsonObjectReader : public TJsonObjectReader {
 public:
  explicit TOneLineJsonObjectReader(const QString& fileName);
  ~TOneLineJsonObjectReader() override;

  // RecordCount := the file's line count less the "#" lines at its top.
  void CountRecords() override;
  qint64 LineNo() const override;
  bool IsLineBased() const override { return true; }
  void Reset() override;
  // One trimmed line; after Reset the "#" lines at the top are skipped. Blank lines and "#" lines
  // further down are records like any other.
  void Next() override;

  int CommentLineCount() const { return FCommentLineCount; }

 private:
  int FCommentLineCount = 0;
  std::unique_ptr<TBlockTextReader> FReader;
};

class TMultipleLineJsonObjectReader : public TJsonObjectReader {
 public:
  explicit TMultipleLineJsonObjectReader(const QString& fileName);
  ~TMultipleLineJsonObjectReader() override;

  // Counts the records by reading the file through once: an estimate from the first record's
  // line count would lose the last records of a file whose first record is its longest, or invent
  // empty ones when it is its shortest.
  void CountRecords() override;
  qint64 LineNo() const override;
  bool IsLineBased() const override { return true; }
  void Reset() override;
  void Next() override;

  int RecordLineCount() const { return FRecordLineCount; }

 private:
  int FRecordLineCount = 0;
  QString FPendingLine;  // the "{" line, already read, that opens the next record
  std::unique_ptr<TBlockTextReader> FReader;
};

class TWholeJsonObjectReader : public TJsonObjectReader {
 public:
  // Throws "File \"<name>\" maybe not a valid JSON file." or the parse error of the second,
  // mended attempt (NormalizeJsonText) when the file does not parse as it stands.
  explicit TWholeJsonObjectReader(const QString& fileName);

  void CountRecords() override { FRecordCount = 1; }
  qint64 LineNo() const override { return 1; }
  void Next() override { ++FReadCount; }

 private:
  void ParseFirstAttempt();
};
