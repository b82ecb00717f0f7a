/*
 * Tests a text file reader that works block by block, together with the file helpers around it.
 * The reader reads the file in blocks of a given size and takes the encoding from a byte order
 * mark or a given name. It splits lines at CR LF, LF or a lone CR, and it decodes text without a
 * mark as UTF-8 line by line, using windows-1252 for lines that are not valid UTF-8. Tiny block
 * sizes push block ends into line breaks and characters, and the results must match those of the
 * default size. Further tests cover the line counter, the line-count cache keyed by file version,
 * mark detection, size and time helpers, whole-file loading and the head preview.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

#include "TestSupport.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UTextCodec.h"
#include "reading/UBlockTextReader.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");
// The text FileHeadPreview puts between the head and the tail, and after a single-line head that
// was cut.
const QString Gap = QStringLiteral("\r\n\r\n...\r\n\r\n\r\n");

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Writes the mark by default. Pass false for bare UTF-16, which only a given encoding name can
// read.
QByteArray Utf16LE(const QString& text, bool withBom = true) {
  return TTextCodec::Encode(text, TTextEncoding::Utf16LE, withBom);
}

QByteArray Utf16BE(const QString& text, bool withBom = true) {
  return TTextCodec::Encode(text, TTextEncoding::Utf16BE, withBom);
}

// Writes the bytes to a file of this name in the test home and returns its full path.
QString WriteFile(const QString& name, const QByteArray& bytes) {
  const QString fileName = TestHome() + u'/' + name;
  WriteBytes(fileName, bytes);
  return fileName;
}

// Reads until HasMoreLines is false. The reader must already be opened and positioned.
QStringList ReadAllLines(TBlockTextReader& reader) {
  QStringList lines;
  while (reader.HasMoreLines()) lines.append(reader.ReadLine());
  return lines;
}

// An empty encoding name lets the mark decide, and reading starts from byte 0.
QStringList ReadAllLines(const QString& fileName, qsizetype blockSize = TBlockTextReader::BlockSize) {
  TBlockTextReader reader(blockSize);
  reader.Open(fileName);
  reader.SetEncodingName(QString());
  reader.SetStartPosition(0);
  return ReadAllLines(reader);
}

void SetModifiedTime(const QString& fileName, const QDateTime& time) {
  QFile file(fileName);
  // The file is opened first because Qt only sets file times on an open file.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Lines as the reader must hand them out, and the line count of the file's bytes.
struct TLinesCase {
  const char* Name;
  // The raw file bytes, including any mark.
  QByteArray Bytes;
  // The lines expected from ReadLine, without their line break characters.
  QStringList Lines;
  qint64 LineCount;  // CountLines counts line feeds only, so lone CRs count differently
};

// CountLines gives the number of line feeds, plus one when bytes follow the last one. So "a\rb\r"
// is one line to the counter and two to the reader, and "a\nb\n" is two to both.
std::vector<TLinesCase> LinesCases() {
  const QString emoji = Utf8("\xF0\x9F\x98\x80");
  // At 1000 bytes, the line spans many blocks of each small size below.
  const QByteArray longLine(1000, 'x');
  return {
      {"empty", "", {}, 0},
      {"lf", "a\nb", {"a", "b"}, 2},
      {"final-lf", "a\nb\n", {"a", "b"}, 2},
      {"crlf", "a\r\nb\r\n", {"a", "b"}, 2},
      {"lone-cr", "a\rb\r", {"a", "b"}, 1},
      {"cr-then-crlf", "a\r\r\nb", {"a", "", "b"}, 2},
      {"only-lf", "\n", {""}, 1},
      {"blank-lines", "\n\na\n\n", {"", "", "a", ""}, 4},
      {"blanks-and-breaks", " \t\nab c\r\n  \r x y\rz", {" \t", "ab c", "  ", " x y", "z"}, 3},
      {"only-a-mark", "\xEF\xBB\xBF", {}, 0},
      {"utf8-mark", "\xEF\xBB\xBF{\"a\":\"\xC3\xA9\"}\r\n", {Utf8("{\"a\":\"é\"}")}, 1},
      // Without a mark valid UTF-8 stays UTF-8 and a lone windows-1252 byte is é, line by line.
      {"no-mark-utf8-and-1252", "{\"a\":\"\xC3\xA9\"}\nK\xE9ln \x80\n\xE2\x82\xAC " "\xF0\x9F\x98\x80",
       {Utf8("{\"a\":\"é\"}"), Utf8("Kéln €"), Utf8("€ ") + emoji}, 3},
      // Every form of bad UTF-8 goes to windows-1252; a real U+FFFD stays.
      {"bad-utf8-forms", "\xC0\xAF\n\xED\xA0\x80\n\xF4\xA0\x80\x80\n\xEF\xBF\xBD\n\xC3",
       {Utf8("À¯"), Utf8("í\u00A0€"), Utf8("ô\u00A0€€"), Utf8("\uFFFD"), Utf8("Ã")}, 5},
      {"line-of-many-blocks", "a\n" + longLine + "\r\nb", {"a", QString::fromLatin1(longLine), "b"}, 3},
      {"utf16le", Utf16LE("a\nb\n"), {"a", "b"}, 2},
      {"utf16be-crlf", Utf16BE("a\r\nb"), {"a", "b"}, 2},
      {"utf16le-lone-cr", Utf16LE("a\rb"), {"a", "b"}, 1},
      // U+010A is 0A 01 and U+0D0A is 0A 0D in little endian: bytes of line breaks, no line break.
      {"utf16le-units-holding-0a", Utf16LE(Utf8("Ċ\u0D0A\n") + emoji), {Utf8("Ċ\u0D0A"), emoji}, 2},
      // 41 0A | 00 01: a 0A 00 pair at an odd offset is no line feed.
      {"utf16le-odd-offset-pair", Utf16LE(QString(QChar(0x0A41)) + QChar(0x0100)),
       {QString(QChar(0x0A41)) + QChar(0x0100)}, 1},
      {"utf16be-surrogates", Utf16BE(emoji + "\n" + emoji + emoji), {emoji, emoji + emoji}, 2},
      {"utf16le-stray-last-byte", Utf16LE("ab") + "c", {QStringLiteral("ab") + QChar::ReplacementCharacter}, 1},
  };
}

}  // namespace

TEST(BlockTextReader, SplitsLinesAndDecodesWhereverBlocksEnd) {
  for (const auto& c : LinesCases()) {
    const QString fileName = WriteFile(QStringLiteral("lines-%1.txt").arg(c.Name), c.Bytes);
    // Tiny blocks put block ends inside CR LF pairs, UTF-8 characters, code units and surrogates.
    for (const qsizetype blockSize : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(7),
                                      TBlockTextReader::BlockSize}) {
      SCOPED_TRACE(std::string(c.Name) + " block " + std::to_string(blockSize));
      TBlockTextReader reader(blockSize);
      reader.Open(fileName);
      reader.SetEncodingName(QString());
      reader.SetStartPosition(0);
      EXPECT_EQ(ReadAllLines(reader), c.Lines);
      // LinesRead counts each line handed out.
      EXPECT_EQ(reader.LinesRead(), c.Lines.size());
      // Past the end, ReadLine gives an empty string and CurrentLine is empty too.
      EXPECT_EQ(reader.ReadLine(), QString());
      EXPECT_EQ(reader.CurrentLine(), QString());
    }
    EXPECT_EQ(TTxtFileLineCounter(fileName).CountLines(), c.LineCount) << c.Name;
    // The expected non-blank count comes from the reader's lines. So CountNonBlankLines must split
    // at lone CRs, although CountLines does not.
    const qint64 nonBlank = std::count_if(c.Lines.begin(), c.Lines.end(), [](const QString& line) { return !IsBlankLine(line); });
    EXPECT_EQ(TTxtFileLineCounter(fileName).CountNonBlankLines(), nonBlank) << c.Name;
  }
}

TEST(BlockTextReader, LineLongerThanABlockComesBackWholeAcrossRealBlockEnds) {
  // 7 bytes in front put the 4 MiB block ends inside two-byte characters.
  const QByteArray head = "\xEF\xBB\xBFshort\n";
  QByteArray longLine;
  // Iteration 0 and every fifth after it adds a dash, and the rest add a two-byte character. This
  // continues until the line exceeds three blocks plus 100 bytes.
  for (int i = 0; longLine.size() < 3 * TBlockTextReader::BlockSize + 100; ++i) longLine += i % 5 ? "\xC3\xA9" : "-";
  const QString fileName = WriteFile(QStringLiteral("long-line.txt"), head + longLine + "\r\nlast\r\n");
  TBlockTextReader reader;
  reader.Open(fileName);
  // "Auto Detect" acts like an empty name: the mark decides.
  reader.SetEncodingName(QStringLiteral("Auto Detect"));
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("short"));
  EXPECT_EQ(reader.ReadLine(), QString::fromUtf8(longLine));
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("last"));
  EXPECT_FALSE(reader.HasMoreLines());
  // The file has three line feeds and no bytes after the last one, which gives 3.
  EXPECT_EQ(TTxtFileLineCounter(fileName).CountLines(), 3);
}

TEST(BlockTextReader, ManyBlocksOfShortLinesMatchTheLineCount) {
  // Mixed line ends and a windows-1252 line every so often, over a few real blocks.
  QByteArray bytes;
  QStringList expected;
  for (int i = 0; bytes.size() < 2 * TBlockTextReader::BlockSize + 12345; ++i) {
    // Every thousandth line is windows-1252. The reader decodes it on its own while its neighbours
    // stay UTF-8.
    const bool legacy = i % 1000 == 999;
    // When i is not a multiple of 3 the line ends in LF, otherwise in CR LF.
    bytes += QByteArray::number(i) + (legacy ? " K\xF6ln" : " K\xC3\xB6ln \xE2\x82\xAC") + (i % 3 ? "\n" : "\r\n");
    expected += QString::number(i) + (legacy ? Utf8(" Köln") : Utf8(" Köln €"));
  }
  const QString fileName = WriteFile(QStringLiteral("many-blocks.txt"), bytes);
  EXPECT_EQ(ReadAllLines(fileName), expected);
  EXPECT_EQ(TTxtFileLineCounter(fileName).CountLines(), expected.size());
}

TEST(BlockTextReader, RewindAndStartPositionReadAgainFromTheirByte) {
  const QString fileName = WriteFile(QStringLiteral("rewind.txt"), "\xEF\xBB\xBFone\ntwo\nthree\n");
  // A four-byte block is smaller than the mark plus one line, so rewinding and repositioning cross
  // block ends.
  TBlockTextReader reader(4);
  reader.Open(fileName);
  reader.SetEncodingName(QString());
  reader.SetStartPosition(0);
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("one"));
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("two"));
  EXPECT_EQ(reader.LinesRead(), 2);
  // Rewind goes back to the start position and resets LinesRead to zero.
  reader.Rewind();
  EXPECT_EQ(reader.LinesRead(), 0);
  EXPECT_EQ(ReadAllLines(reader), QStringList({"one", "two", "three"}));

  reader.SetStartPosition(3 + 4);  // after the mark and "one\n"
  EXPECT_EQ(ReadAllLines(reader), QStringList({"two", "three"}));
  // Rewind returns to the last start position set, byte 7 here, not to the file's start.
  reader.Rewind();
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("two"));
  reader.SetStartPosition(1);  // inside the mark: the mark is still no text
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("one"));
  // A start past the end leaves nothing to read.
  reader.SetStartPosition(100);
  EXPECT_FALSE(reader.HasMoreLines());
}

TEST(BlockTextReader, EncodingNameComesFromTheMarkUnlessGiven) {
  // Attaches itself to the logger for its lifetime, so each case's debug line can be checked.
  struct TAttachedLog : TMemoryLogAppender {
    TAttachedLog() { TLog::GetLogger().AddAppender(this); }
    ~TAttachedLog() override { TLog::GetLogger().RemoveAppender(this); }
  } log;
  const struct {
    const char* Name;
    QByteArray Bytes;
    QString Given;
    QString Expected;
    QStringList Lines;
  } cases[] = {
      {"utf8", "\xEF\xBB\xBF" "a\n", "", "UTF-8", {"a"}},
      {"utf16le", Utf16LE("a\n"), "Auto Detect", "Unicode", {"a"}},
      {"utf16be", Utf16BE("a\n"), "", "Unicode Big Endian", {"a"}},
      {"none", "a\n", "", "Ansi", {"a"}},
      {"given-unicode", Utf16LE("a\nb", false), "Unicode", "Unicode", {"a", "b"}},
      // The mark is skipped even when the caller names another encoding.
      {"given-ansi-over-mark", "\xEF\xBB\xBF\xC3\xA9", "Ansi", "Ansi", {Utf8("é")}},
      {"unknown-reads-ansi", "K\xF6ln", "Latin-9", "Latin-9", {Utf8("Köln")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBlockTextReader reader;
    reader.Open(WriteFile(QStringLiteral("encoding-%1.txt").arg(c.Name), c.Bytes));
    // The log is cleared after Open, so only what SetEncodingName logs is counted, and that must
    // be exactly one debug line naming the encoding.
    log.Clear();
    reader.SetEncodingName(c.Given);
    // A given name is reported as written, even one the reader does not know, which is then read
    // as Ansi.
    EXPECT_EQ(reader.EncodingName(), c.Expected);
    ASSERT_EQ(log.Lines.size(), 1);
    EXPECT_TRUE(log.Lines[0].endsWith(QStringLiteral("[debug]\tBlockTextReader EncodingName ") + c.Expected))
        << log.Lines[0].toStdString();
    EXPECT_EQ(ReadAllLines(reader), c.Lines);
  }
}

TEST(BlockTextReader, OpenFailsNamingTheFileAndTheReaderCanBeReopened) {
  const QString folder = MakeTestFolder(QStringLiteral("open"));
  TBlockTextReader reader;
  // A missing file and a folder must both fail with a message that contains the path.
  for (const QString& bad : {folder + QStringLiteral("/missing.jsonl"), folder}) {
    try {
      reader.Open(bad);
      ADD_FAILURE() << "no error for " << bad.toStdString();
    } catch (const EInOutError& error) {
      EXPECT_TRUE(error.Message().contains(bad)) << error.Message().toStdString();
    }
    // A failed Open leaves nothing to read.
    EXPECT_FALSE(reader.HasMoreLines());
  }
  const QString first = WriteFile(QStringLiteral("first.txt"), "1\n2\n");
  const QString second = WriteFile(QStringLiteral("second.txt"), "x\n");
  reader.Open(first);
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("1"));
  reader.Open(second);  // closes the first
  EXPECT_EQ(reader.FileName(), second);
  EXPECT_EQ(ReadAllLines(reader), QStringList({"x"}));
  // After CloseFile the reader behaves as it does at the end of a file, and a later Open makes it
  // usable again.
  reader.CloseFile();
  EXPECT_FALSE(reader.HasMoreLines());
  EXPECT_EQ(reader.ReadLine(), QString());
  reader.Open(first);
  EXPECT_EQ(ReadAllLines(reader), QStringList({"1", "2"}));
}

// ReadBom returns only a complete mark, and BomEncodingName names it or gives Ansi. Without a
// mark, DetectFileEncoding guesses: four bytes with zeros in alternate places give a UTF-16 byte
// order, and anything else gives UTF-8.
TEST(Encodings, MarksAndGuesses) {
  const struct {
    const char* Name;
    QByteArray Bytes;
    QByteArray Bom;
    QString BomName;
    QString Detected;
  } cases[] = {
      {"utf8", "\xEF\xBB\xBFx", "\xEF\xBB\xBF", "UTF-8", "UTF-8"},
      {"utf16le", QByteArray("\xFF\xFEx\0", 4), "\xFF\xFE", "Unicode", "Unicode"},
      {"utf16be", "\xFE\xFF", "\xFE\xFF", "Unicode Big Endian", "Unicode Big Endian"},
      {"cut-utf8-mark", "\xEF\xBB", "", "Ansi", "UTF-8"},
      {"one-byte", "\xFF", "", "Ansi", "UTF-8"},
      {"empty", "", "", "Ansi", "UTF-8"},
      {"be-guess", QByteArray("\0a\0b", 4), "", "Ansi", "Unicode Big Endian"},
      {"le-guess", QByteArray("a\0b\0", 4), "", "Ansi", "Unicode"},
      {"three-bytes-no-guess", QByteArray("a\0b", 3), "", "Ansi", "UTF-8"},
      {"text", "abcd", "", "Ansi", "UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString fileName = WriteFile(QStringLiteral("bom-%1.txt").arg(c.Name), c.Bytes);
    EXPECT_EQ(ReadBom(fileName), c.Bom);
    EXPECT_EQ(BomEncodingName(c.Bom), c.BomName);
    EXPECT_EQ(DetectFileEncoding(fileName), c.Detected);
  }
  // A missing file gives an empty mark and a UTF-8 guess rather than an error.
  EXPECT_EQ(ReadBom(TestHome() + QStringLiteral("/no-such-file")), QByteArray());
  EXPECT_EQ(GuessEncoding(TestHome() + QStringLiteral("/no-such-file")), QStringLiteral("UTF-8"));
}

TEST(LineCounter, CountsAcrossTheChunkBoundary) {
  // The first chunk ends with a line feed and one byte of text follows in the second.
  QByteArray bytes(TTxtFileLineCounter::ChunkSize, 'a');
  // A line feed every 100 bytes, plus one on the chunk's last byte, so the chunk ends right after
  // a line feed.
  for (qsizetype i = 99; i < bytes.size(); i += 100) bytes[i] = '\n';
  bytes[bytes.size() - 1] = '\n';
  const qint64 lineFeeds = bytes.count('\n');
  const QString fileName = WriteFile(QStringLiteral("chunks.txt"), bytes + "z");
  // The trailing "z" in the second chunk is a line of its own.
  EXPECT_EQ(TTxtFileLineCounter(fileName).CountLines(), lineFeeds + 1);
  WriteBytes(fileName, bytes);
  EXPECT_EQ(TTxtFileLineCounter(fileName).CountLines(), lineFeeds);
  // Lines with text run over the chunk's end, and a CR ends the chunk with its LF in the next.
  QByteArray crlf(TTxtFileLineCounter::ChunkSize - 1, 'a');
  // Every 1000th byte is a CR at multiples of 3000 and a space otherwise.
  for (qsizetype i = 0; i < crlf.size(); i += 1000) crlf[i] = i % 3000 == 0 ? '\r' : ' ';
  crlf += "\r\n \n b\r";
  WriteBytes(fileName, crlf);
  qint64 nonBlank = 0;
  // The expected non-blank count comes from splitting on every break form, as the reader does.
  for (const QString& line : QString::fromLatin1(crlf).split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
    nonBlank += IsBlankLine(line) ? 0 : 1;
  EXPECT_EQ(TTxtFileLineCounter(fileName).CountNonBlankLines(), nonBlank);
  // Text follows the last LF (" b" and its CR), hence one more than the line feeds.
  EXPECT_EQ(TTxtFileLineCounter(fileName).CountLines(), crlf.count('\n') + 1);
  EXPECT_THROW(TTxtFileLineCounter(TestHome() + QStringLiteral("/missing.txt")).CountLines(), EInOutError);
}

TEST(LineCountCache, CountsEachFileVersionOnce) {
  // The cache outlives single tests, so it is cleared first.
  TFileLineCountCache::Clear();
  const QString fileName = WriteFile(QStringLiteral("cached.txt"), "a\nbc\nd");  // 3 lines, 6 bytes
  const QDateTime second = QDateTime::currentDateTime().addSecs(-100);
  // start lies 100 ms into a whole second, so adding 700 or 800 ms keeps the same second.
  const QDateTime start = second.addMSecs(100 - second.time().msec());
  SetModifiedTime(fileName, start);
  EXPECT_EQ(TFileLineCountCache::GetLineCount(fileName), 3);

  // Same second, same size: the version looks unchanged, so the stored count stays.
  WriteBytes(fileName, "a\nb\ncd");
  SetModifiedTime(fileName, start.addMSecs(700));
  EXPECT_EQ(TFileLineCountCache::GetLineCount(fileName), 3);

  // Same second, another size: counted again, or records would be lost or invented.
  WriteBytes(fileName, "a\nb\nc\nd");
  SetModifiedTime(fileName, start.addMSecs(800));
  EXPECT_EQ(TFileLineCountCache::GetLineCount(fileName), 4);

  // Another second, same size.
  WriteBytes(fileName, "a\nb\n\n\n\n");
  // Both versions are 7 bytes, so only the new second marks the change, and the 5 line feeds give
  // 5.
  SetModifiedTime(fileName, start.addSecs(1));
  EXPECT_EQ(TFileLineCountCache::GetLineCount(fileName), 5);
}

TEST(FileHelpers, SizeTimeAndVersion) {
  const QString fileName = WriteFile(QStringLiteral("version.txt"), "12345");
  const QDateTime time(QDate(2023, 3, 4), QTime(5, 6, 7, 890));
  SetModifiedTime(fileName, time);
  // The modification time comes back with its milliseconds and in local time.
  EXPECT_EQ(FileModifiedTime(fileName), time);
  EXPECT_EQ(FileModifiedTime(fileName).timeSpec(), Qt::LocalTime);
  EXPECT_EQ(FileSize(fileName), 5);
  // The version text is the time to the second followed by the size. Two versions within one
  // second of equal size therefore look alike, which the cache test above relies on.
  EXPECT_EQ(FileVersionText(fileName), QStringLiteral("2023-03-04 05:06:07 5"));
  EXPECT_EQ(FileSizeText(fileName), QStringLiteral("5 Bytes"));

  const QString missing = TestHome() + QStringLiteral("/missing.txt");
  EXPECT_FALSE(FileModifiedTime(missing).isValid());
  // A missing file gives an invalid time, a size of -1 and an empty version text.
  EXPECT_EQ(FileSize(missing), -1);
  EXPECT_EQ(FileVersionText(missing), QString());
}

TEST(FileHelpers, SizeText) {
  const struct {
    qint64 Size;
    const char* Text;
  } cases[] = {
      {0, "0 Bytes"},
      {1000, "1000 Bytes"},
      {1023, "1023 Bytes"},
      {1024, "1.000 KB"},
      {2048, "2.000 KB"},
      {1048575, "1023.999 KB"},
      {1048576, "   1.000 MB"},
      {3145728, "   3.000 MB"},
      {5368709120, "5120.000 MB"},
  };
  // Below 1024 sizes are shown in bytes. From 1024 they are in KB with three decimals, so 1048575
  // / 1024 gives 1023.999. From 1048576 they are in MB, padded on the left to eleven characters.
  for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.Size), QString::fromLatin1(c.Text)) << c.Size;
}

TEST(FileHelpers, LoadTextFileEndsEveryLineWithCrLf) {
  const struct {
    const char* Name;
    QByteArray Bytes;
    QString Text;
  } cases[] = {
      {"empty", "", ""},
      {"lf", "a\nb", "a\r\nb\r\n"},
      {"mixed", "a\r\n\rb\n", "a\r\n\r\nb\r\n"},
      {"utf16", Utf16LE(Utf8("é\n€")), Utf8("é\r\n€\r\n")},
      {"1252", "K\xF6ln", Utf8("Köln\r\n")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LoadTextFile(WriteFile(QStringLiteral("load-%1.txt").arg(c.Name), c.Bytes)), c.Text) << c.Name;
  EXPECT_THROW(LoadTextFile(TestHome() + QStringLiteral("/missing.txt")), EInOutError);
}

TEST(FileHelpers, StripFileExt) {
  const struct {
    const char* Path;
    const char* Name;
  } cases[] = {
      {"/data/orders.json", "orders"},
      {"orders.jsonl", "orders"},
      {"/data/my.jsonfile.json", "my.jsonfile"},  // only the extension at the end goes
      {"/data.d/noext", "noext"},
      {"/data/archive.tar.gz", "archive.tar"},
  };
  // Only the last extension is removed, along with the folder part.
  for (const auto& c : cases) EXPECT_EQ(StripFileExt(QString::fromLatin1(c.Path)), QString::fromLatin1(c.Name));
}

TEST(FileHeadPreview, LongFileShowsHeadAndTail) {
  QByteArray bytes;
  QStringList head;
  QStringList tail;
  for (int i = 1; i <= 150; ++i) {
    bytes += "line " + QByteArray::number(i) + " \xC3\xA9  \r\n";
    // Head lines lose their trailing blanks while the tail keeps them.
    if (i <= 80) head += QStringLiteral("line %1 ").arg(i) + Utf8("é");
    if (i > 130) tail += QStringLiteral("line %1 ").arg(i) + Utf8("é  ");
  }
  const QString fileName = WriteFile(QStringLiteral("preview-150.txt"), bytes);
  EXPECT_EQ(FileHeadPreview(fileName, 150), head.join(CrLf) + Gap + tail.join(CrLf));

  // The same in UTF-16: the tail is text too.
  const QString utf16 = WriteFile(QStringLiteral("preview-150-utf16.txt"), Utf16BE(QString::fromUtf8(bytes)));
  // The UTF-16 copy must give the same preview, so the tail is decoded too.
  EXPECT_EQ(FileHeadPreview(utf16, 150), head.join(CrLf) + Gap + tail.join(CrLf));
}

TEST(FileHeadPreview, ShortFileShowsItsFirstHundredLines) {
  QByteArray bytes;
  QStringList lines;
  for (int i = 1; i <= 100; ++i) {
    bytes += "K\xF6ln " + QByteArray::number(i) + "\t\n";
    lines += Utf8("Köln ") + QString::number(i);
  }
  // With 100 lines the whole file is shown, decoded per line with trailing blanks and tabs
  // dropped. Lines are joined by CR LF with no break after the last.
  EXPECT_EQ(FileHeadPreview(WriteFile(QStringLiteral("preview-100.txt"), bytes), 100), lines.join(CrLf));
  EXPECT_EQ(FileHeadPreview(WriteFile(QStringLiteral("preview-2.txt"), "{\"a\":1}  \n{\"a\":2}"), 2),
            QStringLiteral("{\"a\":1}\r\n{\"a\":2}"));
}

TEST(FileHeadPreview, HugeOneLineFileShowsItsFirstHundredThousandCharacters) {
  // One line of 600 KB: padded by every length up to the unit's, so the bytes the preview reads
  // end inside the two-byte character in one of them.
  const QByteArray unit = "{\"name\":\"Ren\xC3\xA9\"},";
  // Pads from zero up to the unit's length minus one move the point where the read bytes end
  // through every byte of a unit.
  for (int pad = 0; pad < unit.size(); ++pad) {
    QByteArray line = "[" + QByteArray(pad, ' ');
    while (line.size() < 600000) line += unit;
    line += "{}]";
    const QString fileName = WriteFile(QStringLiteral("preview-one-line.json"), line);
    // The preview is the first 100,000 characters of the loaded text plus the gap, whichever byte
    // the read ends on.
    EXPECT_EQ(FileHeadPreview(fileName, 1), LoadTextFile(fileName).left(100000) + Gap) << pad;
  }
  const QString utf16 = WriteFile(QStringLiteral("preview-one-line-utf16.json"),
                                  Utf16LE("x" + Utf8("\xF0\x9F\x98\x80").repeated(150000)));
  // The UTF-16 file is compared the same way against its own loaded text.
  EXPECT_EQ(FileHeadPreview(utf16, 1), LoadTextFile(utf16).left(100000) + Gap);

  // At 100,000 bytes the rule does not apply yet.
  const QString small = WriteFile(QStringLiteral("preview-small.json"), QByteArray(99999, 'x') + "\n");
  // 99,999 x's and a line feed make 100,000 bytes, which show as one ordinary line with no gap.
  EXPECT_EQ(FileHeadPreview(small, 1), QString(99999, u'x'));
}
