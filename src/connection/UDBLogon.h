#pragma once
// One database connection with what it needs to open: the provider of its kind and the
// connection object. Owned by the database object factory of its kind.

#include <QString>
#include <memory>

#include "platform/UObject.h"

class TConnection;

class TDBLogon {
 public:
  // Creates the provider of the kind through the class registry (throws the registry's
  // "Can not find class type: " error for a kind without one) and the connection.
  explicit TDBLogon(const QString& dbType);
  TDBLogon(const TDBLogon&) = delete;
  TDBLogon& operator=(const TDBLogon&) = delete;
  ~TDBLogon();

  const QString& DBType() const { return FDBType; }
  TConnection* Connection() const { return FConnection.get(); }

 private:
  QString FDBType;
  std::unique_ptr<TObject> FProvider;
  std::unique_ptr<TConnection> FConnection;
};
