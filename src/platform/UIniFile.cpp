/*
 * Keeps an ini file in memory as its lines before the first header plus a list of sections of raw
 * lines, so comments, blank lines, order and key spelling survive a save. The constructor reads
 * the file once. Readers look sections and keys up without regard to letter case, and the first
 * match wins. Writers edit those lines and set FModified, and UpdateFile writes the whole file
 * back only when something changed, in the encoding, byte order mark and line break it was read
 * with.
 */
#include "platform/UIniFile.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "platform/UException.h"

namespace {

// CRLF is replaced first so it becomes one blank, not two; no key, value or section name can then
// split into several lines when written.
QString OneLine(const QString& text) {
  QString line = text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(u'\r', u' ');
  line.replace(u'\n', u' ');
  return line;
}

// Takes text already trimmed; "[]" counts as a header with an empty name.
bool IsSectionHeader(QStringView trimmed) {
  return trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']';
}

}  // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) { Load(); }

void TIniFile::Load() {
  QFile file(FFileName);
  // A missing file is no failure: the object starts empty, and UpdateFile creates the file.
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    // UpdateFile then refuses to write, so a file that exists but could not be read is never
    // replaced by one holding only the new keys.
    FLoadFailed = true;
    return;
  }
  const QByteArray bytes = file.readAll();
  int bomLength = 0;
  // bomLength is needed to cut the byte order mark off before decoding below.
  FEncoding = TTextCodec::BomEncoding(bytes, &bomLength);
  // Kept so that Encode writes a byte order mark back only when the file had one.
  FHadBom = bomLength > 0;
  // Read as UTF-8 (valid UTF-8 always is), so written as UTF-8: written in a legacy code page,
  // every other line's letters that the code page lacks would be lost.
  if (!FHadBom && TTextCodec::IsValidUtf8(bytes) && std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }))
    FEncoding = TTextEncoding::Utf8;
  const QString text = TTextCodec::Decode(QByteArrayView(bytes).sliced(bomLength), FEncoding);
  // A single CRLF anywhere makes every line written back end in CRLF; otherwise FLineBreak keeps
  // its initial value.
  if (text.contains(QStringLiteral("\r\n"))) FLineBreak = QStringLiteral("\r\n");

  // A lone CR ends a line too, as for the writer, which puts a blank for it: a value read with
  // one inside could not be written back as it was read.
  QString unified = text;
  // CRLF goes first so it becomes one break rather than a break and an empty line.
  unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList lines = unified.split(u'\n');
  // Text ending in a break splits into an empty last element ("a=1\n" gives "a=1" and "");
  // dropping it keeps each save from adding a blank line, since UpdateFile ends every line with a
  // break.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  QStringList* target = &FPreamble;
  for (const QString& line : lines) {
    const QStringView trimmed = QStringView(line).trimmed();
    if (IsSectionHeader(trimmed)) {
      // The name is trimmed inside the brackets ("[ ODBC ]" gives "ODBC"); a repeated header
      // starts a second section, which FindSection never reaches.
      FSections.push_back({trimmed.sliced(1, trimmed.size() - 2).trimmed().toString(), {}});
      target = &FSections.back().Lines;
    } else {
      // Lines are kept untrimmed, so lines that are not edited are written back byte for byte.
      target->append(line);
    }
  }
}

