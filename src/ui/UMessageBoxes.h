#pragma once
// Every message box of the window goes through here, so a test can answer it instead of a person:
// a modal box would block a headless run. Without a handler the boxes are QMessageBox. Main thread
// only.

#include <QString>
#include <functional>

class QWidget;

enum class TMessageKind { Information, Error, Question };

class TMessageBoxes {
 public:
  // Sees every box: its kind, caption, text and the detail shown below it (empty for none); for a
  // question the result is the answer ("Yes" true), otherwise it is ignored.
  using THandler =
      std::function<bool(TMessageKind kind, const QString& caption, const QString& text, const QString& detail)>;

  static void Show(QWidget* parent, const QString& text);
  static void ShowError(QWidget* parent, const QString& text);
  // A box with its own caption and a longer text below the message (a statement, for example).
  static void ShowDetailed(QWidget* parent, const QString& caption, const QString& text, const QString& detail);
  // defaultAnswer: the button Enter presses.
  static bool AskYesNo(QWidget* parent, const QString& text, bool defaultAnswer = true);

  // Replaces the boxes (none: the boxes again); returns the handler it replaced.
  static THandler SetHandler(THandler handler);

 private:
  static bool Dispatch(QWidget* parent, TMessageKind kind, const QString& caption, const QString& text,
                       const QString& detail, bool defaultAnswer);
};
