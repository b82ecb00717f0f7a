#include "access/USqlLexer.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cctype>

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

namespace {

// The nesting depth left open at the end of a block comment that starts at pos and is not closed.
int OpenCommentDepth(const QString& sql, qsizetype pos) {
  int depth = 0;
  for (qsizetype i = pos; i + 1 < sql.size(); ++i) {
    if (sql[i] == u'/' && sql[i + 1] == u'*') {
      ++depth;
      ++i;
    } else if (sql[i] == u'*' && sql[i + 1] == u'/') {
      --depth;
      ++i;
    }
  }
  return depth;
}

// What opened the unclosed span that starts at pos, for the next line to start inside it.
QString Opener(const QString& sql, qsizetype pos) {
  const QChar ch = sql[pos];
  if (ch == u'/') return QStringLiteral("/*").repeated(OpenCommentDepth(sql, pos));
  if (ch == u'$') return sql.mid(pos, sql.indexOf(u'$', pos + 1) - pos + 1);
  if (ch == u'\'' && pos > 0 && (sql[pos - 1] == u'E' || sql[pos - 1] == u'e')) return QStringLiteral("E'");
  return QString(ch);
}

// A number starting at pos (digits, a fraction, an exponent; "0x" and hex digits), or pos.
qsizetype SkipNumber(const QString& sql, qsizetype pos) {
  const qsizetype length = sql.size();
  const auto digits = [&](qsizetype i) {
    while (i < length && sql[i].isDigit()) ++i;
    return i;
  };
  if (pos + 1 < length && sql[pos] == u'0' && (sql[pos + 1] == u'x' || sql[pos + 1] == u'X')) {
    qsizetype end = pos + 2;
    while (end < length && isxdigit(sql[end].toLatin1())) ++end;
    return end;
  }
  qsizetype end = digits(pos);
  if (end < length && sql[end] == u'.') end = digits(end + 1);
  if (end == pos || (end == pos + 1 && sql[pos] == u'.')) return pos;
  if (end < length && (sql[end] == u'e' || sql[end] == u'E')) {
    qsizetype exponent = end + 1;
    if (exponent < length && (sql[exponent] == u'+' || sql[exponent] == u'-')) ++exponent;
    if (exponent < length && sql[exponent].isDigit()) end = digits(exponent);
  }
  return end;
}

TSqlTokenKind KindOfSpan(QChar first) {
  switch (first.unicode()) {
    case u'\'':
    case u'$': return TSqlTokenKind::Text;
    case u'-':
    case u'/': return TSqlTokenKind::Comment;
    default: return TSqlTokenKind::QuotedName;
  }
}

}  // namespace

QList<TSqlToken> SqlLineTokens(const QString& line, QString* open, bool bracketsQuoteNames) {
  // The line is scanned behind what the line before left open, so that the span continues, and
  // before a line end that closes nothing but a "--" comment: a span that runs over it is open.
  const qsizetype offset = open->size();
  const QString sql = *open + line + u'\n';
  const qsizetype lineEnd = sql.size() - 1;
  open->clear();
  QList<TSqlToken> tokens;
  const auto add = [&](qsizetype start, qsizetype end, TSqlTokenKind kind) {
    start = std::max(start, offset);
    end = std::min(end, lineEnd);
    if (end > start) tokens.append({start - offset, end - start, kind});
  };
  qsizetype pos = 0;
  while (pos < lineEnd) {
    const qsizetype skipped = SkipNonCode(sql, pos, bracketsQuoteNames);
    if (skipped != pos) {
      add(pos, skipped, KindOfSpan(sql[pos]));
      if (skipped > lineEnd) *open = Opener(sql, pos);
      pos = skipped;
      continue;
    }
    const QChar ch = sql[pos];
    if (IsNameChar(ch) && !ch.isDigit()) {
      qsizetype end = pos;
      while (end < lineEnd && IsNameChar(sql[end])) ++end;
      if (IsSqlKeyword(QStringView(sql).mid(pos, end - pos))) add(pos, end, TSqlTokenKind::Keyword);
      pos = end;
      continue;
    }
    const bool afterName = pos > 0 && IsNameChar(sql[pos - 1]);
    const qsizetype number = afterName ? pos : SkipNumber(sql, pos);
    if (number != pos) {
      add(pos, number, TSqlTokenKind::Number);
      pos = number;
      continue;
    }
    ++pos;
  }
  return tokens;
}

bool IsSqlKeyword(QStringView word) {
  // Statement words of the three dialects and the common type names, lower case.
  static const QSet<QString> keywords = [] {
    const QString words = QStringLiteral(
      "add all alter analyze and any as asc autoincrement begin between bigint binary bit blob boolean "
      "by bytea cascade case cast char check coalesce collate column commit constraint create cross "
      "current_date current_timestamp database date datetime datetime2 decimal declare default delete "
      "desc distinct double drop else end except exec execute exists explain false fetch float foreign "
      "from full function go grant group having identity if ilike in index inner insert int integer "
      "intersect into is join json jsonb key left like limit money nchar next not ntext null numeric "
      "nvarchar offset on only or order outer over partition pragma precision primary procedure real "
      "recursive references rename replace return returning returns revoke right rollback row rows "
      "schema select serial set smallint table temp temporary text then time timestamp timestamptz "
      "tinyint to top transaction trigger true truncate union unique uniqueidentifier update use using "
      "uuid vacuum values varbinary varchar view when where while with without ");
    const QStringList list = words.split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
  }();
  return word.size() <= 20 && keywords.contains(word.toString().toLower());
}
