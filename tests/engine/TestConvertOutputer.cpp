// Outputers and progress: the elapsed-time text, the drawing step, the log outputer's lines, the
// progress texts and the batch outputers, against recording views and real log files.

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/UConvertOutputer.h"
#include "engine/UIterativeConverter.h"

namespace {

// Records the last value of each view call. Messages counts SetMessage calls, which the tests use
// to count drawings.
class TRecordingProgressView : public TProgressView {
 public:
  int BarMaximum() const override { return Max; }
  void SetBarMaximum(int maximum) override { Max = maximum; }
  void SetBarPosition(int position) override { Position = position; }
  QString Message() const override { return MessageText; }
  void SetMessage(const QString& text) override {
    MessageText = text;
    ++Messages;
  }
  void SetStatus(const QString& text) override { StatusText = text; }
  void SetPercent(const QString& text) override { Percent = text; }

  int Max = 0, Position = -1, Messages = 0;
  QString MessageText, StatusText, Percent;
};

// Each row has four cells: name, status, records and destination. Column 3's kind can be changed,
// and colours are kept per row.
class TRecordingGrid : public TBatchGridView {
 public:
  explicit TRecordingGrid(QStringList names) {
    for (const QString& name : names) Cells.append({name, "", "", ""});
  }
  int RowCount() const override { return static_cast<int>(Cells.size()); }
  QString CellText(int column, int row) const override { return Cells[row][column]; }
  void SetCellText(int column, int row, const QString& text) override { Cells[row][column] = text; }
  TGridColumnKind ColumnKind(int column) const override { return column == 3 ? DestinationKind : TGridColumnKind::Text; }
  QStringList ColumnChoices(int) const override { return Choices; }
  void AddColumnChoice(int, const QString& text) override { Choices.append(text); }
  void SetCellColor(int, int row, TCellColor color) override { Colors[row] = color; }

  QList<QStringList> Cells;
  QStringList Choices;
  QMap<int, TCellColor> Colors;
  TGridColumnKind DestinationKind = TGridColumnKind::List;
};

// A log line is a bracketed timestamp with milliseconds, then a space and the message, which is
// captured.
const QRegularExpression LogLine("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\] (.*)$");

// Splits on CRLF and keeps only the messages. Lines that do not match are kept with a marker, so a
// comparison shows them instead of dropping them.
QStringList LogMessages(const QString& fileName) {
  QStringList messages;
  for (const QString& line : QString::fromUtf8(ReadBytes(fileName)).split("\r\n", Qt::SkipEmptyParts)) {
    const auto match = LogLine.match(line);
    messages.append(match.hasMatch() ? match.captured(1) : "NOT A LOG LINE: " + line);
  }
  return messages;
}

}  // namespace

