#pragma once
// The convert step: runs the wizard's session with the executor the session object factory makes
// (which carries the factory's feedback, so the window handles its events between records) and
// shows the run through a progress outputer on the step's controls; a run over several items
// also gets a batch outputer, one row per item in the step's item grid (or a second bar).

#include <QString>
#include <QStringList>
#include <memory>

#include "model/UDataConvertController.h"

class TBatchGridView;
class TBatchOutputer;
class TConvertSession;
class TMessageListView;
class TProgressConvertOutputer;
class TProgressView;
class TSessionExecutor;
class TSessionObjectFactory;

// The controls of the convert step, implemented by the step's UI package.
class TConvertExecuteControls {
 public:
  virtual ~TConvertExecuteControls() = default;
  virtual TProgressView* ProgressView() = 0;
  virtual TMessageListView* MessageList() = 0;
  // A run over several items: the grid of items (columns: item, status, records, destination), or
  // none and a second progress view.
  virtual TBatchGridView* ItemGrid() { return nullptr; }
  virtual TProgressView* ItemProgressView() { return nullptr; }
  // One grid row per item name; before every run.
  virtual void SetItems(const QStringList& names) { (void)names; }
};

class TConvertSessionExecuteController : public TDataConvertController {
 public:
  // The factory (borrowed) makes the executor when the session is set.
  explicit TConvertSessionExecuteController(TSessionObjectFactory& factory);
  ~TConvertSessionExecuteController() override;

  // The session to run (borrowed).
  void SetSession(TConvertSession* session);
  TConvertSession* Session() const { return FSession; }
  void CreateView() override;

  // Checks the destination's connection (its error is shown by the logon); when usable, the
  // progress outputer gets the session's LogFile, is cleared, prints "Converting..." and the
  // executor runs. False when the connection is not usable or the executor's run failed.
  bool Convert();
  // Between records of a run: the current item ends before its next record; "Stopped" is printed.
  void Stop();
  bool Running() const { return FRunning; }

  TProgressConvertOutputer& Outputer() const { return *FOutputer; }
  TSessionExecutor* Executor() const { return FExecutor.get(); }

 protected:
  virtual bool CheckConnections();
  // Before every run, after the outputer is ready.
  virtual void PrepareRun() {}
  TConvertExecuteControls* Controls() const { return FControls; }

 private:
  TSessionObjectFactory& FFactory;
  TConvertSession* FSession = nullptr;          // not owned
  TConvertExecuteControls* FControls = nullptr;  // not owned
  std::unique_ptr<TProgressConvertOutputer> FOutputer;
  std::unique_ptr<TSessionExecutor> FExecutor;
  bool FRunning = false;
};

class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
 public:
  using TConvertSessionExecuteController::TConvertSessionExecuteController;
  ~TNItemConvertSessionExecuteController() override;

  void CreateView() override;
  TBatchOutputer* BatchOutputer() const { return FBatchOutputer.get(); }

 protected:
  // The item grid lists the files of the set.
  void PrepareRun() override;

 private:
  std::unique_ptr<TBatchOutputer> FBatchOutputer;
};
