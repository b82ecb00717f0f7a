/*
 * Holds a query's text, the parameters parsed from it and one driver statement, which is created
 * from the connection's session when first needed. SetSQL turns the text into the driver text plus
 * a map from each marker to a parameter. Run binds the parameters in marker order and executes,
 * Open reads the first row, Next fetches and Close ends the result. As a statement user, the query
 * lets its connection drop its statement (ReleaseStatement) or cut it off completely
 * (ConnectionReleased).
 */
#include "access/UUniQuery.h"

#include "access/UBackend.h"
#include "access/USqlLexer.h"
#include "access/UUniProvider.h"

TUniQuery::TUniQuery(TConnection* connection) : FConnection(connection) {
  if (FConnection) FConnection->AddStatementUser(this);
}

TUniQuery::~TUniQuery() {
  ReleaseStatement();
  if (FConnection) FConnection->RemoveStatementUser(this);
}

void TUniQuery::ReleaseStatement() {
  // The pointer is cleared before the statement is deleted. The prepared state goes with it, so
  // the next Prepare prepares a new statement.
  delete FStatement.exchange(nullptr);
  FPrepared = false;
  FActive = false;
  FEof = true;
}

void TUniQuery::ConnectionReleased() {
  ReleaseStatement();
  FConnection = nullptr;
}

QString TUniQuery::ParseSQL(const QString& sql, bool bracketsQuoteNames, QStringList* markerNames) {
  QString result;
  result.reserve(sql.size());
  const qsizetype length = sql.size();
  qsizetype pos = 0;
  while (pos < length) {
    const qsizetype skipped = SkipNonCode(sql, pos, bracketsQuoteNames);
    if (skipped != pos) {
      result += QStringView(sql).mid(pos, skipped - pos);
      pos = skipped;
      continue;
    }
    const QChar ch = sql[pos];
    // "::" is copied as a whole, so its second colon never starts a ":name" marker; "x::int" stays
    // unchanged.
    if (ch == u':' && pos + 1 < length && sql[pos + 1] == u':') {
      result += QStringLiteral("::");
      pos += 2;
    } else if (ch == u':' && pos + 1 < length && IsNameChar(sql[pos + 1]) && sql[pos + 1] != u'$') {
      qsizetype end = pos + 1;
      while (end < length && IsNameChar(sql[end]) && sql[end] != u'$') ++end;
      markerNames->append(sql.mid(pos + 1, end - pos - 1));
      result += u'?';
      pos = end;
    } else if (ch == u'?') {
      // The empty name makes SetSQL give each "?" a parameter of its own.
      markerNames->append(QString());
      result += u'?';
      ++pos;
    } else {
      result += ch;
      ++pos;
    }
  }
  return result;
}

void TUniQuery::SetSQL(const QString& sql) {
  Close();
  // A new text needs a new preparation, so the old statement and its prepared state are dropped.
  if (FStatement) ReleaseStatement();
  FSQL = sql;
  FParams.clear();
  FMarkerParams.clear();
  // With ParamCheck off, FMarkerParams stays empty and Run binds nothing.
  if (!FParamCheck) {
    FDriverSQL = sql;
    return;
  }
  QStringList markers;
  const bool brackets = FConnection && FConnection->Provider().BracketsQuoteNames();
  FDriverSQL = ParseSQL(sql, brackets, &markers);
  for (const QString& name : markers) {
    int index = -1;
    // Named markers reuse the earlier parameter with that name, letter case ignored, while "?"
    // never matches one. For example, "a = :x or b = :X or c = ?" gives two parameters and
    // FMarkerParams {0, 0, 1}.
    if (!name.isEmpty()) {
      for (size_t i = 0; i < FParams.size(); ++i)
        if (FParams[i].Name().compare(name, Qt::CaseInsensitive) == 0) index = static_cast<int>(i);
    }
    if (index < 0) {
      FParams.emplace_back(name);
      index = static_cast<int>(FParams.size()) - 1;
    }
    FMarkerParams.push_back(index);
  }
}

TParam* TUniQuery::FindParam(const QString& name) {
  for (TParam& param : FParams)
    if (param.Name().compare(name, Qt::CaseInsensitive) == 0) return &param;
  return nullptr;
}

TParam& TUniQuery::ParamByName(const QString& name) {
  if (TParam* param = FindParam(name)) return *param;
  throw Exception(QStringLiteral("Parameter '%1' not found").arg(name));
}

TDbStatement& TUniQuery::RequireStatement() {
  if (!FConnection) throw Exception(QStringLiteral("The query's connection has been released"));
  // Created on first use; the query owns it through the atomic raw pointer until ReleaseStatement
  // deletes it.
  if (!FStatement) FStatement = FConnection->RequireSession().NewStatement().release();
  return *FStatement;
}

void TUniQuery::Prepare() {
  if (FPrepared) return;
  RequireStatement().Prepare(FDriverSQL);
  FPrepared = true;
}

void TUniQuery::Run() {
  Close();
  TDbStatement& statement = RequireStatement();
  FMarkers.clear();
  // Each marker gets the parameter at its index, so a repeated name is bound at every place with
  // the same value.
  for (const int index : FMarkerParams) FMarkers.push_back(&FParams[index]);
  FRowsAffected = statement.Execute(FDriverSQL, FPrepared, FMarkers);
}

qint64 TUniQuery::Execute() {
  Run();
  // Finish discards any result rows the statement produced, as Execute promises.
  FStatement.load()->Finish();
  return FRowsAffected;
}

void TUniQuery::Open() {
  Run();
  // OpenResult fills FFields with the columns and the first row, and returns false when there is
  // no row.
  const bool hasRow = FStatement.load()->OpenResult(FFields);
  FActive = true;
  FEof = !hasRow;
}

void TUniQuery::Next() {
  // On a closed or exhausted result Next does nothing rather than calling the driver.
  if (!FActive || FEof) return;
  FEof = !FStatement.load()->Fetch(FFields);
}

void TUniQuery::Cancel() {
  if (TDbStatement* statement = FStatement.load()) statement->Cancel();
}

void TUniQuery::Close() {
  // Only an active result is closed on the driver; the statement stays for reuse.
  if (FActive && FStatement) FStatement.load()->CloseResult();
  FActive = false;
  FEof = true;
}
