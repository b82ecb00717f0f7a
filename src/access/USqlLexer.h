#pragma once
// The few lexical rules the access layer needs to find parameter markers and statement ends
// without understanding SQL: where quoted texts, quoted names, comments and PostgreSQL
// dollar-quoted texts begin and end.

#include <QList>
#include <QString>
#include <QStringView>

// When a quoted text ('...', E'...' with backslash escapes), a quoted name ("...", `...`, and
// [...] when bracketsQuoteNames is set), a comment (-- to the end of the line, /* */ nested) or a
// dollar-quoted text ($$...$$, $tag$...$tag$) starts at pos, returns the index just after it
// (the text's length when it is never closed); otherwise returns pos.
qsizetype SkipNonCode(const QString& sql, qsizetype pos, bool bracketsQuoteNames);

// True for the characters of unquoted names: letters, digits, "_" and "$".
bool IsNameChar(QChar ch);

// The kinds of span a SQL editor colours.
enum class TSqlTokenKind { Keyword, Number, Text, QuotedName, Comment };

struct TSqlToken {
  qsizetype Start = 0;   // in the line
  qsizetype Length = 0;
  TSqlTokenKind Kind = TSqlTokenKind::Keyword;
  bool operator==(const TSqlToken&) const = default;
};

// The spans to colour in one line of SQL, in order, by the rules of SkipNonCode. open carries a
// quoted text, quoted name or comment from line to line: on entry the one the line before left
// open (empty for none), on return the one this line leaves open, as the characters that opened
// it ("'", "E'", "\"", "`", "[", "$tag$", or "/*" once per open nesting level).
QList<TSqlToken> SqlLineTokens(const QString& line, QString* open, bool bracketsQuoteNames);

// Whether the word is one of the SQL keywords and type names an editor shows as such (letter
// case ignored).
bool IsSqlKeyword(QStringView word);
