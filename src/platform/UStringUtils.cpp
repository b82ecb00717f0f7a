/*
 * Small text helpers, most of them one library call. The escaping group works together:
 * NeedsEscape decides for each UTF-16 unit, and EscapeControlChars and LogSafeText first scan for
 * the first unit that needs work, returning the input itself when there is none and otherwise
 * copying the clean prefix before escaping the rest. SharedSlice makes a QString that points into
 * another string's block.
 */
#include "platform/UStringUtils.h"

#include "platform/UException.h"

QStringList SplitString(const QString& text, const QString& separator) {
  // Example: "  a,,b " is trimmed to "a,,b" and split into "a", "" and "b".
  return text.trimmed().split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString TextAfter(const QString& text, const QString& separator) {
  const qsizetype at = text.indexOf(separator);
  // Skips the whole separator: TextAfter("k=v=w", "=") gives "v=w".
  return at < 0 ? QString() : text.mid(at + separator.size());
}

QString TextBefore(const QString& text, const QString& separator) {
  const qsizetype at = text.indexOf(separator);
  return at < 0 ? QString() : text.left(at);
}

QString TextAfterLast(const QString& text, QChar ch) {
  const qsizetype at = text.lastIndexOf(ch);
  // Example: "a.b.c" with '.' gives "c".
  return at < 0 ? text : text.mid(at + 1);
}

QString TrimRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

QString RemoveTrailingChar(const QString& text, QChar ch) {
  return text.endsWith(ch) ? text.chopped(1) : text;
}

QString RemoveQuotes(const QString& text, QChar quote) {
  if (text.size() >= 2 && text.front() == quote && text.back() == quote) return text.mid(1, text.size() - 2);
  return text;
}

namespace {

// C0 (below 0x20), DEL together with C1 (0x7F to 0x9F), and the two Unicode line and paragraph
// separators.
bool IsControlChar(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

void AppendEscape(QString& out, char16_t c) {
  switch (c) {
    case u'\r': out += QStringLiteral("\\r"); return;
    case u'\n': out += QStringLiteral("\\n"); return;
    case u'\t': out += QStringLiteral("\\t"); return;
    default: break;
  }
  const QString digits = QString::number(uint(c), 16).toUpper();
  out += c <= 0xFF ? QStringLiteral("\\x") + digits.rightJustified(2, u'0') : QStringLiteral("\\u") + digits.rightJustified(4, u'0');
}

}  // namespace

namespace {

// A surrogate that is not half of a pair: no encoding but UTF-16 can write it, so it is shown as
// its escape rather than as the "?" an encoder would make of it.
bool IsLoneSurrogateAt(const QString& text, qsizetype i) {
  const QChar c = text.at(i);
  // A high surrogate is lone when it is the last unit or the unit after it is not a low surrogate.
  if (c.isHighSurrogate()) return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
  if (c.isLowSurrogate()) return i == 0 || !text.at(i - 1).isHighSurrogate();
  return false;
}

bool NeedsEscape(const QString& text, qsizetype i, bool keepTab) {
  const char16_t c = text.at(i).unicode();
  if (keepTab && c == u'\t') return false;
  return IsControlChar(c) || (QChar::isSurrogate(c) && IsLoneSurrogateAt(text, i));
}

}  // namespace

QString EscapeControlChars(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && !NeedsEscape(text, i, false)) ++i;
  // Nothing needs escaping, so the input string is returned as it is.
  if (i == text.size()) return text;
  QString out = text.left(i);
  for (; i < text.size(); ++i) {
    if (NeedsEscape(text, i, false))
      AppendEscape(out, text.at(i).unicode());
    else
      out += text.at(i);
  }
  return out;
}

QString LogSafeText(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && !NeedsEscape(text, i, true)) ++i;
  if (i == text.size()) return text;
  QString out = text.left(i);
  for (; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // Both LF and CR LF become CR LF; a CR not followed by LF fails this test and is escaped
    // below.
    if (c == u'\n' || (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')) {
      out += QStringLiteral("\r\n");
      // Skips the LF of a CR LF pair so it is not written twice.
      if (c == u'\r') ++i;
      // A TAB follows the break unless the break ends the text or the next line already starts
      // with one: "a\nb" gives "a\r\n\tb" and "a\n" gives "a\r\n".
      if (i + 1 < text.size() && text.at(i + 1) != u'\t') out += u'\t';
    } else if (NeedsEscape(text, i, true)) {
      AppendEscape(out, c);
    } else {
      out += text.at(i);
    }
  }
  return out;
}

int StrToInt(const QString& text) {
  bool ok = false;
  // toInt fails on empty text, non-digits and values outside int's range; all of these throw.
  const int value = text.trimmed().toInt(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

qsizetype IndexOfUnpairedSurrogate(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    if (ch.isHighSurrogate()) {
      // A valid pair is stepped over as one unit.
      if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        ++i;
        continue;
      }
      return i;
    }
    if (ch.isLowSurrogate()) return i;
  }
  return -1;
}

QString SharedSlice(const QString& whole, QStringView part) {
  const char16_t* begin = reinterpret_cast<const char16_t*>(whole.constData());
  // When whole's block cannot be shared (its data pointer is not mutable), when part is empty or
  // when part is not inside whole, a plain copy is made.
  if (!whole.data_ptr().isMutable() || part.isEmpty() || part.utf16() < begin ||
      part.utf16() + part.size() > begin + whole.size())
    return part.toString();
  // Copying the data pointer raises the block's reference count, so whole's memory outlives whole
  // itself while the slice lives.
  QString::DataPointer pointer = whole.data_ptr();  // one more reference to whole's block
  // Moves the start inside the same block: for whole "key=value" and part "value", begin moves 4
  // units in and size becomes 5.
  pointer.setBegin(const_cast<char16_t*>(part.utf16()));
  pointer.size = part.size();
  return QString(std::move(pointer));
}
