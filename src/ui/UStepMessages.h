#pragma once
// The message boxes and the busy cursor of the wizard's steps. In the window a message is a
// modal QMessageBox over the step; a test installs a handler instead, so no modal box ever waits
// for a person in a headless run. Main thread only.

#include <QString>
#include <functional>

class QWidget;

class TStepMessages {
 public:
  using THandler = std::function<void(QWidget* parent, const QString& text)>;

  // An information box with the program's name as its caption, or the installed handler.
  static void Show(QWidget* parent, const QString& text);
  // Replaces the boxes (a null handler brings them back); answers the handler it replaced.
  static THandler SetHandler(THandler handler);
};

// The busy cursor while catalogue queries and file loads run; nests.
class TBusyCursor {
 public:
  static void Begin();
  static void End();
};
