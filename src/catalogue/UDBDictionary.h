#pragma once
// Base of the catalogue reader of one database kind (tables, columns, indexes). The class of a
// kind is found by name through the class registry ("U" + kind + "DBDictionary.T" + kind +
// "DBDictionary") and bound to the connection it reads.

#include "platform/UObject.h"

class TConnection;

class TDBDictionary : public TObject {
 public:
  virtual void SetConnection(TConnection* connection) { FConnection = connection; }
  TConnection* Connection() const { return FConnection; }

 private:
  TConnection* FConnection = nullptr;  // not owned
};