const TIniFile::TSection* TIniFile::FindSection(const QString& name) const {
  for (const TSection& section : FSections)
    if (section.Name.compare(name, Qt::CaseInsensitive) == 0) return &section;
  return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& name) {
  // Reuses the const search; the const_cast is sound because this overload is only called on a
  // non-const object.
  return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

bool TIniFile::SplitKeyLine(const QString& line, QStringView* key, QStringView* value) {
  const QStringView trimmed = QStringView(line).trimmed();
  // Splits at the first "=", so a value may hold more: "Options=a=1;b=2" gives key "Options" and
  // value "a=1;b=2".
  if (trimmed.isEmpty() || trimmed.front() == u';' || trimmed.front() == u'#') return false;
  const qsizetype at = trimmed.indexOf(u'=');
  if (at < 0) return false;
  *key = trimmed.left(at).trimmed();
  *value = trimmed.mid(at + 1).trimmed();
  return true;
}

// Returns the index of the first line whose key matches, or -1 when there is none.
qsizetype TIniFile::FindKey(const TSection& section, const QString& key) {
  QStringView name, value;
  for (qsizetype i = 0; i < section.Lines.size(); ++i)
    if (SplitKeyLine(section.Lines.at(i), &name, &value) && name.compare(key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  const TSection* found = FindSection(section);
  if (!found) return defaultValue;
  const qsizetype index = FindKey(*found, key);
  if (index < 0) return defaultValue;
  QStringView name, value;
  SplitKeyLine(found->Lines.at(index), &name, &value);
  // Blanks around the value have been trimmed off, so leading or trailing spaces cannot be read
  // back; longer values are cut to MaxValueLength.
  return value.left(MaxValueLength).toString();
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  bool ok = false;
  // Empty text, text such as "12x", or a number outside the range of int fails toInt and gives
  // defaultValue.
  const int value = ReadString(section, key).toInt(&ok);
  return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
  // Any nonzero number reads as true; "true" is no number and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const QString cleanKey = OneLine(key).trimmed();
  const QString cleanValue = OneLine(value);
  const QString cleanSection = OneLine(section).trimmed();
  // Creating the section first means the FindSection below never returns null.
  AddSection(cleanSection);
  TSection* target = FindSection(cleanSection);
  const qsizetype index = FindKey(*target, cleanKey);
  if (index >= 0) {
    // The key keeps the spelling it has in the file.
    QStringView fileKey, oldValue;
    SplitKeyLine(target->Lines.at(index), &fileKey, &oldValue);
    const QString updated = fileKey.toString() + u'=' + cleanValue;
    // An unchanged line returns without setting FModified, so UpdateFile does not rewrite the
    // file; a changed one loses any blanks around "=".
    if (target->Lines.at(index) == updated) return;
    target->Lines[index] = updated;
  } else {
    // After the section's last non-blank line, so blank lines that separate sections stay last.
    qsizetype at = target->Lines.size();
    while (at > 0 && target->Lines.at(at - 1).trimmed().isEmpty()) --at;
    // Lines "a=1", "", "" give at = 1, so the new key goes in before the two blank lines.
    target->Lines.insert(at, cleanKey + u'=' + cleanValue);
  }
  FModified = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  const TSection* found = FindSection(section);
  return found && FindKey(*found, key) >= 0;
}

QStringList TIniFile::ReadSections() const {
  QStringList names;
  for (const TSection& section : FSections) {
    bool seen = false;
    // Sections with the same name in other letter case are listed once, in the first spelling.
    for (const QString& name : names) seen = seen || name.compare(section.Name, Qt::CaseInsensitive) == 0;
    if (!seen) names.append(section.Name);
  }
  return names;
}

QStringList TIniFile::ReadSection(const QString& section) const {
  QStringList keys;
  const TNameValueList values = ReadSectionValues(section);
  for (qsizetype i = 0; i < values.Count(); ++i) keys.append(values.Name(i));
  return keys;
}

TNameValueList TIniFile::ReadSectionValues(const QString& section) const {
  TNameValueList values;
  const TSection* found = FindSection(section);
  if (!found) return values;
  QStringView name, value;
  // A key already in values is skipped, so the first line's value is kept, as ReadString reads it.
  for (const QString& line : found->Lines)
    if (SplitKeyLine(line, &name, &value) && !values.Contains(name.toString()))
      values.AddPair(name.toString(), value.left(MaxValueLength).toString());
  return values;
}

void TIniFile::AddSection(const QString& section) {
  if (FindSection(section)) return;
  FSections.push_back({OneLine(section).trimmed(), {}});
  FModified = true;
}

void TIniFile::EraseSection(const QString& section) {
  // Erases every section of that name, where the other methods touch only the first.
  for (auto it = FSections.begin(); it != FSections.end();) {
    if (it->Name.compare(section, Qt::CaseInsensitive) == 0) {
      it = FSections.erase(it);
      FModified = true;
    } else {
      ++it;
    }
  }
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
  TSection* found = FindSection(section);
  if (!found) return;
  const qsizetype index = FindKey(*found, key);
  if (index < 0) return;
  // Only the first matching line goes; a later duplicate then becomes the one that ReadString
  // returns.
  found->Lines.removeAt(index);
  FModified = true;
}

void TIniFile::RaiseWriteError() const {
  throw Exception(QStringLiteral("Unable to write to %1").arg(FFileName));
}

void TIniFile::UpdateFile() {
  if (!FModified) return;
  // The file could not be read at load, so writing it would drop its contents.
  if (FLoadFailed) RaiseWriteError();
  QString text;
  // Every line, the last one too, ends with FLineBreak.
  for (const QString& line : FPreamble) text += line + FLineBreak;
  for (const TSection& section : FSections) {
    text += u'[' + section.Name + u']' + FLineBreak;
    for (const QString& line : section.Lines) text += line + FLineBreak;
  }
  QSaveFile file(FFileName);
  // A folder that is not writable while the file is still lets us write the file itself.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) RaiseWriteError();
  const QByteArray bytes = TTextCodec::Encode(text, FEncoding, FHadBom);
  // A short write or a failed commit throws before FModified is cleared, so a later UpdateFile
  // tries again; an uncommitted QSaveFile leaves the old file as it was.
  if (file.write(bytes) != bytes.size() || !file.commit()) RaiseWriteError();
  FModified = false;
}
