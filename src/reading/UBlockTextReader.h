#pragma once
// Line-by-line reading of text files of any size, the encodings of such files, line counting and
// small file helpers (size, last-write time, head of a file for the log).
//
// TBlockTextReader streams the file in blocks of 4 MiB and decodes one line at a time, so memory
// stays near one block plus the longest line whatever the file size; no file is copied into memory
// whole. Lines end at LF, CR LF or a lone CR; a final line break does not start another line, so
// "a LF b" and "a LF b LF" both hold the lines a and b. A line is decoded only once it is complete,
// so a block boundary never cuts a character, a UTF-16 code unit or a surrogate pair.
//
// Encoding names: "Auto Detect", "UTF-8", "Unicode" (UTF-16 little endian), "Unicode Big Endian"
// (UTF-16 big endian), "Ansi". "Ansi" follows TTextCodec::DecodeAnsi line by line: a line that is
// valid UTF-8 is read as UTF-8, any other line in the legacy code page, so one line of windows-1252
// bytes leaves the UTF-8 lines around it intact.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include "platform/UTextCodec.h"

class TBlockTextReader {
 public:
  static constexpr qsizetype BlockSize = 4194304;  // 4 MiB

  // blockSize is the number of bytes read at a time; only tests pass another one, to put block
  // boundaries inside line breaks and characters.
  explicit TBlockTextReader(qsizetype blockSize = BlockSize);
  TBlockTextReader(const TBlockTextReader&) = delete;
  TBlockTextReader& operator=(const TBlockTextReader&) = delete;

  // Closes any file still open and opens fileName for reading (other readers may read it too).
  // The encoding comes from the byte order mark until SetEncodingName says otherwise. Reading
  // starts at byte 0. Throws EInOutError naming the file when it cannot be opened.
  void Open(const QString& fileName);
  // Reading starts (and Rewind goes back) to byte position; a position at or inside the byte order
  // mark starts right after it. Resets LinesRead.
  void SetStartPosition(qint64 position);
  // A name other than "" and "Auto Detect" is used as given ("Unicode Big Endian", "Unicode",
  // "UTF-8"; any other name reads as "Ansi"); otherwise the byte order mark decides ("Ansi" when
  // there is none). Logs "BlockTextReader EncodingName " + the name at debug level.
  void SetEncodingName(const QString& name);
  const QString& EncodingName() const { return FEncodingName; }

  // Back to the start position; LinesRead is 0 again.
  void Rewind();
  // False once every line has been handed out, and while no file is open.
  bool HasMoreLines() const;
  // The next line without its line break; also sets CurrentLine and counts one more in LinesRead.
  // When nothing is left, the empty text (still counted). Throws EInOutError naming the file when
  // reading fails.
  QString ReadLine();
  const QString& CurrentLine() const { return FCurrentLine; }
  // ReadLine calls since Open, SetStartPosition or Rewind.
  qint64 LinesRead() const { return FLinesRead; }

  // The reader can be opened again afterwards.
  void CloseFile();
  bool IsOpen() const { return FOpen; }
  const QString& FileName() const { return FFileName; }
  qint64 FileSize() const { return FFileSize; }

  // Splits bytes that hold no byte order mark into lines and decodes them, the way ReadLine does.
  static QStringList SplitLines(const QByteArray& bytes, TTextEncoding encoding);

 private:
  bool FindLineEnd(qsizetype* lineEnd, qsizetype* next);
  bool FindLineEndBytes(qsizetype* lineEnd, qsizetype* next);
  bool FindLineEndUtf16(qsizetype* lineEnd, qsizetype* next);
  bool Refill();
  void ResetBlock();
  QString DecodeLine(const char* bytes, qsizetype size) const;

  QString FFileName;
  QFile FFile;                  // owned
  bool FOpen = false;           // a file (or, for SplitLines, a buffer) is being read
  qint64 FFileSize = 0;         // bytes, as found at Open (less if the file shrank since)
  qint64 FStartPosition = 0;
  QByteArray FBomBytes;         // the file's byte order mark; empty when none
  QString FEncodingName;
  TTextEncoding FEncoding = TTextEncoding::Ansi;
  QString FCurrentLine;
  qint64 FLinesRead = 0;

  const qsizetype FBlockSize;
  qint64 FFilePosition = 0;     // next byte of the file to read into the buffer
  QByteArray FBuffer;           // bytes read but not yet handed out start at FBegin
  qsizetype FBegin = 0;         // start of the next line in FBuffer
  qsizetype FEnd = 0;           // end of the valid bytes in FBuffer
  // Positions up to which the current line was searched in vain, so a line many blocks long is
  // scanned once and not again after every block.
  qsizetype FLfScanned = 0;     // byte encodings: no LF in [FBegin, FLfScanned) unless FNextLf is one
  qsizetype FNextLf = -1;       // the first LF at or after FBegin once found
  qsizetype FCrScanned = 0;     // no CR in [FBegin, FCrScanned)
};

