#pragma once
// The logon dialog of SQL Server: the server fields with the authentication list
// ("cbbAuthentication": "Windows Authentication", "SQL Server Authentication"). With Windows
// authentication the user name, password and "Save Password" are disabled.

#include "ui/UServerLogonForm.h"

class TMsSqlLogonForm : public TServerLogonForm {
  Q_OBJECT

 public:
  explicit TMsSqlLogonForm(TObject* owner = nullptr);

 protected:
  void OptionToForm(const TDBLogonOption& option) override;
  void FormToOption(TDBLogonOption& option) const override;

 private:
  void ApplyAuthentication();

  QComboBox* FAuthentication;
};
