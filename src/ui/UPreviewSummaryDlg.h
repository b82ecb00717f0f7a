#pragma once
// The summary step: which records are converted ("All" or "Part" with "Skip Rows"), "Errors to
// allow", the run's "Log File", and a preview of the first rows as they will be written. Its
// packages find the controls by name: TConvertRowsSelectUIPackage, TConvertMiscUIPackage and
// TGridPreviewUIPackage.

#include "model/UConvertMiscController.h"
#include "model/UConvertRowsSelectController.h"
#include "model/UDataConvertController.h"
#include "session/UPreviewController.h"
#include "ui/UWizardDlg.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

class TPreviewSummaryDlg : public TWizardDlg {
  Q_OBJECT

 public:
  explicit TPreviewSummaryDlg(TObject* owner = nullptr);

  // "From : ..." and "To : ..." of the session above the options.
  void SetSummary(const QString& summary);
};

class TConvertRowsSelectUIPackage : public TUIPackage, public TConvertRowsSelectControls {
 public:
  void Attach(TObject* dialog) override;
  QString LoadRowsType() const override;
  void SetLoadRowsType(const QString& type) override;
  int LoadRows() const override;
  void SetLoadRows(int rows) override;
  int SkipRows() const override;
  void SetSkipRows(int rows) override;
  void SetPartVisible(bool visible) override;

 private:
  QComboBox* FType = nullptr;
  QSpinBox* FLoadRows = nullptr;
  QSpinBox* FSkipRows = nullptr;
  QLabel* FLoadRowsLabel = nullptr;
  QLabel* FSkipRowsLabel = nullptr;
};

class TConvertMiscUIPackage : public TUIPackage, public TConvertMiscControls {
 public:
  void Attach(TObject* dialog) override;
  int ErrorsToAllow() const override;
  void SetErrorsToAllow(int count) override;
  QString LogFile() const override;
  void SetLogFile(const QString& fileName) override;
  void ShowMessage(const QString& text) override;

 private:
  QWidget* FDialog = nullptr;
  QSpinBox* FErrors = nullptr;
  QLineEdit* FLogFile = nullptr;
};

class TGridPreviewUIPackage : public TUIPackage, public TPreviewControls {
 public:
  void Attach(TObject* dialog) override;
  void SetPreview(const QStringList& headers, const QList<QStringList>& rows) override;

 private:
  QTableWidget* FGrid = nullptr;
};
