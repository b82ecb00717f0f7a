#pragma once
// The logon dialog of SQLite: the database file ("edtDatabase"), typed or chosen with "Browse..."
// ("btnBrowse"); a file that does not exist yet is created by the connect.

#include "ui/UDBLogonDlg.h"

class QLineEdit;

class TSqliteLogonForm : public TDBLogonDlg {
  Q_OBJECT

 public:
  explicit TSqliteLogonForm(TObject* owner = nullptr);

 protected:
  // The option's own check: "Please choose Database." when the file is empty.
  bool ValidateInput() override;
  void OptionToForm(const TDBLogonOption& option) override;
  void FormToOption(TDBLogonOption& option) const override;
  QWidget* FirstEmptyField() const override;

 private:
  void Browse();

  QLineEdit* FDatabase;
};
