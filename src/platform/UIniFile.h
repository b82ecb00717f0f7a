#pragma once
// INI files (session files, config.ini, the registry store). Section and key names are found
// without regard to letter case; the first of duplicate sections or keys wins.
//
// Reading: the file is read once, at construction (byte order mark, else ANSI). A missing file
// reads as empty. CR LF, CR and LF each end a line. Values are trimmed and returned cut to
// MaxValueLength characters. The file is written in the encoding it was read in: one without byte
// order mark that holds UTF-8 beyond ASCII stays UTF-8, whatever the ANSI code page.
//
// Writing: writes change the copy in memory; UpdateFile puts it on disk. Keys are updated in place
// and every other line of the file (other sections, other keys, comments, blank lines) is kept as
// it was. The new file is written beside the old one and then replaces it, so a crash or a full
// disk never leaves a truncated file. Line breaks inside a written key or value become blanks:
// one would otherwise start a new line that reads back as another key or section.

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/UNameValueList.h"
#include "platform/UTextCodec.h"

class TIniFile {
 public:
  static constexpr qsizetype MaxValueLength = 307200;

  explicit TIniFile(QString fileName);

  const QString& FileName() const { return FFileName; }

  QString ReadString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
  // A value that is not a whole decimal integer reads as the default.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  // Any integer other than 0 is true; a value that is no integer reads as the default.
  bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  // Written as "1" or "0".
  void WriteBool(const QString& section, const QString& key, bool value);

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QStringList ReadSections() const;
  // Key names of a section, in file order.
  QStringList ReadSection(const QString& section) const;
  // key=value lines of a section, in file order.
  TNameValueList ReadSectionValues(const QString& section) const;

  // Adds an empty section when there is none of that name.
  void AddSection(const QString& section);
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& key);

  bool IsModified() const { return FModified; }
  // Writes the file when anything changed since it was read or last written. Throws Exception "Unable to write to <file name>"; the
  // file on disk is then unchanged.
  void UpdateFile();

 private:
  struct TSection {
    QString Name;
    QStringList Lines;  // the lines after the header, as in the file
  };

  void Load();
  const TSection* FindSection(const QString& name) const;
  TSection* FindSection(const QString& name);
  static qsizetype FindKey(const TSection& section, const QString& key);
  static bool SplitKeyLine(const QString& line, QStringView* key, QStringView* value);
  [[noreturn]] void RaiseWriteError() const;

  QString FFileName;
  QStringList FPreamble;           // lines before the first section
  std::vector<TSection> FSections;
  TTextEncoding FEncoding = TTextEncoding::Ansi;
  bool FHadBom = false;
  QString FLineBreak = QStringLiteral("\n");
  bool FLoadFailed = false;        // the file exists but could not be read: never overwrite it
  bool FModified = false;
};
