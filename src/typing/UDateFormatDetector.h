#pragma once
// Names the date format of one value with an ordered table of 87 regular expressions, one per
// supported format: the first pattern that matches the whole (trimmed, upper-cased, unquoted)
// value decides, so the order settles every ambiguity (month-first wins over day-first, four-digit
// over two-digit years). Three Excel serial-number forms are tried last, on the value as given.
//
// The table is compiled once per process (with PCRE2's JIT where the machine has it) and shared
// by every detector: detecting a value compiles nothing. Patterns run on QString's UTF-16 data
// through PCRE2's 16-bit library without conversion, one code unit per character.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

struct pcre2_real_code_16;

// The sample rows of a source: at most 10 rows, each an ordered list of value texts.
using TSampleRows = QList<QStringList>;

// One regular expression compiled once, with JIT when available (the interpreter otherwise).
// Immutable after construction, so one object serves every thread; match data is per thread.
class TDatePattern {
 public:
  // Throws Exception naming the pattern when it does not compile (a programming error: every
  // pattern of this subsystem is a constant).
  explicit TDatePattern(const QString& pattern);
  TDatePattern(const TDatePattern&) = delete;
  TDatePattern& operator=(const TDatePattern&) = delete;
  ~TDatePattern();

  // The version of the regular-expression library (PCRE2) the program runs with.
  static QString LibraryVersion();

  const QString& Pattern() const { return FPattern; }
  int GroupCount() const { return FGroupCount; }
  bool UsesJit() const { return FJit; }

  // Searches text for the first match. On success, when given: *groups holds capture groups 1..n
  // (a null view for a group that took no part), *start and *end the matched range.
  bool Match(QStringView text, QList<QStringView>* groups = nullptr, qsizetype* start = nullptr,
             qsizetype* end = nullptr) const;

 private:
  QString FPattern;
  pcre2_real_code_16* FCode = nullptr;  // owned
  bool FJit = false;
  int FGroupCount = 0;
};

struct TDateFormatEntry {
  QString Format;   // "yyyy-mm-dd hh24:mi:ss"
  QString Pattern;  // matched against the prepared value
};

class TDateFormatDetector {
 public:
  static inline const QString CannotDetect = QStringLiteral("Cannot Detect");
  static inline const QString ExcelDateTime = QStringLiteral("Excel DateTime");
  static inline const QString ExcelDate = QStringLiteral("Excel Date");
  static inline const QString ExcelTime = QStringLiteral("Excel Time");

  // Cheap: the first detector of the process compiles the shared table. Never throws.
  TDateFormatDetector();

  // The format name of one value, or "Cannot Detect".
  QString DetectFormat(const QString& value) const;

  // The value as the table patterns see it: trimmed, upper-cased, then one enclosing pair of
  // double quotes and then one of single quotes removed (a doubled quote inside counts as one).
  static QString PrepareValue(const QString& value);

  // The 87 table entries in matching order, and the three Excel forms in theirs.
  static const QList<TDateFormatEntry>& Entries();
  static const QList<TDateFormatEntry>& ExcelEntries();
  // Index into Entries() of a format name (letter case ignored), or -1.
  static int IndexOfFormat(const QString& format);
  // Matches table entry `index` against text (see TDatePattern::Match).
  static bool MatchEntry(int index, QStringView text, QList<QStringView>* groups = nullptr);
};
