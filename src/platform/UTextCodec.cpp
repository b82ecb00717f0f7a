/*
 * Chooses and applies text encodings. The legacy code page is the name set through
 * SetAnsiCodePage, or the locale codeset from nl_langinfo when none is set. DecodeAnsi tests for
 * valid UTF-8 first and only then uses the legacy decoder. EncodeAnsi writes UTF-8 when the locale
 * is UTF-8 or ASCII. BomEncoding and Bom read and write byte order marks, and DecodeWithBom strips
 * the mark before handing the rest to Decode.
 */
#include "platform/UTextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>
#include <langinfo.h>

#include "platform/UException.h"

namespace {

// Shared by every call in the process; SetAnsiCodePage is its only writer.
QString ConfiguredCodePage;  // empty: follow the locale

QByteArray LocaleCodeset() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset ? QByteArray(codeset) : QByteArray();
}

bool IsUnicodeOrAscii(const QByteArray& codeset) {
  const QByteArray lower = codeset.toLower();
  // An empty codeset is counted here too, so an unknown locale takes the same fallbacks.
  return lower.isEmpty() || lower == "utf-8" || lower == "utf8" || lower == "ansi_x3.4-1968" ||
         lower == "ascii" || lower == "us-ascii";
}

QByteArray LegacyDecodeName() {
  if (!ConfiguredCodePage.isEmpty()) return ConfiguredCodePage.toLatin1();
  const QByteArray codeset = LocaleCodeset();
  // Used only for decoding bytes that failed the UTF-8 test.
  return IsUnicodeOrAscii(codeset) ? QByteArray("windows-1252") : codeset;
}

QByteArray AnsiEncodeName() {
  if (!ConfiguredCodePage.isEmpty()) return ConfiguredCodePage.toLatin1();
  const QByteArray codeset = LocaleCodeset();
  // An empty name tells EncodeAnsi to write UTF-8.
  return IsUnicodeOrAscii(codeset) ? QByteArray() : codeset;
}

}  // namespace

bool TTextCodec::IsKnownCodePage(const QString& name) {
  // A decoder built from a name is valid only when Qt knows that encoding.
  return !name.isEmpty() && QStringDecoder(name.toLatin1().constData()).isValid();
}

void TTextCodec::SetAnsiCodePage(const QString& name) {
  // An empty name is allowed: it returns to following the locale.
  if (!name.isEmpty() && !IsKnownCodePage(name))
    throw Exception(QStringLiteral("Unknown code page \"%1\"").arg(name));
  ConfiguredCodePage = name;
}

QString TTextCodec::AnsiCodePage() {
  // With no configured name this reports the locale codeset, which may be a UTF-8 name.
  return ConfiguredCodePage.isEmpty() ? QString::fromLatin1(LocaleCodeset()) : ConfiguredCodePage;
}

bool TTextCodec::IsValidUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Eight ASCII bytes at a time: the common case in JSON and logs.
    while (end - p >= 8) {
      quint64 word;
      memcpy(&word, p, 8);
      // Any byte with its top bit set ends the fast path; that stretch is then checked byte by
      // byte.
      if (word & 0x8080808080808080ULL) break;
      p += 8;
    }
    if (p == end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int length;
    unsigned int min;
    unsigned int code;
    // The lead byte gives the length: 110xxxxx two bytes, 1110xxxx three, 11110xxx four. A
    // continuation byte or 0xF8 and above as a lead byte is invalid.
    if ((c & 0xE0) == 0xC0) {
      length = 2, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the bytes is invalid.
    if (end - p < length) return false;
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and surrogates: C0 80 decodes to 0, below the
    // minimum 0x80, and ED A0 80 decodes to 0xD800.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += length;
  }
  return true;
}

QString TTextCodec::DecodeAnsi(QByteArrayView bytes) {
  // Plain ASCII passes this test, so it never reaches the legacy decoder.
  if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
  QStringDecoder decoder(LegacyDecodeName().constData());
  // Latin-1 maps each byte to one character, so no byte is dropped when the code page name is
  // unusable.
  if (!decoder.isValid()) return QString::fromLatin1(bytes);
  return decoder.decode(bytes);
}

QByteArray TTextCodec::EncodeAnsi(QStringView text) {
  const QByteArray name = AnsiEncodeName();
  if (name.isEmpty()) return text.toUtf8();
  QStringEncoder encoder(name.constData());
  // An encoder Qt cannot build falls back to UTF-8 rather than failing.
  if (!encoder.isValid()) return text.toUtf8();
  return encoder.encode(text);
}

TTextEncoding TTextCodec::BomEncoding(QByteArrayView head, int* bomLength) {
  // The length is written only when the caller passed a pointer for it.
  auto found = [bomLength](TTextEncoding encoding, int length) {
    if (bomLength) *bomLength = length;
    return encoding;
  };
  if (head.startsWith("\xEF\xBB\xBF")) return found(TTextEncoding::Utf8, 3);
  if (head.startsWith("\xFF\xFE")) return found(TTextEncoding::Utf16LE, 2);
  if (head.startsWith("\xFE\xFF")) return found(TTextEncoding::Utf16BE, 2);
  // No mark: ANSI with length 0.
  return found(TTextEncoding::Ansi, 0);
}

QByteArray TTextCodec::Bom(TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8: return QByteArray("\xEF\xBB\xBF");
    case TTextEncoding::Utf16LE: return QByteArray("\xFF\xFE");
    case TTextEncoding::Utf16BE: return QByteArray("\xFE\xFF");
    case TTextEncoding::Ansi: break;
  }
  return QByteArray();
}

QString TTextCodec::Decode(QByteArrayView bytes, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Ansi: return DecodeAnsi(bytes);
    case TTextEncoding::Utf8: return QString::fromUtf8(bytes);
    case TTextEncoding::Utf16LE: return QStringDecoder(QStringConverter::Utf16LE).decode(bytes);
    case TTextEncoding::Utf16BE: return QStringDecoder(QStringConverter::Utf16BE).decode(bytes);
  }
  return QString();
}

QString TTextCodec::DecodeWithBom(QByteArrayView bytes, TTextEncoding* found) {
  int bomLength = 0;
  const TTextEncoding encoding = BomEncoding(bytes, &bomLength);
  if (found) *found = encoding;
  // With length 0 the whole input is decoded.
  return Decode(bytes.sliced(bomLength), encoding);
}

QByteArray TTextCodec::Encode(QStringView text, TTextEncoding encoding, bool withBom) {
  // Ansi has no mark, so withBom adds nothing for it.
  QByteArray bytes = withBom ? Bom(encoding) : QByteArray();
  switch (encoding) {
    case TTextEncoding::Ansi: bytes += EncodeAnsi(text); break;
    case TTextEncoding::Utf8: bytes += text.toUtf8(); break;
    case TTextEncoding::Utf16LE: bytes += QStringEncoder(QStringConverter::Utf16LE).encode(text); break;
    case TTextEncoding::Utf16BE: bytes += QStringEncoder(QStringConverter::Utf16BE).encode(text); break;
  }
  return bytes;
}
