/*
 * Builds the SQLite logon form's single field row, which holds a database path edit and a Browse
 * button, inside the fields layout of TDBLogonDlg, and moves that path between the form and a
 * TSqliteDBLogonOption. ValidateInput checks a trimmed copy through a scratch option object, so
 * the option's own rule decides, and FormToOption stores the same trimmed text.
 */
#include "ui/USqliteLogonForm.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "connection/UDBLogon.h"
#include "connection/USqliteDBLogonOption.h"
#include "ui/UMessageBoxes.h"

TSqliteLogonForm::TSqliteLogonForm(TObject* owner) : TDBLogonDlg(owner), FDatabase(new QLineEdit(this)) {
  setObjectName(QStringLiteral("SqliteLogonForm"));
  FDatabase->setObjectName(QStringLiteral("edtDatabase"));
  FDatabase->setAccessibleName(tr("Database file"));
  FDatabase->setPlaceholderText(tr("A new or existing database file"));
  auto* browse = new QPushButton(tr("&Browse..."), this);
  browse->setObjectName(QStringLiteral("btnBrowse"));
  browse->setAccessibleName(tr("Browse for the database file"));
  // Without autoDefault the button cannot become the dialog's default when focused, so Enter does
  // not open the file dialog.
  browse->setAutoDefault(false);
  connect(browse, &QPushButton::clicked, this, &TSqliteLogonForm::Browse);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(FDatabase, 1);
  row->addWidget(browse);
  // A row of two controls gets no buddy from the form layout, so the label is made here.
  auto* label = new QLabel(tr("Database &file:"), this);
  label->setBuddy(FDatabase);
  FieldsLayout()->addRow(label, row);
  FinishTabOrder();
  setMinimumWidth(520);
}

bool TSqliteLogonForm::ValidateInput() {
  // A scratch option is filled and validated so the message shown is the option's own
  // ErrorMessage; on failure the focus goes back to the field.
  TSqliteDBLogonOption check;
  check.Database = FDatabase->text().trimmed();
  if (check.Validate()) return true;
  TMessageBoxes::Show(this, check.ErrorMessage);
  FDatabase->setFocus();
  return false;
}

void TSqliteLogonForm::OptionToForm(const TDBLogonOption& option) {
  // A reference dynamic_cast throws std::bad_cast when the option is of another kind; the tool tip
  // shows the whole path when it does not fit the field.
  FDatabase->setText(dynamic_cast<const TSqliteDBLogonOption&>(option).Database);
  FDatabase->setToolTip(FDatabase->text());
}

void TSqliteLogonForm::FormToOption(TDBLogonOption& option) const {
  dynamic_cast<TSqliteDBLogonOption&>(option).Database = FDatabase->text().trimmed();
}

// Only truly empty text counts here; text of spaces alone is not empty, though ValidateInput trims
// it.
QWidget* TSqliteLogonForm::FirstEmptyField() const { return FDatabase->text().isEmpty() ? FDatabase : nullptr; }

void TSqliteLogonForm::Browse() {
  QFileDialog dialog(this, tr("Database File"), FDatabase->text());
  dialog.setNameFilters({tr("SQLite Database (*.db *.sqlite *.sqlite3)"), tr("All Files (*)")});
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  // AnyFile with AcceptOpen lets the user name a file that does not exist yet; a name typed
  // without a suffix gets ".db".
  dialog.setDefaultSuffix(QStringLiteral("db"));
  // A cancelled dialog leaves the text and tool tip as they were.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    FDatabase->setText(dialog.selectedFiles().first());
    FDatabase->setToolTip(FDatabase->text());
  }
}
