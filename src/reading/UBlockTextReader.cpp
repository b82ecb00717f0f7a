#include "reading/UBlockTextReader.h"

#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "platform/UException.h"
#include "platform/ULogger.h"

namespace {

const QString AutoDetectName = QStringLiteral("Auto Detect");
const QString Utf8Name = QStringLiteral("UTF-8");
const QString UnicodeName = QStringLiteral("Unicode");
const QString UnicodeBigEndianName = QStringLiteral("Unicode Big Endian");
const QString AnsiName = QStringLiteral("Ansi");

constexpr qsizetype LineHeadroom = 65536;

const QString PreviewGap = QStringLiteral("\r\n\r\n...\r\n\r\n\r\n");
constexpr qint64 PreviewCharacters = 100000;
constexpr qint64 PreviewMinBytes = 100001;
constexpr qint64 PreviewTailBytes = 1048576;  // the last lines come from the last 1 MiB
constexpr int PreviewHeadLines = 80;
constexpr int PreviewTailLines = 20;
constexpr int PreviewShortLines = 100;

[[noreturn]] void ThrowCannotOpen(const QString& fileName, const QFile& file) {
  throw EInOutError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
}

[[noreturn]] void ThrowCannotRead(const QString& fileName, const QFile& file) {
  throw EInOutError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString()));
}

void OpenForReading(QFile& file, const QString& fileName) {
  // Unbuffered: every read here is a large block, which QIODevice's own 16 KiB buffer would only copy.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) ThrowCannotOpen(fileName, file);
}

// Reads until size bytes are in or the file ends; the count read, -1 on a read error.
qint64 ReadFully(QFile& file, char* data, qint64 size) {
  qint64 total = 0;
  while (total < size) {
    const qint64 got = file.read(data + total, size - total);
    if (got < 0) return -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

QByteArray BomOf(QByteArrayView head) {
  int length = 0;
  TTextCodec::BomEncoding(head, &length);
  return head.first(length).toByteArray();
}

// The first bytes of a file; empty when it cannot be read.
QByteArray ReadHead(const QString& fileName, qint64 size) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.read(size);
}

QString DecodeAnsiLine(const char* bytes, qsizetype size) {
  const QByteArrayView view(bytes, size);
  // Nearly every line is valid UTF-8, so it is decoded as such first: bytes that are not UTF-8
  // always decode to U+FFFD, and only a line showing one is checked byte by byte. This halves the
  // cost per line against checking first (measured with bench_block_reader).
  QString text = QString::fromUtf8(view);
  if (!QStringView(text).contains(QChar::ReplacementCharacter) || TTextCodec::IsValidUtf8(view)) return text;
  return TTextCodec::DecodeAnsi(view);
}

QString DecodeUtf16Line(const char* bytes, qsizetype size, bool littleEndian) {
  const qsizetype units = size / 2;
  QString text(units + (size & 1), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  if (littleEndian)
    qFromLittleEndian<char16_t>(bytes, units, out);
  else
    qFromBigEndian<char16_t>(bytes, units, out);
  // A file cut in the middle of a code unit: the stray byte is no character.
  if (size & 1) out[units] = QChar::ReplacementCharacter;
  return text;
}

QString RightTrimmed(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) <= u' ') --end;
  return text.left(end);
}

// The length of bytes without a character cut off at its end.
qsizetype WholeCharactersLength(QByteArrayView bytes, TTextEncoding encoding) {
  qsizetype size = bytes.size();
  if (encoding == TTextEncoding::Utf16LE || encoding == TTextEncoding::Utf16BE) {
    size &= ~qsizetype(1);
    if (size >= 2) {
      const uchar high = encoding == TTextEncoding::Utf16LE ? uchar(bytes[size - 1]) : uchar(bytes[size - 2]);
      if (high >= 0xD8 && high <= 0xDB) size -= 2;  // the first half of a surrogate pair
    }
    return size;
  }
  for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
    const uchar c = uchar(bytes[size - back]);
    if (c < 0x80) break;
    if (c >= 0xC0) {
      const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      return length > back ? size - back : size;
    }
  }
  return size;
}

