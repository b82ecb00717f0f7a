#pragma once
// The run options of the summary step: "Errors to allow" and the "Log File", which is chosen
// through a file dialog only and must be writable.

#include <QString>
#include <functional>

#include "model/UDataConvertController.h"

class TConvertMiscOptions;

// The controls, implemented by the step's UI package. OnUserChange: the error count changed;
// OnLogFileChosen: a name came from the log file's dialog.
class TConvertMiscControls {
 public:
  virtual ~TConvertMiscControls() = default;
  virtual int ErrorsToAllow() const = 0;
  virtual void SetErrorsToAllow(int count) = 0;
  virtual QString LogFile() const = 0;
  virtual void SetLogFile(const QString& fileName) = 0;
  virtual void ShowMessage(const QString& text) = 0;

  std::function<void()> OnUserChange;
  std::function<void(const QString& fileName)> OnLogFileChosen;
};

class TConvertMiscView : public TDataConvertView {
 public:
  // The controls are borrowed. The log file field starts with the day's log file of the user's
  // data folder.
  explicit TConvertMiscView(TConvertMiscControls* controls);
  TConvertMiscControls* Controls() const { return FControls; }
  // A new non-empty name must be writable: otherwise "Can not create log file ..." is shown and
  // the field emptied.
  void LogFileChanged(const QString& fileName);

 private:
  TConvertMiscControls* FControls;
};

class TConvertMiscController : public TDataConvertController {
 public:
  void ViewToModel() override;
  void ModelToView() override;
  void CreateView() override;

 private:
  TConvertMiscOptions* Options() const;
  TConvertMiscControls* Controls() const;
};