// The first 3 bytes when they are EF BB BF; else the first 2 when they are FE FF or FF FE; else
// empty (also for a file shorter than 2 bytes or one that cannot be read).
QByteArray ReadBom(const QString& fileName);
// "UTF-8", "Unicode", "Unicode Big Endian", or "Ansi" for anything that is no mark.
QString BomEncodingName(const QByteArray& bom);
// For a file without a mark: "Unicode Big Endian" when it has at least 4 bytes and bytes 0 and 2
// are zero, "Unicode" when bytes 1 and 3 are zero, else "UTF-8" (also when it cannot be read).
QString GuessEncoding(const QString& fileName);
// The mark's encoding when there is one, otherwise GuessEncoding.
QString DetectFileEncoding(const QString& fileName);
// The TTextEncoding of an encoding name; "Auto Detect" and unknown names give Ansi.
TTextEncoding EncodingOfName(const QString& name);

// True for a line of ASCII white space only (blank, TAB, VT, FF, CR, LF), the empty line included:
// exactly the lines CountNonBlankLines leaves out.
bool IsBlankLine(QStringView line);

class TTxtFileLineCounter {
 public:
  // Counting searches for line ends: a larger chunk counts no faster, and a count of 64 MiB chunks
  // alone took more memory than streaming the whole file it counted.
  static constexpr qint64 ChunkSize = 1048576;  // 1 MiB

  explicit TTxtFileLineCounter(QString fileName) : FFileName(std::move(fileName)) {}
  // Line feeds by DetectFileEncoding: byte pairs 0A 00 ("Unicode") or 00 0A ("Unicode Big
  // Endian") at even offsets, otherwise bytes 0A; plus one when text follows the last line feed.
  // An empty file, or one that holds only a byte order mark, has 0 lines. Throws EInOutError
  // naming the file when it cannot be opened or read.
  qint64 CountLines() const;
  // Lines as TBlockTextReader splits them (at LF, CR LF or a lone CR) that hold anything but ASCII
  // white space (blank, TAB, VT, FF), in the same encoding. Throws as CountLines.
  qint64 CountNonBlankLines() const;

  struct TCounts {
    qint64 Lines = 0;          // as CountLines
    qint64 NonBlankLines = 0;  // as CountNonBlankLines
  };
  // Both counts in one pass over the file.
  TCounts Count() const;

 private:
  QString FFileName;
};

// Line counts per file version (FileVersionText), for the whole process. Names are compared
// exactly: here names that differ in letter case are different files. Main thread only.
class TFileLineCountCache {
 public:
  // The stored count while the file's version is unchanged, otherwise CountLines (stored). Throws
  // what CountLines throws.
  static qint64 GetLineCount(const QString& fileName);
  // The same for CountNonBlankLines; both counts come from one pass and are stored together.
  static qint64 GetNonBlankLineCount(const QString& fileName);
  static void Clear();
};

// The last-write time in local time; invalid when the file does not exist.
QDateTime FileModifiedTime(const QString& fileName);
// What tells one version of a file from another for the caches: the last-write time to the second
// (local time) and the size in bytes. A rewrite within the same second that keeps the size is not
// seen; one that changes the size is. Empty when the file does not exist.
QString FileVersionText(const QString& fileName);
// Bytes; -1 when the file does not exist.
qint64 FileSize(const QString& fileName);
// "1000 Bytes" below 1024 bytes, "2.000 KB" (KiB, "%3.3f") below 1 MiB, "   3.000 MB" (MiB,
// "%8.3f") from there on.
QString FileSizeText(qint64 size);
QString FileSizeText(const QString& fileName);
// The whole file as text (byte order mark, else "Ansi"), every line followed by CR LF. Throws
// EInOutError naming the file when it cannot be opened or read.
QString LoadTextFile(const QString& fileName);
// The file name without folder and without its extension: "/d/orders.json" gives "orders".
QString StripFileExt(const QString& path);
// The head of a file for the log and the file view, given its line count (CountLines): over 100
// lines the first 80 and the last 20, with a "..." line between; a file of at most 2 lines and at
// least 100,001 bytes its first 100,000 characters (as LoadTextFile gives them, without reading
// more of the file than those need) followed by "..."; otherwise the first 100 lines. First lines
// are read in the DetectFileEncoding encoding ("Ansi" in place of a guessed "UTF-8") and right-
// trimmed; the last lines come from the last 1 MiB of the file. Lines are joined with CR LF.
// Throws EInOutError naming the file when it cannot be opened or read.
QString FileHeadPreview(const QString& fileName, qint64 lineCount);
