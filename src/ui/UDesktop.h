#pragma once
// Files handed to the system's default program (help pages, the exception log, a new batch file in
// the text editor) go through here, so a test can see them instead of starting a program. Without
// a handler the desktop opens them. Main thread only.

#include <QString>
#include <functional>

class TDesktop {
 public:
  // Sees every file to open; its result is whether it was opened.
  using THandler = std::function<bool(const QString& fileName)>;

  // Opens the file with the program the desktop has for its type; false when it could not.
  static bool OpenFile(const QString& fileName);

  // Replaces the desktop (none: the desktop again); returns the handler it replaced.
  static THandler SetHandler(THandler handler);
};
