#include "access/USqlLexer.h"

namespace {

// A quoted run closed by the quote character, where a doubled quote stands for one.
qsizetype SkipQuoted(const QString& sql, qsizetype pos, QChar close, bool backslashEscapes) {
  const qsizetype length = sql.size();
  for (qsizetype i = pos + 1; i < length; ++i) {
    const QChar ch = sql[i];
    if (backslashEscapes && ch == u'\\') {
      ++i;
    } else if (ch == close) {
      if (i + 1 < length && sql[i + 1] == close) {
        ++i;
      } else {
        return i + 1;
      }
    }
  }
  return length;
}

qsizetype SkipBlockComment(const QString& sql, qsizetype pos) {
  const qsizetype length = sql.size();
  int depth = 0;
  for (qsizetype i = pos; i + 1 < length; ++i) {
    if (sql[i] == u'/' && sql[i + 1] == u'*') {
      ++depth;
      ++i;
    } else if (sql[i] == u'*' && sql[i + 1] == u'/') {
      ++i;
      if (--depth == 0) return i + 1;
    }
  }
  return length;
}

// $tag$ ... $tag$; pos is at the first "$". Returns pos when no dollar quote starts here.
qsizetype SkipDollarQuoted(const QString& sql, qsizetype pos) {
  if (pos > 0 && IsNameChar(sql[pos - 1])) return pos;  // part of a name such as a$b
  qsizetype end = pos + 1;
  if (end < sql.size() && sql[end].isDigit()) return pos;  // $1 is a positional reference
  while (end < sql.size() && IsNameChar(sql[end]) && sql[end] != u'$') ++end;
  if (end >= sql.size() || sql[end] != u'$') return pos;
  const QString tag = sql.mid(pos, end - pos + 1);
  const qsizetype close = sql.indexOf(tag, end + 1);
  return close < 0 ? sql.size() : close + tag.size();
}

}  // namespace

bool IsNameChar(QChar ch) { return ch.isLetterOrNumber() || ch == u'_' || ch == u'$'; }

qsizetype SkipNonCode(const QString& sql, qsizetype pos, bool bracketsQuoteNames) {
  const QChar ch = sql[pos];
  const QChar next = pos + 1 < sql.size() ? sql[pos + 1] : QChar();
  switch (ch.unicode()) {
    case u'\'': {
      const bool escaped = pos > 0 && (sql[pos - 1] == u'E' || sql[pos - 1] == u'e') &&
                           (pos == 1 || !IsNameChar(sql[pos - 2]));
      return SkipQuoted(sql, pos, u'\'', escaped);
    }
    case u'"': return SkipQuoted(sql, pos, u'"', false);
    case u'`': return SkipQuoted(sql, pos, u'`', false);
    case u'[': return bracketsQuoteNames ? SkipQuoted(sql, pos, u']', false) : pos;
    case u'-': {
      if (next != u'-') return pos;
      const qsizetype end = sql.indexOf(u'\n', pos);
      return end < 0 ? sql.size() : end;
    }
    case u'/': return next == u'*' ? SkipBlockComment(sql, pos) : pos;
    case u'$': return SkipDollarQuoted(sql, pos);
    default: return pos;
  }
}
