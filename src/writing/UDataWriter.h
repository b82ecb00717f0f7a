#pragma once
// The row destination contract. Writers are positional: reader column i goes to writer field i.

#include "platform/UObject.h"

class TConnection;

class TDataWriter : public TObject {};

// A writer into a database table. The class of a kind is found by name through the class
// registry ("U" + kind + "Writer.T" + kind + "Writer") and bound to the destination connection.
class TDBWriter : public TDataWriter {
 public:
  virtual void SetConnection(TConnection* connection) { FConnection = connection; }
  TConnection* Connection() const { return FConnection; }

 private:
  TConnection* FConnection = nullptr;  // not owned
};
