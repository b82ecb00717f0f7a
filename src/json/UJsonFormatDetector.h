#pragma once
// Decides the layout of a JSON file from its first lines.

#include <QString>
#include <memory>

class TBlockTextReader;

class TJsonFormatDetector {
 public:
  TJsonFormatDetector();
  ~TJsonFormatDetector();

  // The process-wide detector used by TJsonObjectReader::CreateReader.
  static TJsonFormatDetector& Instance();

  // Up to 5 significant lines (blank and comment lines skipped, trimmed) that each start with "{"
  // and end with "}" or "},". One such line alone is not enough (a one-line file is a whole document); a
  // file with none answers true. Throws EInOutError when the file cannot be opened.
  bool IsOneLineFormat(const QString& fileName);
  // A first significant line (blank and comment lines skipped) "{" and, within about 100 lines, a line "}" or "}," followed by a
  // line "{" (comment and blank lines between them skipped). Right-trimmed: indentation counts.
  bool IsMultipleLineFormat(const QString& fileName);

 private:
  void OpenFile(const QString& fileName);

  std::unique_ptr<TBlockTextReader> FReader;
};
