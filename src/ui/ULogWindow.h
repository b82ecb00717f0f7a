#pragma once
// "Show Log": a child window of the main window's area with the debug memory log, growing live as
// lines are logged. New lines are drawn in batches every RefreshMs, so a run that logs fast never
// waits for the window; the view stays at the end while it is there, and stays put while the
// user reads further up. A filter shows only the lines that contain its text (letter case
// ignored); "Clear" empties the log, "Copy" puts the lines shown on the clipboard. One window per
// area: opening it again brings the open one forward.

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QMdiArea;
class QPlainTextEdit;
class QTimer;
class TLogFeed;

class TLogWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int RefreshMs = 250;
  // The filter is applied once typing pauses this long.
  static constexpr int FilterDelayMs = 150;

  explicit TLogWindow(QWidget* parent = nullptr);
  ~TLogWindow() override;

  // The area's log window, made and shown when it has none, brought forward and activated.
  static TLogWindow* Open(QMdiArea* area);

  // A monospaced font, and levels and messages of the log's lines in columns of their own.
  static void LineUpColumns(QPlainTextEdit* view);

  // The lines shown, joined by LF.
  QString ShownText() const;
  void SetFilter(const QString& filter);
  // Draws the lines logged since the last refresh (the timer does this on its own).
  void Refresh();
  void Clear();
  void Copy();

 private:
  void ShowAll();
  void UpdateCount();

  std::unique_ptr<TLogFeed> FFeed;
  QPlainTextEdit* FText;
  QLineEdit* FFilter;
  QLabel* FCount;
  QTimer* FRefresh;
  QTimer* FFilterDelay;
  qsizetype FShownCount = 0;
};