// Continuation bytes at the start of a tail cut out of the middle of a UTF-8 character.
qsizetype LeadingContinuationBytes(QByteArrayView bytes) {
  qsizetype count = 0;
  while (count < 3 && count < bytes.size() && (uchar(bytes[count]) & 0xC0) == 0x80) ++count;
  return count;
}

bool IsUtf16(TTextEncoding encoding) {
  return encoding == TTextEncoding::Utf16LE || encoding == TTextEncoding::Utf16BE;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TBlockTextReader

TBlockTextReader::TBlockTextReader(qsizetype blockSize) : FBlockSize(std::max<qsizetype>(blockSize, 1)) {}

void TBlockTextReader::Open(const QString& fileName) {
  CloseFile();
  FFileName = fileName;
  FFile.setFileName(fileName);
  OpenForReading(FFile, fileName);
  FOpen = true;
  FFileSize = FFile.size();
  char head[3];
  const qint64 headSize = ReadFully(FFile, head, sizeof head);
  FBomBytes = headSize > 0 ? BomOf(QByteArrayView(head, headSize)) : QByteArray();
  FEncodingName = BomEncodingName(FBomBytes);
  FEncoding = EncodingOfName(FEncodingName);
  FStartPosition = 0;
  ResetBlock();
}

void TBlockTextReader::SetStartPosition(qint64 position) {
  FStartPosition = position;
  ResetBlock();
}

void TBlockTextReader::SetEncodingName(const QString& name) {
  FEncodingName = name.isEmpty() || name == AutoDetectName ? BomEncodingName(FBomBytes) : name;
  FEncoding = EncodingOfName(FEncodingName);
  // Byte and UTF-16 encodings scan differently: what was searched so far must be searched again.
  FLfScanned = FCrScanned = FBegin;
  FNextLf = -1;
  TLog::GetLogger().Debug(QStringLiteral("BlockTextReader EncodingName ") + FEncodingName);
}

void TBlockTextReader::Rewind() { ResetBlock(); }

void TBlockTextReader::ResetBlock() {
  FBegin = FEnd = 0;
  FLfScanned = FCrScanned = 0;
  FNextLf = -1;
  FLinesRead = 0;
  FCurrentLine.clear();
  if (!FFile.isOpen()) return;
  // The mark is never text, whatever encoding the caller chose.
  FFilePosition = std::max<qint64>(FStartPosition, FBomBytes.size());
  if (FFilePosition < FFileSize && !FFile.seek(FFilePosition)) ThrowCannotRead(FFileName, FFile);
}

bool TBlockTextReader::HasMoreLines() const { return FOpen && (FBegin < FEnd || FFilePosition < FFileSize); }

QString TBlockTextReader::ReadLine() {
  ++FLinesRead;
  if (!HasMoreLines()) {
    FCurrentLine.clear();
    return FCurrentLine;
  }
  qsizetype lineEnd = 0;
  qsizetype next = 0;
  while (!FindLineEnd(&lineEnd, &next)) Refill();
  FCurrentLine = DecodeLine(FBuffer.constData() + FBegin, lineEnd - FBegin);
  FBegin = next;
  if (FBuffer.size() > 2 * FBlockSize && FEnd - FBegin <= FBlockSize) {
    // The line that grew the buffer is decoded: its bytes go now, not while its record is written.
    const qsizetype kept = FEnd - FBegin;
    QByteArray smaller(FBlockSize + LineHeadroom, Qt::Uninitialized);
    memcpy(smaller.data(), FBuffer.constData() + FBegin, size_t(kept));
    FBuffer.swap(smaller);
    FLfScanned = std::max<qsizetype>(FLfScanned - FBegin, 0);
    FCrScanned = std::max<qsizetype>(FCrScanned - FBegin, 0);
    FNextLf = FNextLf >= FBegin ? FNextLf - FBegin : -1;
    FEnd = kept;
    FBegin = 0;
  }
  return FCurrentLine;
}

void TBlockTextReader::CloseFile() {
  FFile.close();
  FOpen = false;
  FBuffer = QByteArray();
  FBegin = FEnd = 0;
  FFilePosition = FFileSize = 0;
}

QStringList TBlockTextReader::SplitLines(const QByteArray& bytes, TTextEncoding encoding) {
  TBlockTextReader reader;
  reader.FBuffer = bytes;
  reader.FEnd = bytes.size();
  reader.FEncoding = encoding;
  reader.FOpen = true;
  QStringList lines;
  while (reader.HasMoreLines()) lines.append(reader.ReadLine());
  return lines;
}

// Appends the next block behind the bytes not yet handed out. Returns false, and makes the size
// what was read, when the file ends early (it shrank since Open).
bool TBlockTextReader::Refill() {
  if (FBegin > 0) {
    // The start of a line cut by the block end moves to the front; later blocks of a long line are
    // appended behind it without moving it again.
    const qsizetype kept = FEnd - FBegin;
    memmove(FBuffer.data(), FBuffer.constData() + FBegin, kept);
    FLfScanned = std::max<qsizetype>(FLfScanned - FBegin, 0);
    FCrScanned = std::max<qsizetype>(FCrScanned - FBegin, 0);
    FNextLf = FNextLf >= FBegin ? FNextLf - FBegin : -1;
    FEnd = kept;
    FBegin = 0;
  }
  const qsizetype wanted = qsizetype(std::min<qint64>(FBlockSize, FFileSize - FFilePosition));
  const qsizetype needed = FEnd + wanted;
  if (FBuffer.size() < needed) {
    // Room for the cut line in front of a whole block, so the buffer stays near one block; a line
    // of many blocks doubles it, so appending its blocks costs linear time.
    FBuffer.resize(FBuffer.isEmpty() ? needed + (wanted == FBlockSize ? LineHeadroom : 0)
                                     : std::max(needed, FBuffer.size() * 2));
  } else if (FBuffer.size() > 2 * FBlockSize && FEnd + wanted <= FBlockSize) {
    // Give back what a line of many blocks needed.
    QByteArray smaller(FBlockSize, Qt::Uninitialized);
    memcpy(smaller.data(), FBuffer.constData(), FEnd);
    FBuffer.swap(smaller);
  }
  const qint64 got = ReadFully(FFile, FBuffer.data() + FEnd, wanted);
  if (got < 0) ThrowCannotRead(FFileName, FFile);
  FEnd += got;
  FFilePosition += got;
  if (got < wanted) FFileSize = FFilePosition;
  return got > 0;
}

// The end of the line starting at FBegin and where the next one starts; false when the buffer
// does not show that yet and more of the file is left.
bool TBlockTextReader::FindLineEnd(qsizetype* lineEnd, qsizetype* next) {
  return IsUtf16(FEncoding) ? FindLineEndUtf16(lineEnd, next) : FindLineEndBytes(lineEnd, next);
}

bool TBlockTextReader::FindLineEndBytes(qsizetype* lineEnd, qsizetype* next) {
  const char* bytes = FBuffer.constData();
  const bool moreInFile = FFilePosition < FFileSize;
  // LF is found with one memchr per line; a file with CR line ends keeps the LF position (or that
  // none is left in the buffer), or every CR line would search the rest of the block again.
  qsizetype lf = FEnd;
  if (FNextLf >= FBegin) {
    lf = FNextLf;
  } else {
    const qsizetype from = std::max(FBegin, FLfScanned);
    const void* found = memchr(bytes + from, '\n', size_t(FEnd - from));
    lf = found ? static_cast<const char*>(found) - bytes : FEnd;
    FNextLf = found ? lf : -1;
    FLfScanned = lf;
  }
  const qsizetype crFrom = std::max(FBegin, FCrScanned);
  Q_ASSERT(crFrom <= lf);  // a CR search never passes the LF that ends the line
  const void* crFound = memchr(bytes + crFrom, '\r', size_t(lf - crFrom));
  if (crFound) {
    const qsizetype cr = static_cast<const char*>(crFound) - bytes;
    FCrScanned = cr;
    if (cr + 1 == FEnd && moreInFile) return false;  // an LF may follow in the next block
    *lineEnd = cr;
    *next = cr + 1 < FEnd && bytes[cr + 1] == '\n' ? cr + 2 : cr + 1;
    return true;
  }
  FCrScanned = lf;
  if (lf < FEnd) {
    *lineEnd = lf;
    *next = lf + 1;
    return true;
  }
  if (moreInFile) return false;
  *lineEnd = *next = FEnd;
  return true;
}

bool TBlockTextReader::FindLineEndUtf16(qsizetype* lineEnd, qsizetype* next) {
  const uchar* bytes = reinterpret_cast<const uchar*>(FBuffer.constData());
  const bool moreInFile = FFilePosition < FFileSize;
  const bool littleEndian = FEncoding == TTextEncoding::Utf16LE;
  auto unitAt = [bytes, littleEndian](qsizetype i) -> char16_t {
    return littleEndian ? char16_t(bytes[i] | bytes[i + 1] << 8) : char16_t(bytes[i] << 8 | bytes[i + 1]);
  };
  // Code units start an even number of bytes after FBegin; FLfScanned keeps that parity.
  qsizetype i = std::max(FBegin, FLfScanned);
  for (; i + 1 < FEnd; i += 2) {
    const char16_t unit = unitAt(i);
    if (unit == u'\n') {
      *lineEnd = i;
      *next = i + 2;
      return true;
    }
    if (unit == u'\r') {
      if (i + 3 >= FEnd && moreInFile) {
        FLfScanned = i;
        return false;
      }
      *lineEnd = i;
      *next = i + 3 < FEnd && unitAt(i + 2) == u'\n' ? i + 4 : i + 2;
      return true;
    }
  }
  FLfScanned = i;
  if (moreInFile) return false;
  *lineEnd = *next = FEnd;
  return true;
}

QString TBlockTextReader::DecodeLine(const char* bytes, qsizetype size) const {
  switch (FEncoding) {
    case TTextEncoding::Utf8: return QString::fromUtf8(bytes, size);
    case TTextEncoding::Utf16LE: return DecodeUtf16Line(bytes, size, true);
    case TTextEncoding::Utf16BE: return DecodeUtf16Line(bytes, size, false);
    case TTextEncoding::Ansi: break;
  }
  return DecodeAnsiLine(bytes, size);
}

// ---------------------------------------------------------------------------------------------
// Encodings

QByteArray ReadBom(const QString& fileName) { return BomOf(ReadHead(fileName, 3)); }

QString BomEncodingName(const QByteArray& bom) {
  if (bom == "\xEF\xBB\xBF") return Utf8Name;
  if (bom == "\xFF\xFE") return UnicodeName;
  if (bom == "\xFE\xFF") return UnicodeBigEndianName;
  return AnsiName;
}

QString GuessEncoding(const QString& fileName) {
  const QByteArray head = ReadHead(fileName, 4);
  if (head.size() < 4) return Utf8Name;
  if (head[0] == 0 && head[2] == 0) return UnicodeBigEndianName;
  if (head[1] == 0 && head[3] == 0) return UnicodeName;
  return Utf8Name;
}

QString DetectFileEncoding(const QString& fileName) {
  const QByteArray bom = ReadBom(fileName);
  return bom.isEmpty() ? GuessEncoding(fileName) : BomEncodingName(bom);
}

TTextEncoding EncodingOfName(const QString& name) {
  if (name == UnicodeBigEndianName) return TTextEncoding::Utf16BE;
  if (name == UnicodeName) return TTextEncoding::Utf16LE;
  if (name == Utf8Name) return TTextEncoding::Utf8;
  return TTextEncoding::Ansi;
}

// ---------------------------------------------------------------------------------------------
// Line counting

qint64 TTxtFileLineCounter::CountLines() const { return Count().Lines; }

qint64 TTxtFileLineCounter::CountNonBlankLines() const { return Count().NonBlankLines; }

namespace {

bool IsBlankUnit(unsigned unit) { return unit == ' ' || unit == '\t' || unit == '\v' || unit == '\f'; }

// Counts lines that hold a unit other than blank, TAB, VT and FF; a line ends at LF, CR LF or a
// lone CR. State runs across chunks: an open line is still open, and a CR at the end of one chunk
// with an LF at the start of the next is one line break.
struct TNonBlankLineCount {
  qint64 Count = 0;
  bool LineHasText = false;
  bool AfterCr = false;

  void Unit(unsigned unit) {
    if (unit == '\n') {
      if (!AfterCr) EndLine();
      AfterCr = false;
      return;
    }
    AfterCr = false;
    if (unit == '\r') {
      EndLine();
      AfterCr = true;
    } else if (!IsBlankUnit(unit)) {
      LineHasText = true;
    }
  }
  void EndLine() {
    if (LineHasText) ++Count;
    LineHasText = false;
  }
};

}  // namespace

bool IsBlankLine(QStringView line) {
  for (const QChar ch : line) {
    const char16_t unit = ch.unicode();
    if (!IsBlankUnit(unit) && unit != u'\r' && unit != u'\n') return false;
  }
  return true;
}

TTxtFileLineCounter::TCounts TTxtFileLineCounter::Count() const {
  const TTextEncoding encoding = EncodingOfName(DetectFileEncoding(FFileName));
  QFile file(FFileName);
  OpenForReading(file, FFileName);
  const qint64 size = file.size();
  const qsizetype bom = ReadBom(FFileName).size();
  if (size <= bom) return {};
  if (bom > 0 && !file.seek(bom)) ThrowCannotRead(FFileName, file);
  const bool utf16 = encoding == TTextEncoding::Utf16LE || encoding == TTextEncoding::Utf16BE;
  const bool bigEndian = encoding == TTextEncoding::Utf16BE;
  QByteArray chunk(qsizetype(std::min<qint64>(std::max<qint64>(size, 2), ChunkSize)), Qt::Uninitialized);
  TNonBlankLineCount count;
  qint64 lineFeeds = 0;
  unsigned last = 0;  // the last unit read
  QByteArray odd;     // a UTF-16 byte left over at the end of a chunk
  for (;;) {
    const qint64 got = ReadFully(file, chunk.data(), chunk.size());
    if (got < 0) ThrowCannotRead(FFileName, file);
    if (got == 0) break;
    if (!utf16) {
      const auto* p = reinterpret_cast<const unsigned char*>(chunk.constData());
      const auto* end = p + got;
      while (p < end) {
        if (count.LineHasText) {
          // Nothing of a line with text matters but where it ends: searched for, not walked.
          const auto* stop = static_cast<const unsigned char*>(memchr(p, '\n', size_t(end - p)));
          if (!stop) stop = end;
          if (const void* cr = memchr(p, '\r', size_t(stop - p))) stop = static_cast<const unsigned char*>(cr);
          p = stop;
          if (p == end) break;
        }
        const unsigned unit = *p++;
        if (unit == '\n') ++lineFeeds;
        count.Unit(unit);
      }
      last = static_cast<unsigned char>(chunk[qsizetype(got - 1)]);
    } else {
      QByteArray data = odd + QByteArray::fromRawData(chunk.constData(), qsizetype(got));
      const auto* units = reinterpret_cast<const unsigned char*>(data.constData());
      const qsizetype pairs = data.size() / 2;
      for (qsizetype i = 0; i < pairs; ++i) {
        const unsigned unit = bigEndian ? (units[2 * i] << 8 | units[2 * i + 1]) : (units[2 * i + 1] << 8 | units[2 * i]);
        if (unit == '\n') ++lineFeeds;
        count.Unit(unit);
        last = unit;
      }
      odd = data.size() % 2 ? data.right(1) : QByteArray();
    }
    if (got < chunk.size()) break;
  }
  count.EndLine();
  // A UTF-16 file of odd length ends with a stray byte, not with a line feed.
  const bool endsWithLineFeed = last == '\n' && odd.isEmpty();
  return {endsWithLineFeed ? lineFeeds : lineFeeds + 1, count.Count};
}

namespace {

struct TLineCountEntry {
  QString Version;
  TTxtFileLineCounter::TCounts Counts;
};

QHash<QString, TLineCountEntry>& LineCounts() {
  static QHash<QString, TLineCountEntry> counts;  // file name -> count
  return counts;
}

}  // namespace

namespace {

TTxtFileLineCounter::TCounts CachedCounts(const QString& fileName) {
  // The version is taken before counting: a file that changes while it is counted counts again
  // next time.
  const QString version = FileVersionText(fileName);
  const auto found = LineCounts().constFind(fileName);
  if (found != LineCounts().constEnd() && found->Version == version) return found->Counts;
  const TTxtFileLineCounter::TCounts counts = TTxtFileLineCounter(fileName).Count();
  LineCounts().insert(fileName, TLineCountEntry{version, counts});
  return counts;
}

}  // namespace

qint64 TFileLineCountCache::GetLineCount(const QString& fileName) { return CachedCounts(fileName).Lines; }

qint64 TFileLineCountCache::GetNonBlankLineCount(const QString& fileName) {
  return CachedCounts(fileName).NonBlankLines;
}

void TFileLineCountCache::Clear() { LineCounts().clear(); }

// ---------------------------------------------------------------------------------------------
// File helpers

QDateTime FileModifiedTime(const QString& fileName) {
  const QFileInfo info(fileName);
  return info.exists() ? info.lastModified() : QDateTime();
}

QString FileVersionText(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.exists()) return QString();
  // A fixed format, not the locale's: the text is only compared, and must not change with it.
  return info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u' ' + QString::number(info.size());
}

