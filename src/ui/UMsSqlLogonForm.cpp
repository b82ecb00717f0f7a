/*
 * Builds the MS SQL logon form: an authentication choice above the account rows, whose user name,
 * password and save-password controls are enabled only for server authentication. The option
 * conversions run the base form's first, then carry the authentication text.
 */
#include "ui/UMsSqlLogonForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "connection/UMsSqlDBLogonOption.h"

TMsSqlLogonForm::TMsSqlLogonForm(TObject* owner)
    : TServerLogonForm(owner, 1433, QStringLiteral("master")), FAuthentication(new QComboBox(this)) {
  setObjectName(QStringLiteral("MsSqlLogonForm"));
  FAuthentication->setObjectName(QStringLiteral("cbbAuthentication"));
  FAuthentication->setAccessibleName(tr("Authentication"));
  FAuthentication->addItems({TMsSqlDBLogonOption::WindowsAuthentication(), TMsSqlDBLogonOption::ServerAuthentication()});
  FieldsLayout()->addRow(tr("&Authentication:"), FAuthentication);
  AddAccountRows();
  connect(FAuthentication, &QComboBox::currentIndexChanged, this, &TMsSqlLogonForm::ApplyAuthentication);
  // Called once here so the enabled state matches the first item before any index change fires.
  ApplyAuthentication();
}

void TMsSqlLogonForm::ApplyAuthentication() {
  const bool server = FAuthentication->currentText() == TMsSqlDBLogonOption::ServerAuthentication();
  for (QWidget* control : std::initializer_list<QWidget*>{FUsername, FPassword, FSavePassword})
    control->setEnabled(server);
}

void TMsSqlLogonForm::OptionToForm(const TDBLogonOption& option) {
  TServerLogonForm::OptionToForm(option);
  const int index = FAuthentication->findText(dynamic_cast<const TMsSqlDBLogonOption&>(option).Authentication);
  // Text not in the list makes findText return -1, so the first item is used. ApplyAuthentication
  // is called explicitly because setting an unchanged index emits no currentIndexChanged.
  FAuthentication->setCurrentIndex(index < 0 ? 0 : index);
  ApplyAuthentication();
}

void TMsSqlLogonForm::FormToOption(TDBLogonOption& option) const {
  TServerLogonForm::FormToOption(option);
  dynamic_cast<TMsSqlDBLogonOption&>(option).Authentication = FAuthentication->currentText();
}
