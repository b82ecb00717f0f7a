#pragma once
// The busy cursor while a catalogue query, a connection or a file load runs on the main thread:
// set on construction, restored on destruction (or earlier by Restore), however the work ends.

#include <QApplication>

class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { Restore(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

  // Before a message box, so the box does not show the busy cursor.
  void Restore() {
    if (FActive) QApplication::restoreOverrideCursor();
    FActive = false;
  }

 private:
  bool FActive = true;
};
