#pragma once
// The message boxes of the window: every window class shows its messages and errors here, so a
// headless test can answer them (a modal box would block it). The window uses QMessageBox; a
// test installs its own implementation for as long as it lives.

#include <QString>

class QWidget;

class TMessageBoxes {
 public:
  virtual ~TMessageBoxes() = default;

  // A message the user must read before going on ("Please input Server.").
  virtual void Inform(QWidget* parent, const QString& text) = 0;
  // A failure (a connection refused, a file that cannot be read).
  virtual void Error(QWidget* parent, const QString& text) = 0;
  // A yes-or-no question; defaultAnswer is what Enter gives.
  virtual bool Ask(QWidget* parent, const QString& question, bool defaultAnswer) = 0;

  // The boxes in use: the installed ones, else the window's.
  static TMessageBoxes& Current();
  // Installs boxes (borrowed) until Install(nullptr) or their destruction; for tests.
  static void Install(TMessageBoxes* boxes);
};

// While it lives, the installed boxes are replaced; tests derive from it.
class TInstalledMessageBoxes : public TMessageBoxes {
 public:
  TInstalledMessageBoxes() { Install(this); }
  ~TInstalledMessageBoxes() override { Install(nullptr); }
  TInstalledMessageBoxes(const TInstalledMessageBoxes&) = delete;
  TInstalledMessageBoxes& operator=(const TInstalledMessageBoxes&) = delete;
};
