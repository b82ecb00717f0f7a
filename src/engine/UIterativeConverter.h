#pragma once
// The skeleton of one conversion run (set up, start, loop over records, end, clean up) with a stop
// flag, an error limit and a status that outputers watch. Runs on the main thread; between records
// the loop tells its feedback the progress and lets it process pending window events, so a Stop
// request (or the feedback's cancel) takes effect before the next record.

#include <QString>
#include <exception>
#include <functional>

class TConvertFeedback;

// Counters, times and texts of one run, and the events outputers attach to (each optional).
class TConvertStatus {
 public:
  using TEvent = std::function<void()>;

  TEvent OnStart;
  TEvent OnFinish;
  TEvent OnError;
  TEvent OnStop;
  TEvent OnProgress;

  int TotalRows = 0;       // -1: not known
  int SucceededRows = 0;
  int FailedRows = 0;
  double StartTick = 0;    // milliseconds of a monotonic clock
  double EndTick = 0;
  QString StopReason;
  QString LastError;
  QString SourceText;      // the reader's description
  QString DestText;        // the writer's description

  // Counters and texts reset, StartTick now, OnStart. TotalRows stays as set before.
  void Start();
  // EndTick now, OnFinish.
  void Finish();
  // Milliseconds since StartTick.
  double Elapsed() const;
  // A run that failed nothing but delivered another number of records than announced takes the
  // delivered number as its total.
  void AdjustTotal();

  static double NowTick();
  static void Fire(const TEvent& event) {
    if (event) event();
  }
};

class TIterativeConverter {
 public:
  TIterativeConverter() = default;
  TIterativeConverter(const TIterativeConverter&) = delete;
  TIterativeConverter& operator=(const TIterativeConverter&) = delete;
  virtual ~TIterativeConverter() = default;

  // Init, StartConvert, the record loop, EndConvert; then Uninit in every case. When StartConvert
  // or the loop fails, AbortConvert ends what was begun before the exception passes on. True when
  // the run completed; exceptions of the steps pass out after Uninit. The status counters start
  // at 0 for every run, also one that fails before it starts.
  bool Execute();
  void Stop() { FStopped = true; }
  // Borrowed; none (the default) shows nothing and never cancels.
  void SetFeedback(TConvertFeedback* feedback) { FFeedback = feedback; }
  TConvertFeedback* Feedback() const { return FFeedback; }
  bool Stopped() const { return FStopped; }
  TConvertStatus& Status() { return FStatus; }
  const TConvertStatus& Status() const { return FStatus; }
  int LoopCount() const { return FLoopCount; }
  // "HasNext", "ConvertOneRecord", "DoAfterConvertOneRecord" or "Next": where the loop was.
  const QString& CurrentStep() const { return FCurrentStep; }
  int MaxErrors() const { return FMaxErrors; }

  // LastError := "On record index <n>, " + message; OnError; logged as an error.
  void HandleError(const std::exception& error);

 protected:
  virtual void Init() {}
  virtual void StartConvert();
  virtual void EndConvert();
  // After StartConvert or the record loop failed: ends what was begun (nothing here).
  virtual void AbortConvert() {}
  virtual void Uninit() {}
  virtual bool HasNext() = 0;
  virtual void Next() = 0;
  virtual void ConvertOneRecord() = 0;
  virtual bool IsTotalRowsUnknown() const { return FStatus.TotalRows == -1; }
  virtual void CalcTotalRows() = 0;
  virtual int GetRecordIndex() const = 0;

  // LastError := text + CR LF + message; OnError; the first 5 of a run are logged as errors.
  void RecordError(const QString& text, const std::exception& error);
  // Whether the failed records are more than the error limit allows; the first time it says so
  // it sets the stop reason, logs it and fires OnStop.
  bool ErrorLimitExceeded();

  int FMaxErrors = 0;
  // Records read that were neither written nor failed: a batch writer held them when the run
  // reached its error limit, where a record-by-record run would have stopped before reading them.
  int FUnwrittenRows = 0;

 private:
  void ConvertRecords();
  bool NeedStop();
  void DoAfterConvertOneRecord();

  bool FStopped = false;
  bool FLimitReported = false;
  TConvertFeedback* FFeedback = nullptr;  // not owned
  TConvertStatus FStatus;
  int FLoggedErrors = 0;
  int FLoopCount = 0;
  QString FCurrentStep;
};
