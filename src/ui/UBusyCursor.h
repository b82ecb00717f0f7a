#pragma once
// The busy cursor while a catalogue query, a connection or a file load runs on the main thread:
// set on construction, restored on destruction (or earlier by Restore), however the work ends.
// Begin and End are the same for work that starts and ends in different calls; they nest.

#include <QApplication>

class TBusyCursor {
 public:
  TBusyCursor() { Begin(); }
  ~TBusyCursor() { Restore(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

  // Before a message box, so the box does not show the busy cursor.
  void Restore() {
    if (FActive) End();
    FActive = false;
  }

  static void Begin() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  static void End() { QApplication::restoreOverrideCursor(); }

 private:
  bool FActive = true;
};
