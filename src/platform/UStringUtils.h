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

// A whole decimal integer (surrounding blanks allowed). Throws EConvertError
// "'<text>' is not a valid integer value" otherwise.
int StrToInt(const QString& text);

// The index of the first UTF-16 surrogate without its other half (a high one not followed by a
// low one, or a low one not preceded by a high one), or -1. Such a code unit stands for no
// character, so it has no UTF-8 form.
qsizetype IndexOfUnpairedSurrogate(QStringView text);
