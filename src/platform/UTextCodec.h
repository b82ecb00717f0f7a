#pragma once
// Text encodings of files. "ANSI" stands for the system's legacy code page: the locale's
// encoding, or the one named in config.ini. Text without a byte order mark that is valid UTF-8 is
// always read as UTF-8 (most files here are UTF-8 whatever the locale says); only other bytes are
// read in the legacy code page. When the locale itself is UTF-8 (or plain ASCII), those other bytes
// are read as windows-1252, the code page such files usually come from, so no byte is lost.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

class TTextCodec {
 public:
  // Names the legacy code page (an ICU name such as "windows-1251"); empty means the locale's.
  // Throws Exception when the name is unknown.
  static void SetAnsiCodePage(const QString& name);
  static QString AnsiCodePage();
  // Whether SetAnsiCodePage takes the name.
  static bool IsKnownCodePage(const QString& name);

  static bool IsValidUtf8(QByteArrayView bytes);

  // Valid UTF-8 as UTF-8; anything else in the legacy code page.
  static QString DecodeAnsi(QByteArrayView bytes);
  // The locale's encoding or the configured code page; UTF-8 when the locale is UTF-8 or ASCII.
  static QByteArray EncodeAnsi(QStringView text);

  // The encoding a byte order mark at the start of bytes announces, and the mark's length
  // (0 and Ansi when there is none).
  static TTextEncoding BomEncoding(QByteArrayView head, int* bomLength = nullptr);
  static QByteArray Bom(TTextEncoding encoding);

  // Decodes bytes that carry no byte order mark.
  static QString Decode(QByteArrayView bytes, TTextEncoding encoding);
  // The byte order mark decides the encoding; without one the bytes are ANSI. The mark is dropped.
  static QString DecodeWithBom(QByteArrayView bytes, TTextEncoding* found = nullptr);
  static QByteArray Encode(QStringView text, TTextEncoding encoding, bool withBom = false);
};
