#pragma once
// Runs SQL scripts on a connection.

#include "platform/UObject.h"

class TConnection;

class TSqlExecutor : public TObject {};

class TUniSqlExecutor : public TSqlExecutor {
 public:
  void SetConnection(TConnection* connection) { FConnection = connection; }
  TConnection* Connection() const { return FConnection; }

 private:
  TConnection* FConnection = nullptr;  // not owned
};
