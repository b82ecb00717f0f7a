#pragma once
// Record readers: deliver the records of a JSON file one at a time as text, plus the parse of the
// first record (line layouts) or of the whole document. The layouts:
//   one-line        every line that is not blank is one record (JSON Lines)
//   multiple-line   pretty-printed objects one after another, each opened by a line "{" and closed
//                   by a line "}" or "},"
//   value sequence  several JSON values one after another in any other arrangement: on one line,
//                   or pretty-printed with records longer than the multiple-line test looks
//   whole           the file is one JSON document
// The line layouts stream the file, so files of any size are read in bounded memory. Readers are
// made by CreateReader (through the record-reader cache) and do their work at construction, which
// throws the errors of the document and of a file without any value. A record of a line layout
// that does not parse is not the reader's failure: it is delivered as text like any other, and
// its parse error is the caller's to report (FirstRecordError keeps the first one's).

#include <QList>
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

  // A reader of the file's layout (one-line, else multiple-line, else whole or value sequence).
  // Throws the construction errors of that reader.
  static std::unique_ptr<TJsonObjectReader> CreateReader(const QString& fileName);

  virtual void CountRecords() = 0;
  // The number of the line read last, for messages; for the records of several lines the line on
  // which the current record starts.
  virtual qint64 LineNo() const = 0;
  virtual bool IsLineBased() const { return false; }
  virtual void Reset();
  // Reads the next record into RecordText. Past the last record RecordText is empty and
  // EndReached is true.
  virtual void Next() = 0;

  // Afterwards the record with 0-based number n is in RecordText and ReadCount is n + 1 (for n
  // past the last record: RecordText empty, ReadCount RecordCount + 1).
  void MoveTo(int n);
  bool HasNext() const { return FReadCount < FRecordCount; }
  // The last Next found no record: the file ended before RecordCount records (it changed since
  // it was counted, or was read past its end).
  bool EndReached() const { return FEndReached; }

  const QString& FileName() const { return FFileName; }
  int RecordCount() const { return FRecordCount; }
  int ReadCount() const { return FReadCount; }
  const QString& RecordText() const { return FRecordText; }
  // The parse of the first record or of the document; null when the first record does not parse
  // (FirstRecordError tells why). Owned.
  TdwsJSONValue* RootValue() const { return FRootValue.get(); }
  // The parse error of the first record of a line layout; empty when it parsed.
  const QString& FirstRecordError() const { return FFirstRecordError; }

 protected:
  // RootValue := the parse of RecordText, or null with FirstRecordError set.
  void ParseRootFromRecord();
  // Throws "The file is empty: <path>" when the file holds no record.
  void RequireRecords() const;

  QString FFileName;
  int FRecordCount = 0;
  int FReadCount = 0;
  bool FEndReached = false;
  QString FRecordText;
  QString FFirstRecordError;
  std::unique_ptr<TdwsJSONValue> FRootValue;
};

class TOneLineJsonObjectReader : public TJsonObjectReader {
 public:
  // Throws "The file is empty: <path>" for a file without a record (blank and "#" lines only).
  explicit TOneLineJsonObjectReader(const QString& fileName);
  ~TOneLineJsonObjectReader() override;

  // RecordCount := the file's lines that are not blank, less the comment lines at its top.
  void CountRecords() override;
  qint64 LineNo() const override;
  bool IsLineBased() const override { return true; }
  void Reset() override;
  // One trimmed line. Blank lines are no records and are passed over; after Reset the comment
  // lines at the top ("#", "//", "/* */", which the layout test passed over as well) are passed
  // over too. Comment lines further down are records like any other (and fail as such).
  void Next() override;

  int CommentLineCount() const { return FCommentLineCount; }

 private:
  int FCommentLineCount = 0;
  std::unique_ptr<TBlockTextReader> FReader;
};

class TMultipleLineJsonObjectReader : public TJsonObjectReader {
 public:
  // Throws "The file is empty: <path>" for a file without a record.
  explicit TMultipleLineJsonObjectReader(const QString& fileName);
  ~TMultipleLineJsonObjectReader() override;

  // Counts the records by reading the file through once: an estimate from the first record's
  // line count would lose the last records of a file whose first record is its longest, or invent
  // empty ones when it is its shortest.
  void CountRecords() override;
  qint64 LineNo() const override;
  bool IsLineBased() const override { return true; }
  void Reset() override;
  // The lines from a "{" line to a "}" or "}," line that is followed by the next "{" line (or by
  // the end of the file). Blank and comment lines between two records belong to neither; every
  // other line belongs to a record, so a line that does not fit the layout is never dropped: it
  // makes its record fail to parse.
  void Next() override;

  int RecordLineCount() const { return FRecordLineCount; }

 private:
  int FRecordLineCount = 0;
  qint64 FRecordStartLine = 0;  // where the current record starts, for messages
  QString FPendingLine;         // the "{" line, already read, that opens the next record
  qint64 FPendingLineNo = 0;
  std::unique_ptr<TBlockTextReader> FReader;
};

class TWholeJsonObjectReader : public TJsonObjectReader {
 public:
  // Takes the document's parse (owned).
  TWholeJsonObjectReader(const QString& fileName, std::unique_ptr<TdwsJSONValue> root);

  void CountRecords() override { FRecordCount = 1; }
  qint64 LineNo() const override { return 1; }
  void Next() override { ++FReadCount; }
};

// Several values one after another, read from the file's text in memory. A value that does not
// parse is a record of its own, running to the next line that starts with "{" or "[" in its
// first column (or to the end of the file), so one broken record costs no other.
class TValueSequenceJsonObjectReader : public TJsonObjectReader {
 public:
  struct TSpan {
    qsizetype Offset;
    qsizetype Length;
    int Line;  // 1-based, where the record starts
  };

  // text is the file's text; spans are its records in order (at least one); first is the parse
  // of the first record (owned).
  TValueSequenceJsonObjectReader(const QString& fileName, QString text, QList<TSpan> spans,
                                 std::unique_ptr<TdwsJSONValue> first);
  ~TValueSequenceJsonObjectReader() override;

  void CountRecords() override { FRecordCount = int(FSpans.size()); }
  qint64 LineNo() const override;
  bool IsLineBased() const override { return true; }
  void Next() override;

 private:
  QString FText;
  QList<TSpan> FSpans;
};
