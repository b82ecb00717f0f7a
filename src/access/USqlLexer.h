#pragma once
// The few lexical rules the access layer needs to find parameter markers and statement ends
// without understanding SQL: where quoted texts, quoted names, comments and PostgreSQL
// dollar-quoted texts begin and end.

#include <QString>

// When a quoted text ('...', E'...' with backslash escapes), a quoted name ("...", `...`, and
// [...] when bracketsQuoteNames is set), a comment (-- to the end of the line, /* */ nested) or a
// dollar-quoted text ($$...$$, $tag$...$tag$) starts at pos, returns the index just after it
// (the text's length when it is never closed); otherwise returns pos.
qsizetype SkipNonCode(const QString& sql, qsizetype pos, bool bracketsQuoteNames);

// True for the characters of unquoted names: letters, digits, "_" and "$".
bool IsNameChar(QChar ch);
