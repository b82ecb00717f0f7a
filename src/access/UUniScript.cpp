/*
 * Splits a script into statements in one forward scan and runs them in order on the connection.
 * SplitStatements uses SkipNonCode to step over quoted texts and comments, and ends a statement at
 * ";" or at a GO line. TStatementScan's first and last words keep a trigger body together until
 * its END. Execute counts each statement only after ExecSQL returns, so after a throw the count
 * tells how many ran.
 */
#include "access/UUniScript.h"

#include "access/USqlLexer.h"
#include "access/UUniProvider.h"

namespace {

// Collects one statement while the script is scanned, with the words the trigger rule needs.
struct TStatementScan {
  // Offset in the script where the current statement begins.
  qsizetype Start = 0;
  bool HasCode = false;
  QStringList FirstWords;  // up to four, lower case
  QString LastWord;        // lower case

  void AddWord(const QString& word) {
    const QString lower = word.toLower();
    if (FirstWords.size() < 4) FirstWords.append(lower);
    LastWord = lower;
  }
  // CREATE [TEMP|TEMPORARY] TRIGGER: its body holds ";" and ends with "END;".
  bool IsTriggerWithBody(bool sawBegin) const {
    // For example, "create temp trigger t ... begin ... end;" has "trigger" among words two and
    // three and sawBegin set, so the semicolons inside its body do not end it.
    if (!sawBegin || FirstWords.value(0) != QStringLiteral("create")) return false;
    return FirstWords.mid(1, 2).contains(QStringLiteral("trigger"));
  }
};

// lineEnd receives the offset of the line's newline (or the text's end), so the caller continues
// from there.
bool IsGoLine(const QString& sql, qsizetype lineStart, qsizetype* lineEnd) {
  qsizetype end = sql.indexOf(u'\n', lineStart);
  if (end < 0) end = sql.size();
  *lineEnd = end;
  return QStringView(sql).mid(lineStart, end - lineStart).trimmed().compare(u"GO", Qt::CaseInsensitive) == 0;
}

}  // namespace

TUniScript::~TUniScript() {
  if (FConnection) FConnection->RemoveStatementUser(this);
}

void TUniScript::SetConnection(TConnection* connection) {
  if (FConnection) FConnection->RemoveStatementUser(this);
  FConnection = connection;
  if (FConnection) FConnection->AddStatementUser(this);
}

QStringList TUniScript::SplitStatements(const QString& sql, bool bracketsQuoteNames, bool goSeparates) {
  QStringList statements;
  TStatementScan scan;
  bool sawBegin = false;
  const auto finish = [&](qsizetype end, qsizetype next) {
    // A piece with only blanks or comments is dropped; any other piece is trimmed.
    if (scan.HasCode) statements.append(sql.mid(scan.Start, end - scan.Start).trimmed());
    scan = TStatementScan();
    scan.Start = next;
    sawBegin = false;
  };
  const qsizetype length = sql.size();
  qsizetype pos = 0;
  while (pos < length) {
    qsizetype lineEnd = 0;
    // GO counts only as a whole line (blanks allowed, letter case ignored) that starts the script
    // or follows a newline.
    if (goSeparates && (pos == 0 || sql[pos - 1] == u'\n') && IsGoLine(sql, pos, &lineEnd)) {
      finish(pos, lineEnd);
      pos = lineEnd;
      continue;
    }
    const qsizetype skipped = SkipNonCode(sql, pos, bracketsQuoteNames);
    if (skipped != pos) {
      // Quoted texts and names are code; comments are not.
      const QChar ch = sql[pos];
      // A skipped run that starts with "-" or "/" is a comment; any other, a quoted text or name,
      // is code.
      if (ch != u'-' && ch != u'/') scan.HasCode = true;
      pos = skipped;
      continue;
    }
    const QChar ch = sql[pos];
    if (ch == u';') {
      // Inside a trigger after BEGIN, a ";" ends the statement only right after the word END. In
      // "...; x := 1; end;" only the last semicolon ends it.
      if (scan.IsTriggerWithBody(sawBegin) && scan.LastWord != QStringLiteral("end")) {
        ++pos;
        continue;
      }
      finish(pos, pos + 1);
      ++pos;
    } else if (IsNameChar(ch)) {
      qsizetype end = pos;
      while (end < length && IsNameChar(sql[end])) ++end;
      scan.AddWord(sql.mid(pos, end - pos));
      if (scan.LastWord == QStringLiteral("begin")) sawBegin = true;
      scan.HasCode = true;
      pos = end;
    } else {
      if (!ch.isSpace()) {
        scan.HasCode = true;
        // Punctuation clears LastWord, so END counts only when nothing but blanks or comments
        // stands between it and the ";".
        scan.LastWord.clear();
      }
      ++pos;
    }
  }
  // Flushes a last statement that has no closing ";".
  finish(length, length);
  return statements;
}

void TUniScript::Execute() {
  FExecutedCount = 0;
  if (!FConnection) throw Exception(QStringLiteral("The script has no connection"));
  // The session is required before the script is split, so a connection without one fails before
  // any statement runs.
  FConnection->RequireSession();
  const TUniProvider& provider = FConnection->Provider();
  const QStringList statements = SplitStatements(FSQL, provider.BracketsQuoteNames(), provider.UsesGoSeparator());
  for (const QString& statement : statements) {
    FConnection->ExecSQL(statement);
    ++FExecutedCount;
  }
}
