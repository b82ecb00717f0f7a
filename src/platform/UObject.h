#pragma once
// Root of every class that the class registry can create by name. Objects made by the registry
// are handed to the caller, who owns them.

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();
};
