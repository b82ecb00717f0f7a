#pragma once
// The concrete application class and the class registrations made when the program starts.

#include "app/UJsonToDB.h"

class TQuillmarrow : public TJsonToDB {
 public:
  // Creates the object on first use and returns it. When creating its factories fails, the
  // error is reported (dialog in a window run, standard error otherwise) and the result is null.
  static TQuillmarrow* Instance();

 private:
  TQuillmarrow() = default;
};

// The classes registered before the application object exists, in their fixed order.
void RegisterProgramClasses();
