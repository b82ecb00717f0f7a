#pragma once
// A reader of rows from a database query. This application reads only files; the class exists so
// that the convert object factory can offer a reader for every kind wherever the
// conversion framework can ask for one.

#include "platform/UAppSettings.h"
#include "platform/UObject.h"

class TConnection;

class TDBReader : public TObject {
 public:
  virtual void SetConnection(TConnection* connection) { FConnection = connection; }
  TConnection* Connection() const { return FConnection; }
  int FetchSize = DeclaredSetting(TConfigKey::ReadBuffer).DefaultNumber();  // rows fetched per round trip

 private:
  TConnection* FConnection = nullptr;  // not owned
};
