#pragma once
// What the wizard asks of the URL step (TOpenUrlDlg): its own check (which downloads the file),
// the URL and the local data file, and a preset for a reopened session.

#include <QString>

class TUrlStep {
 public:
  virtual ~TUrlStep() = default;
  // Shows its own message when the URL cannot be used.
  virtual bool CheckUrl() = 0;
  virtual QString Url() const = 0;
  virtual QString DataFile() const = 0;
  virtual void SetUrl(const QString& url, const QString& dataFile) = 0;
};
