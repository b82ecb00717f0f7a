#pragma once
// Runs SQL scripts on a connection: table creation, the command line's SQL file, the SQL query
// window. The executor borrows the connection; the script object is its own.

#include <QString>
#include <memory>

#include "platform/UObject.h"

class TConnection;
class TUniScript;

class TSqlExecutor : public TObject {
 public:
  // Runs the script text; true when every statement ran.
  virtual bool Execute(const QString& sql) = 0;
};

class TUniSqlExecutor : public TSqlExecutor {
 public:
  TUniSqlExecutor();
  ~TUniSqlExecutor() override;

  void SetConnection(TConnection* connection);
  TConnection* Connection() const { return FConnection; }

  // Logs the text at debug level, splits it into statements and runs them in order. The first
  // statement that fails stops the run: the success flag becomes false and Exception carries the
  // server's message (nothing after that statement runs). Also throws when the connection is
  // not open.
  bool Execute(const QString& sql) override;
  bool Succeeded() const { return FSucceeded; }

 private:
  TConnection* FConnection = nullptr;  // not owned
  std::unique_ptr<TUniScript> FScript;
  bool FSucceeded = false;
};