qint64 FileSize(const QString& fileName) {
  const QFileInfo info(fileName);
  return info.exists() ? info.size() : -1;
}

QString FileSizeText(qint64 size) {
  if (size < 1024) return QString::number(size) + QStringLiteral(" Bytes");
  if (size >= 1048576) return QString::asprintf("%8.3f", double(size) / 1048576.0) + QStringLiteral(" MB");
  return QString::asprintf("%3.3f", double(size) / 1024.0) + QStringLiteral(" KB");
}

QString FileSizeText(const QString& fileName) { return FileSizeText(FileSize(fileName)); }

QString LoadTextFile(const QString& fileName) {
  TBlockTextReader reader;
  reader.Open(fileName);
  QString text;
  text.reserve(qsizetype(std::min<qint64>(reader.FileSize(), 1 << 30)));
  while (reader.HasMoreLines()) {
    text += reader.ReadLine();
    text += QStringLiteral("\r\n");
  }
  return text;
}

QString StripFileExt(const QString& path) {
  const QString name = path.mid(path.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

namespace {

QString JoinedHeadLines(const QString& fileName, int count) {
  QString encoding = DetectFileEncoding(fileName);
  // Without a mark the import reads "Ansi", which reads valid UTF-8 the same and keeps other bytes.
  if (encoding == Utf8Name && ReadBom(fileName).isEmpty()) encoding = AnsiName;
  TBlockTextReader reader;
  reader.Open(fileName);
  reader.SetEncodingName(encoding);
  reader.SetStartPosition(0);
  QStringList lines;
  // At most as many characters as the preview of a file of one or two lines: a head of records of
  // megabytes each would otherwise be a log line of hundreds of megabytes.
  qint64 characters = 0;
  while (lines.size() < count && characters < PreviewCharacters && reader.HasMoreLines()) {
    QString line = RightTrimmed(reader.ReadLine());
    if (characters + line.size() > PreviewCharacters) line.truncate(qsizetype(PreviewCharacters - characters));
    characters += line.size();
    lines.append(line);
  }
  return lines.join(QStringLiteral("\r\n"));
}

// Reads length bytes at offset (fewer at the end of the file).
QByteArray ReadRange(const QString& fileName, qint64 offset, qint64 length) {
  QFile file(fileName);
  OpenForReading(file, fileName);
  if (!file.seek(offset)) ThrowCannotRead(fileName, file);
  QByteArray bytes(qsizetype(std::max<qint64>(std::min(length, file.size() - offset), 0)), Qt::Uninitialized);
  const qint64 got = ReadFully(file, bytes.data(), bytes.size());
  if (got < 0) ThrowCannotRead(fileName, file);
  bytes.truncate(qsizetype(got));
  return bytes;
}

// The first characters of LoadTextFile, reading only the bytes they can come from: at most 3
// bytes per UTF-16 character (UTF-8), so a one-line file of gigabytes is not loaded whole.
QString LoadTextPrefix(const QString& fileName, qint64 characters) {
  const QByteArray bom = ReadBom(fileName);
  const TTextEncoding encoding = EncodingOfName(BomEncodingName(bom));
  const qint64 fileSize = FileSize(fileName);
  QByteArray bytes = ReadRange(fileName, bom.size(), 4 * characters + 4);
  if (bom.size() + bytes.size() < fileSize) bytes.truncate(WholeCharactersLength(bytes, encoding));
  QString text;
  for (const QString& line : TBlockTextReader::SplitLines(bytes, encoding)) {
    text += line;
    text += QStringLiteral("\r\n");
    if (text.size() >= characters) break;
  }
  return text.left(qsizetype(characters));
}

QString JoinedTailLines(const QString& fileName, int count) {
  const QByteArray bom = ReadBom(fileName);
  const QString detected = DetectFileEncoding(fileName);
  // The tail is read in the code page, except that UTF-16 read byte by byte would be no text.
  const TTextEncoding encoding =
      IsUtf16(EncodingOfName(detected)) ? EncodingOfName(detected) : TTextEncoding::Ansi;
  const qint64 fileSize = FileSize(fileName);
  qint64 offset = std::max<qint64>(fileSize - PreviewTailBytes, bom.size());
  if (IsUtf16(encoding)) offset += offset % 2;
  QByteArray bytes = ReadRange(fileName, offset, PreviewTailBytes);
  if (offset > bom.size() && !IsUtf16(encoding)) bytes.remove(0, LeadingContinuationBytes(bytes));
  const QStringList lines = TBlockTextReader::SplitLines(bytes, encoding);
  return lines.mid(std::max<qsizetype>(lines.size() - count, 0)).join(QStringLiteral("\r\n"));
}

}  // namespace

QString FileHeadPreview(const QString& fileName, qint64 lineCount) {
  if (lineCount <= 2 && FileSize(fileName) >= PreviewMinBytes)
    return LoadTextPrefix(fileName, PreviewCharacters) + PreviewGap;
  if (lineCount > PreviewShortLines)
    return JoinedHeadLines(fileName, PreviewHeadLines) + PreviewGap + JoinedTailLines(fileName, PreviewTailLines);
  return JoinedHeadLines(fileName, PreviewShortLines);
}
