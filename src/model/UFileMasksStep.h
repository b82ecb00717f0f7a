#pragma once
// A step that lists files by name masks (the folder step): the session object factory hands it
// the masks of its source type when it creates it.

#include <QString>

class TFileMasksStep {
 public:
  virtual ~TFileMasksStep() = default;
  // Masks separated by ";", the first one chosen ("*.json;*.dat;*.*").
  virtual void SetFileMasks(const QString& masks) = 0;
};