TEST(Outputers, ElapsedTextRoundsToWholeSecondsWithTwoDigitsEach) {
  const struct {
    double Milliseconds;
    const char* Text;
  } cases[] = {{0, "00:00:00"},          {499, "00:00:00"},        {500, "00:00:01"}, {59400, "00:00:59"},
               {59600, "00:01:00"},      {3723000, "01:02:03"},    {360000000, "100:00:00"}, {-5, "00:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(ElapsedText(c.Milliseconds), c.Text) << c.Milliseconds;
}

TEST(Outputers, ProgressIsDrawnOncePerUpdateStep) {
  const struct {
    int Total;
    int Step;
    int Drawings;  // after positions 0..Total
  } cases[] = {{50, 1, 51}, {99, 1, 100}, {100, 1, 101}, {250, 3, 84}, {10000, 100, 101}, {20000, 100, 201}, {-1, 1, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Total);
    TRecordingProgressView view;
    TConvertStatus status;
    TProgressConvertOutputer outputer;
    outputer.SetControls(&view, nullptr);
    outputer.SetStatus(&status);
    outputer.Attach();
    status.TotalRows = c.Total;
    status.Start();  // RunStarted draws position 0
    EXPECT_EQ(outputer.Monitor().UpdateStep, c.Step);
    for (int done = 1; done <= (c.Total < 0 ? 30 : c.Total); ++done) {
      status.SucceededRows = done;
      TConvertStatus::Fire(status.OnProgress);
    }
    // SetControls resets the view once before the run, which adds one SetMessage to the count.
    EXPECT_EQ(view.Messages, c.Drawings + 1);  // and the Reset of SetControls
  }
}

TEST(Outputers, TheProgressMessageShowsCountsTimesAndPercent) {
  TRecordingProgressView view;
  TGUIProgressMonitor monitor;
  monitor.SetView(&view);
  monitor.UnitWord = "records";
  // The start is placed 6 s in the past. At 300 of 1000 that is 50 records a second, so the
  // remaining 700 take about 14 s. The pattern also accepts 13 because time passes and rounds
  // between the tick and the check.
  monitor.StartTick = TConvertStatus::NowTick() - 6000;
  monitor.SetMax(1000);
  monitor.Progress(300);
  EXPECT_EQ(view.Percent, "30 %");
  EXPECT_EQ(view.Position, 300);
  EXPECT_TRUE(QRegularExpression("^300 records / 1000 records    Elapsed: 00:00:06    Remaining: 00:00:1[34]$")
                  .match(view.MessageText)
                  .hasMatch())
      << view.MessageText.toStdString();

  // A maximum of -1 means the total is unknown. The message shows "> 40", the remaining time is
  // zero, and the bar maximum becomes 41, one past the position. SetDone then sets both maximum
  // and position to the final count.
  monitor.SetMax(-1);
  monitor.Progress(40);
  EXPECT_TRUE(view.MessageText.startsWith("40 records / > 40 records    Elapsed: ")) << view.MessageText.toStdString();
  EXPECT_TRUE(view.MessageText.endsWith("Remaining: 00:00:00"));
  EXPECT_EQ(view.Max, 41);
  monitor.SetDone(55);
  EXPECT_EQ(view.Max, 55);
  EXPECT_EQ(view.Position, 55);
}

TEST(Outputers, TheLogOutputerWritesErrorsStopReasonsAndOneSummaryLine) {
  const QString logFile = MakeTestFolder("outputer") + "/run.log";
  TConvertStatus status;
  TLogConvertOutputer outputer;
  outputer.SetLogFile(logFile);
  outputer.SetStatus(&status);
  outputer.Attach();

  status.TotalRows = 12;
  status.Start();
  status.SucceededRows = 12;
  status.Finish();
  // A run without errors logs only the summary line.
  EXPECT_EQ(LogMessages(logFile), QStringList{"12 records    Elapsed: 00:00:00"});

  // The file is removed so the second run's lines can be compared alone.
  QFile::remove(logFile);
  status.Start();
  status.SourceText = "From File: /data/a.json";
  status.DestText = "To Table: orders";
  status.LastError = "Write Data Error, at:  Row 3";
  TConvertStatus::Fire(status.OnError);
  status.StopReason = "Maxinum error count (1) exceeded. ";
  TConvertStatus::Fire(status.OnStop);
  status.SucceededRows = 4;
  status.FailedRows = 2;
  status.Finish();
  // Error and stop lines are logged as their events fire. Source, destination and the summary
  // follow at Finish, and the summary adds the failed-row count.
  EXPECT_EQ(LogMessages(logFile),
            (QStringList{"Write Data Error, at:  Row 3", "Maxinum error count (1) exceeded. ", "From File: /data/a.json",
                         "To Table: orders", "4 records    Elapsed: 00:00:00.  2 rows can not convert."}));
}

TEST(Outputers, TheProgressOutputerSummarisesInTheWindowAndTheLog) {
  const QString logFile = MakeTestFolder("outputer") + "/window.log";
  TRecordingProgressView view;
  struct TList : TMessageListView {
    void AddLine(const QString& text) override { Lines.append(text); }
    void Clear() override { Lines.clear(); }
    QStringList Lines;
  } list;
  TConvertStatus status;
  TProgressConvertOutputer outputer;
  outputer.SetControls(&view, &list);
  outputer.SetLogFile(logFile);
  outputer.SetStatus(&status);
  outputer.Attach();
  // Clear empties the list before Output adds the first line, so the list holds only this run's
  // lines.
  outputer.Clear();
  outputer.Output("Converting...");

  status.TotalRows = 4;
  status.Start();
  status.SourceText = "From File: a.json";
  status.DestText = "To Table: t";
  status.LastError = "Write Data Error";
  TConvertStatus::Fire(status.OnError);
  status.StopReason = "Maxinum error count (3) exceeded. ";
  TConvertStatus::Fire(status.OnStop);
  status.SucceededRows = 0;
  status.FailedRows = 4;
  status.Finish();

  // The window summary separates its parts with commas and periods, unlike the log's summary, and
  // the same text goes to the list and the message.
  const QString summary = "0 records,    Elapsed: 00:00:00.    From File: a.json,    To Table: t.    4 rows can not convert.";
  EXPECT_EQ(list.Lines, (QStringList{"Converting...", "Write Data Error", summary}));
  EXPECT_EQ(view.MessageText, summary);
  EXPECT_EQ(view.StatusText, "Error, please see log.    Maxinum error count (3) exceeded. ");
  EXPECT_EQ(view.Percent, "0 %");
  // Every line shown in the list is also written to the log file, in the same order.
  EXPECT_EQ(LogMessages(logFile), list.Lines);
}

TEST(Outputers, GridBatchRowsAreFoundExactlyFirstAndColouredByStatus) {
  TRecordingGrid grid({"data.JSON", "other.json", "data.json"});
  // The indexes are the name, status, records and destination columns of the grid.
  TGridBatchOutputer outputer(&grid, 0, 1, 2, 3);
  // An exact match is looked for first, so "data.json" picks row 2. "DATA.json" has no exact match
  // and lands on row 0, whose name differs only in case.
  outputer.SetItem("data.json");
  EXPECT_EQ(outputer.CurrentRow(), 2);
  outputer.SetItem("DATA.json");
  EXPECT_EQ(outputer.CurrentRow(), 0);
  outputer.SetStatus("Partly");
  outputer.SetRecords(12);
  outputer.SetDestination("orders");
  // The same destination given twice is added to the column's choices only once.
  outputer.SetDestination("orders");
  EXPECT_EQ(grid.Cells[0], (QStringList{"data.JSON", "Partly", "12", "orders"}));
  EXPECT_EQ(grid.Choices, QStringList{"orders"});

  const struct {
    const char* Status;
    TCellColor Color;
  } colours[] = {{"Failed", TCellColor::Red}, {"Partly", TCellColor::Purple}, {"Success", TCellColor::Green}, {"Running", TCellColor::Olive}};
  for (const auto& c : colours) {
    outputer.SetStatus(c.Status);
    EXPECT_EQ(grid.Colors[0], c.Color) << c.Status;
  }
  // ResetBatch clears the status and record cells but leaves the destination.
  outputer.ResetBatch();
  EXPECT_EQ(grid.Cells[0], (QStringList{"data.JSON", "", "", "orders"}));

  // A destination column of -1 means SetDestination writes no cell.
  TGridBatchOutputer noDestination(&grid, 0, 1, 2, -1);
  noDestination.SetItem("other.json");
  noDestination.SetDestination("t2");
  EXPECT_EQ(grid.Cells[1][3], "");
}

TEST(Outputers, ProgressBatchCountsFinishedItemsAndShowsTheTotal) {
  TRecordingProgressView view;
  TProgressBatchOutputer outputer;
  outputer.SetControls(&view, "files");
  outputer.ResetBatch();
  outputer.SetItemCount(3);
  const struct {
    const char* Name;
    const char* Status;
  } items[] = {{"a.json", "Success"}, {"b.json", "Failed"}, {"c.json", "Partly"}};
  for (const auto& item : items) {
    outputer.SetItem(item.Name);
    outputer.SetStatus(item.Status);
    outputer.SetRecords(10);
    outputer.SetDestination("orders");
  }
  EXPECT_EQ(outputer.FinishedItems(), 2);
  EXPECT_EQ(view.Position, 2);
  EXPECT_TRUE(view.MessageText.startsWith("2 files / 3 files    Elapsed: ")) << view.MessageText.toStdString();
  // The total is appended to the current progress message.
  outputer.ShowTotalRecords(20);
  EXPECT_TRUE(view.MessageText.endsWith("    Total Records: 20"));
  outputer.ShowNotice("Moved 2 files");
  EXPECT_EQ(view.StatusText, "Moved 2 files");
}
