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
  int counted = 0;
  while (counted < 5 && FReader->HasMoreLines()) {
    const QString line = FReader->ReadLine().trimmed();
    // Blank lines are no records: a trailing empty line must not turn JSON Lines into a document.
    if (line.isEmpty() || IsCommentLine(line)) continue;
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
