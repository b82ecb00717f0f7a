#pragma once
// Every message box of the window run goes through here, so a test can answer it instead of a person:
// a modal box would block a headless run. Without a handler the boxes are QMessageBox.

#include <QString>
#include <functional>

class QWidget;

enum class TMessageKind { Information, Error, Question };

class TMessageBoxes {
 public:
  // kind Question: the result is the answer ("Yes" true); otherwise it is ignored.
  using THandler = std::function<bool(TMessageKind kind, const QString& text)>;

  static void Show(QWidget* parent, const QString& text);
  static void ShowError(QWidget* parent, const QString& text);
  // defaultAnswer: the button Enter presses.
  static bool AskYesNo(QWidget* parent, const QString& text, bool defaultAnswer = true);

  // Replaces the boxes (none: the boxes again); returns the handler it replaced.
  static THandler SetHandler(THandler handler);

 private:
  static bool Dispatch(QWidget* parent, TMessageKind kind, const QString& text, bool defaultAnswer = true);
};

// Shows the busy cursor for a scope (catalogue queries, file loads, runs).
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};
