#include "json/UJsonFormatDetector.h"

#include "json/UJsonObjectReader.h"
#include "platform/UStringUtils.h"
#include "reading/UBlockTextReader.h"

namespace {

// Closes the detector's file however the test ends.
struct TCloseOnExit {
  TBlockTextReader& Reader;
  ~TCloseOnExit() { Reader.CloseFile(); }
};

// How a line changes the nesting of brackets, outside strings: the depth at its end, and whether
// it closed more than it opened at some point (it ends a value that began on an earlier line).
struct TLineNesting {
  int Depth = 0;
  bool ClosesEarlier = false;
};

TLineNesting NestingOf(const QString& line) {
  TLineNesting nesting;
  bool inString = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (inString) {
      if (c == u'\\')
        ++i;
      else if (c == u'"')
        inString = false;
    } else if (c == u'"') {
      inString = true;
    } else if (c == u'{' || c == u'[') {
      ++nesting.Depth;
    } else if (c == u'}' || c == u']') {
      if (--nesting.Depth < 0) nesting.ClosesEarlier = true;
    }
  }
  return nesting;
}

}  // namespace

TJsonFormatDetector::TJsonFormatDetector() : FReader(std::make_unique<TBlockTextReader>()) {}

TJsonFormatDetector::~TJsonFormatDetector() = default;

TJsonFormatDetector& TJsonFormatDetector::Instance() {
  static TJsonFormatDetector detector;
  return detector;
}

void TJsonFormatDetector::OpenFile(const QString& fileName) {
  FReader->Open(fileName);
  FReader->SetEncodingName(QString());
  FReader->SetStartPosition(0);
}

bool TJsonFormatDetector::IsOneLineFormat(const QString& fileName) {
  OpenFile(fileName);
  TCloseOnExit closer{*FReader};
  // A document laid out as '{"data": [{...},' then '{...}]}' passes the test of the first and
  // last characters, but its lines close what an earlier line opened, which records of their own
  // never do. A line left open alone may be a broken record, so only a later line closing it
  // decides; lines past the first five are looked at while one is open.
  constexpr int LinesToCount = 5;
  constexpr int LinesToFollowAnOpenOne = 1000;
  int counted = 0;
  int followed = 0;
  bool open = false;
  while (FReader->HasMoreLines() && (counted < LinesToCount || (open && followed < LinesToFollowAnOpenOne))) {
    const QString line = FReader->ReadLine().trimmed();
    // Blank lines are no records: a trailing empty line must not turn JSON Lines into a document.
    if (line.isEmpty() || IsCommentLine(line)) continue;
    const TLineNesting nesting = NestingOf(line);
    if (open && nesting.ClosesEarlier) return false;
    open = open || nesting.Depth > 0;
    if (counted == LinesToCount) {
      ++followed;
      continue;
    }
    if (!line.startsWith(u'{') || !(line.endsWith(u'}') || line.endsWith(QStringLiteral("},")))) return false;
    ++counted;
  }
  return counted != 1;
}

bool TJsonFormatDetector::IsMultipleLineFormat(const QString& fileName) {
  OpenFile(fileName);
  TCloseOnExit closer{*FReader};
  int counted = 0;
  while (counted < 100 && FReader->HasMoreLines()) {
    const QString line = TrimRight(FReader->ReadLine());
    if (line.trimmed().isEmpty() || IsCommentLine(line)) continue;
    if (counted == 0 && line != u"{") return false;
    if (counted > 0 && (line == u"}" || line == u"},")) {
      while (FReader->HasMoreLines()) {
        const QString next = FReader->ReadLine();
        const QString trimmed = next.trimmed();
        if (trimmed.isEmpty() || IsCommentLine(trimmed)) continue;
        if (TrimRight(next) == u"{") return true;
        break;
      }
    }
    ++counted;
  }
  return false;
}
