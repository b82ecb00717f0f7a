#pragma once
// Progress of a run on a bar and three labels. The arithmetic lives here; the drawing goes
// through TProgressView, which the window implements with widgets and tests with a recorder.

#include <QString>

// "hh:mm:ss" of a number of milliseconds, each part at least two digits.
QString ElapsedText(double milliseconds);

class TProgressView {
 public:
  virtual ~TProgressView() = default;
  virtual int BarMaximum() const = 0;
  virtual void SetBarMaximum(int maximum) = 0;
  // Moves the bar and repaints it.
  virtual void SetBarPosition(int position) = 0;
  // The message label's text and hint.
  virtual QString Message() const = 0;
  virtual void SetMessage(const QString& text) = 0;
  // The status label's text and hint (shown in blue).
  virtual void SetStatus(const QString& text) = 0;
  virtual void SetPercent(const QString& text) = 0;
};

class TProgressMonitor {
 public:
  virtual ~TProgressMonitor() = default;
  // n = -1: the maximum is not known.
  virtual void SetMax(int n) = 0;
  // Drawn only when position is a multiple of the update step.
  virtual void Progress(int position) = 0;
  virtual void SetDone(int position) = 0;
  virtual void Reset() = 0;
  virtual void ShowStatus(const QString& text) = 0;
  virtual void ShowMessage(const QString& text) = 0;

  double StartTick = 0;  // milliseconds of the status clock
  int UpdateStep = 1;    // 0 counts as 1
  QString UnitWord;      // "records", "files"
};

// Does nothing, for runs without a window.
class TMockProgressMonitor : public TProgressMonitor {
 public:
  void SetMax(int) override {}
  void Progress(int) override {}
  void SetDone(int) override {}
  void Reset() override {}
  void ShowStatus(const QString&) override {}
  void ShowMessage(const QString&) override {}
};

class TGUIProgressMonitor : public TProgressMonitor {
 public:
  // The view is borrowed and must outlive the monitor's use; without one nothing is drawn.
  void SetView(TProgressView* view) { FView = view; }

  void SetMax(int n) override;
  // "300 records / 1000 records    Elapsed: 00:00:06    Remaining: 00:00:14", the bar and "30 %".
  void Progress(int position) override;
  void SetDone(int position) override;
  void Reset() override;
  void ShowStatus(const QString& text) override;
  void ShowMessage(const QString& text) override;
  // ShowMessage(the current message + four blanks + text).
  void AppendMessage(const QString& text);

  int Maximum() const { return FMaximum; }
  bool IsMaximumUnknown() const { return FUnknownMaximum; }

 private:
  void SetBarPosition(int position);

  TProgressView* FView = nullptr;  // not owned
  int FMaximum = 0;
  bool FUnknownMaximum = false;
};
