#pragma once
// The concrete application class and the class registrations made when the program starts.

#include "app/UJsonToDB.h"

class TQuillmarrow : public TJsonToDB {
 public:
  // Creates the object on first use, with the feedback of the process (borrowed, none on the
  // command line; a later call's is ignored), and returns it. When creating its factories fails,
  // the error is reported through that feedback (the dialog of a window run; standard error
  // without one) and the result is null.
  static TQuillmarrow* Instance(TConvertFeedback* feedback = nullptr);

 private:
  TQuillmarrow() = default;
};

// The classes registered before the application object exists, in their fixed order.
void RegisterProgramClasses();
