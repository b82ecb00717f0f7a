#pragma once
// The logon dialog's fields of a database server: server ("edtServer"), port ("edtPort"), the
// kind's own rows, user name ("edtUserName"), password ("edtPassword", masked), "Save Password"
// ("chkSavePassword") and the database list ("cbbDatabase"), which is filled from the server the
// first time it drops down and again whenever its text changed since the last fill.

#include "ui/UDBLogonDlg.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TServerDBLogonOption;

class TServerLogonForm : public TDBLogonDlg {
  Q_OBJECT

 public:
  // Refills the database list from the server when its text changed since the last fill; an
  // error is shown in a message box. The list's drop-down runs it before it opens.
  void FillDatabases();

 protected:
  // Adds the server and port rows; the kind then adds its rows and calls AddAccountRows.
  TServerLogonForm(TObject* owner, int defaultPort, const QString& defaultDatabase);
  void AddAccountRows();

  // "Please input Server." when the server is empty.
  bool ValidateInput() override;
  void OptionToForm(const TDBLogonOption& option) override;
  void FormToOption(TDBLogonOption& option) const override;
  // "localhost" in the server field.
  void ShowDefaults() override;
  QWidget* FirstEmptyField() const override;

  QLineEdit* FServer;
  QSpinBox* FPort;
  QLineEdit* FUsername;
  QLineEdit* FPassword;
  QCheckBox* FSavePassword;
  QComboBox* FDatabase;

 private:
  int FDefaultPort;
  bool FDatabasesFilled = false;
  QString FLastFillText;
};
