#pragma once
// Runs a SQL script: the text is split into statements and they run in order; the first failing
// statement stops the run. A statement ends at a ";" outside quoted texts, quoted names, comments
// and dollar-quoted texts, or (SQL Server) at a line holding only GO; the body of a CREATE
// TRIGGER runs to the ";" after its END. Empty statements and statements of comments only are
// skipped.
//
// The script borrows its connection, which must outlive it. Runs on the main thread.

#include <QString>
#include <QStringList>

#include "access/UConnection.h"

class TUniScript : public TUniStatementUser {
 public:
  explicit TUniScript(TConnection* connection) : FConnection(connection) {
    if (FConnection) FConnection->AddStatementUser(this);
  }
  ~TUniScript() override;
  TUniScript(const TUniScript&) = delete;
  TUniScript& operator=(const TUniScript&) = delete;

  TConnection* Connection() const { return FConnection; }
  void SetConnection(TConnection* connection);
  void SetSQL(const QString& sql) { FSQL = sql; }
  const QString& SQL() const { return FSQL; }

  // Runs every statement; throws EDatabaseError with the server's message of the first one that
  // fails (the statements after it do not run), or Exception when there is no open connection.
  void Execute();
  // How many statements the last Execute ran successfully.
  int ExecutedCount() const { return FExecutedCount; }

  // The statements of a script, trimmed, in order.
  static QStringList SplitStatements(const QString& sql, bool bracketsQuoteNames, bool goSeparates);

  void ReleaseStatement() override {}
  void ConnectionReleased() override { FConnection = nullptr; }

 private:
  TConnection* FConnection;  // not owned
  QString FSQL;
  int FExecutedCount = 0;
};
