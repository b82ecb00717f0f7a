#pragma once
// Small text helpers shared by every subsystem. All are pure functions.

#include <QString>
#include <QStringList>

// The whole text is trimmed first; the pieces are not trimmed and empty pieces are kept, so an
// empty text gives one empty piece and "a,,b" gives three.
QStringList SplitString(const QString& text, const QString& separator);

// The text after / before the first occurrence of separator; empty when it does not occur.
QString TextAfter(const QString& text, const QString& separator);
QString TextBefore(const QString& text, const QString& separator);

// The text after the last occurrence of ch; the whole text when ch does not occur.
QString TextAfterLast(const QString& text, QChar ch);

// The text without white space at its end (indentation kept).
QString TrimRight(const QString& text);

// Removes one trailing ch when the text ends with it.
QString RemoveTrailingChar(const QString& text, QChar ch);

// Removes one enclosing pair of quote characters; a text not both starting and ending with the
// quote (or a lone quote) is returned unchanged.
QString RemoveQuotes(const QString& text, QChar quote);

// A name or value made safe to stand inside a message: every control character (the C0 and C1
// ranges, DEL, TAB, CR, LF, and the line and paragraph separators U+2028 / U+2029) is written as
// an escape: \r, \n, \t, else \xHH or \uHHHH; so is a surrogate that is not half of a pair, which
// no encoding but UTF-16 could write. A file name holding a line break can then not start a line
// of its own in a log.
QString EscapeControlChars(const QString& text);

// A message made safe for a log: control characters escaped as EscapeControlChars does, except
// TAB and the line breaks (CR LF or LF, written CR LF) that separate the lines of a message of
// several lines; every such further line starts with a TAB, so that only the first line of an
// entry starts with the "[" of its time stamp and no text inside a message can pass for an entry
// of its own. A lone CR, which would let a terminal overwrite the line, is escaped.
QString LogSafeText(const QString& text);

// A whole decimal integer (surrounding blanks allowed). Throws EConvertError
// "'<text>' is not a valid integer value" otherwise.
int StrToInt(const QString& text);

// The index of the first UTF-16 surrogate without its other half (a high one not followed by a
// low one, or a low one not preceded by a high one), or -1. Such a code unit stands for no
// character, so it has no UTF-8 form.
qsizetype IndexOfUnpairedSurrogate(QStringView text);

// part as a string of its own that shares whole's memory instead of copying it, when part lies
// inside whole; a copy otherwise. For values of megabytes cut out of a record's text: the slice
// keeps all of whole alive as long as it lives, and like every string its text may not be
// followed by a '\0'.
QString SharedSlice(const QString& whole, QStringView part);
