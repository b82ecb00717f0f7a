#pragma once
// The message boxes of the step pages and their dialogs. They go through one place so that window
// tests can answer them: a test sets a handler that records the box instead of showing it, since a
// modal box would block a headless run.

#include <QString>
#include <functional>

class QWidget;

class TMessageBoxes {
 public:
  enum TKind { mkInformation, mkError };
  // kind, caption, text and the detail shown below it (empty for none).
  using THandler = std::function<void(TKind kind, const QString& caption, const QString& text, const QString& detail)>;

  static void Information(QWidget* parent, const QString& text);
  static void Error(QWidget* parent, const QString& text);
  // A box with its own caption and a longer text below the message (statements, for example).
  static void Detailed(QWidget* parent, const QString& caption, const QString& text, const QString& detail);

  // Replaces the boxes (none: real boxes again); returns the handler it replaced.
  static THandler SetHandler(THandler handler);

 private:
  static void Show(QWidget* parent, TKind kind, const QString& caption, const QString& text, const QString& detail);
};
