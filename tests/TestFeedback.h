#pragma once
// A run's feedback for tests: answers as the window does (window = true) or as an unattended run,
// and records what it was told.

#include <QString>
#include <QStringList>
#include <functional>

#include "model/UConvertFeedback.h"

class TTestFeedback : public TConvertFeedback {
 public:
  explicit TTestFeedback(bool window = false) : Window(window) {}

  void ItemStarted(const QString& location) override { Items.append(location); }
  void Progress(int records, double, bool finished) override {
    ++ProgressCalls;
    if (finished) FinishedRecords.append(records);
  }
  void ReportError(const QString&, const QString& message) override { Reported.append(message); }
  void ReportRunErrors(const QString& title) override { RunErrorTitles.append(title); }
  bool Ask(const QString&, bool defaultAnswer) override { return defaultAnswer; }
  bool IsCanceled() const override { return Canceled; }
  void ProcessEvents() override {
    ++EventsProcessed;
    if (OnProcessEvents) OnProcessEvents();
  }
  bool KeepsSessionCopy() const override { return Window; }
  bool FetchesSourceAgain() const override { return !Window; }

  bool Window;
  bool Canceled = false;
  std::function<void()> OnProcessEvents;  // where a test plays the user between records
  QStringList Items;
  int ProgressCalls = 0;
  QList<int> FinishedRecords;  // the records of each finished item
  int EventsProcessed = 0;
  QStringList Reported;
  QStringList RunErrorTitles;
};
