/*
 * Tests the text codec, which covers three jobs. It checks whether bytes are valid UTF-8. It
 * decodes ANSI bytes as UTF-8 when they are valid UTF-8 and otherwise through a process-wide
 * legacy code page. It also reads byte order marks that choose between UTF-8 and the two UTF-16
 * byte orders. Because the code page is global state, the guard resets it when the test that
 * changes it ends.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UException.h"
#include "platform/UTextCodec.h"

namespace {

// Resets the code page to the default in its destructor, so later tests decode with the default
// whatever this one set.
struct CodePageGuard {
  ~CodePageGuard() { TTextCodec::SetAnsiCodePage(QString()); }
};

}  // namespace

TEST(TextCodec, Utf8ValidityCatchesEveryMalformedSequence) {
  const struct {
    QByteArray Bytes;
    bool Valid;
  } cases[] = {
      {"", true},
      {"plain ascii, long enough to take the eight-byte path", true},
      {"caf\xC3\xA9", true},
      {"\xF0\x9F\x98\x80 emoji", true},
      {"caf\xE9", false},              // windows-1252 e-acute
      {"\xC3", false},                 // truncated at the end
      {"\xC0\xAF", false},             // overlong "/"
      {"\xE0\x80\xAF", false},         // overlong, three bytes
      {"\xED\xA0\x80", false},         // UTF-16 surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\x80 continuation first", false},
      {"12345678\xC3\xA9", true},      // multibyte right after a full ASCII word
  };
  // Failures print the bytes in hex, since they may not be printable.
  for (const auto& c : cases) EXPECT_EQ(TTextCodec::IsValidUtf8(c.Bytes), c.Valid) << c.Bytes.toHex().toStdString();
}

TEST(TextCodec, AnsiReadsValidUtf8AsUtf8AndOtherBytesInTheLegacyCodePage) {
  CodePageGuard guard;
  EXPECT_EQ(TTextCodec::DecodeAnsi("K\xC3\xB6ln"), QString::fromUtf8("Köln"));
  // The locale here is UTF-8 (or C): bytes that are not UTF-8 come from windows-1252.
  EXPECT_EQ(TTextCodec::DecodeAnsi("K\xF6ln \x80"), QString::fromUtf8("Köln €"));
  // After switching the code page, bytes that are not valid UTF-8 decode through it and EncodeAnsi
  // goes the other way. Valid UTF-8 is still read as UTF-8.
  TTextCodec::SetAnsiCodePage("windows-1251");
  EXPECT_EQ(TTextCodec::DecodeAnsi("\xCF\xF0\xE8\xE2\xE5\xF2"), QString::fromUtf8("Привет"));
  EXPECT_EQ(TTextCodec::EncodeAnsi(QString::fromUtf8("Привет")), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"));
  EXPECT_EQ(TTextCodec::DecodeAnsi("K\xC3\xB6ln"), QString::fromUtf8("Köln"));
  // An unknown code page name throws.
  EXPECT_THROW(TTextCodec::SetAnsiCodePage("no-such-code-page"), Exception);
}

TEST(TextCodec, ByteOrderMarksDecideTheEncoding) {
  const QString text = QString::fromUtf8("{\"a\":\"é€\"}");
  const struct {
    TTextEncoding Encoding;
    int BomLength;
  } cases[] = {{TTextEncoding::Utf8, 3}, {TTextEncoding::Utf16LE, 2}, {TTextEncoding::Utf16BE, 2}};
  for (const auto& c : cases) {
    // Passing true writes the mark. BomEncoding then reports the mark and its length, and
    // DecodeWithBom skips it and reports the encoding found.
    const QByteArray bytes = TTextCodec::Encode(text, c.Encoding, true);
    int bomLength = -1;
    EXPECT_EQ(TTextCodec::BomEncoding(bytes, &bomLength), c.Encoding);
    EXPECT_EQ(bomLength, c.BomLength);
    TTextEncoding found = TTextEncoding::Ansi;
    EXPECT_EQ(TTextCodec::DecodeWithBom(bytes, &found), text);
    EXPECT_EQ(found, c.Encoding);
  }
  int bomLength = -1;
  // A mark cut short counts as no mark: Ansi, with a length of zero.
  EXPECT_EQ(TTextCodec::BomEncoding("\xEF\xBB", &bomLength), TTextEncoding::Ansi);
  EXPECT_EQ(bomLength, 0);
  // DecodeWithBom also works without the out parameter.
  EXPECT_EQ(TTextCodec::DecodeWithBom("\xEF\xBB\xBF{\"a\":\"\xC3\xA9\"}"), QString::fromUtf8("{\"a\":\"é\"}"));
}
