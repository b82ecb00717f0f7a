/*
 * Supplies the fields of a server logon on top of TDBLogonDlg. The constructor adds the server and
 * port rows, the kind adds its own rows, and AddAccountRows appends the account rows and the
 * database list. OptionToForm and FormToOption copy between the widgets and a
 * TServerDBLogonOption; the reference dynamic_cast throws std::bad_cast for any other option kind.
 * FillDatabases connects with the values now in the form and fills the database list. The list's
 * drop-down calls it, and the FDatabasesFilled and FLastFillText pair skips a repeat fetch while
 * the text is unchanged.
 */
#include "ui/UServerLogonForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "catalogue/UUniDBDictionary.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "connection/UServerDBLogonOption.h"
#include "platform/UException.h"
#include "ui/UBusyCursor.h"
#include "ui/UMessageBoxes.h"

namespace {

// A list that tells its owner before it drops down, so its items can come from the server then.
class TDatabaseComboBox : public QComboBox {
 public:
  // Holds a pointer back to the form only; the form passes itself in its constructor.
  TDatabaseComboBox(QWidget* parent, TServerLogonForm* form) : QComboBox(parent), FForm(form) {}
  void showPopup() override {
    // Runs before the popup opens, so the popup lists fresh names; when the fill fails or returns
    // early, it opens with the old items.
    FForm->FillDatabases();
    QComboBox::showPopup();
  }

 private:
  TServerLogonForm* FForm;
};

QLineEdit* NewLineEdit(QWidget* parent, const QString& name, const QString& accessibleName) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAccessibleName(accessibleName);
  return edit;
}

}  // namespace

TServerLogonForm::TServerLogonForm(TObject* owner, int defaultPort, const QString& defaultDatabase)
    : TDBLogonDlg(owner),
      FServer(NewLineEdit(this, QStringLiteral("edtServer"), tr("Server"))),
      FPort(new QSpinBox(this)),
      FUsername(NewLineEdit(this, QStringLiteral("edtUserName"), tr("User name"))),
      FPassword(NewLineEdit(this, QStringLiteral("edtPassword"), tr("Password"))),
      FSavePassword(new QCheckBox(tr("&Save Password"), this)),
      FDatabase(new TDatabaseComboBox(this, this)),
      FDefaultPort(defaultPort) {
  // A starting value that ShowDefaults replaces with "localhost" and OptionToForm replaces with
  // the saved server.
  FServer->setText(QStringLiteral("127.0.0.1"));
  FPort->setObjectName(QStringLiteral("edtPort"));
  FPort->setAccessibleName(tr("Port"));
  // QSpinBox clamps setValue to this range, so a default port outside 1..65535 shows as the
  // nearest bound.
  FPort->setRange(1, 65535);
  FPort->setValue(defaultPort);
  // Without a group separator, 5432 is not shown as "5,432".
  FPort->setGroupSeparatorShown(false);
  FPassword->setEchoMode(QLineEdit::Password);
  FPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  FSavePassword->setObjectName(QStringLiteral("chkSavePassword"));
  FSavePassword->setAccessibleName(tr("Save Password"));
  FDatabase->setObjectName(QStringLiteral("cbbDatabase"));
  FDatabase->setAccessibleName(tr("Database"));
  // The list is editable, so the user can type a name the server did not return. NoInsert keeps
  // that typed text out of the items, so the items are only fetched names.
  FDatabase->setEditable(true);
  FDatabase->lineEdit()->setAccessibleName(FDatabase->accessibleName());
  FDatabase->setInsertPolicy(QComboBox::NoInsert);
  FDatabase->setCurrentText(defaultDatabase);

  FieldsLayout()->addRow(tr("Se&rver:"), FServer);
  FieldsLayout()->addRow(tr("&Port:"), FPort);
}

void TServerLogonForm::AddAccountRows() {
  FieldsLayout()->addRow(tr("&User name:"), FUsername);
  FieldsLayout()->addRow(tr("Pass&word:"), FPassword);
  FieldsLayout()->addRow(QString(), FSavePassword);
  FieldsLayout()->addRow(tr("&Database:"), FDatabase);
  FinishTabOrder();
}

bool TServerLogonForm::ValidateInput() {
  // Trimming makes a server made only of spaces count as empty.
  if (!FServer->text().trimmed().isEmpty()) return true;
  TMessageBoxes::Show(this, QStringLiteral("Please input Server."));
  FServer->setFocus();
  return false;
}

void TServerLogonForm::OptionToForm(const TDBLogonOption& option) {
  const auto& server = dynamic_cast<const TServerDBLogonOption&>(option);
  FUsername->setText(server.Username);
  FPassword->setText(server.Password);
  FSavePassword->setChecked(server.SavePassword);
  FServer->setText(server.Server);
  bool isNumber = false;
  // The port is stored as text. For example, " 5432 " gives 5432, while "abc", "0" or "" fall back
  // to FDefaultPort.
  const int port = server.Port.trimmed().toInt(&isNumber);
  FPort->setValue(isNumber && port > 0 ? port : FDefaultPort);
  FDatabase->setCurrentText(server.Database);
}

void TServerLogonForm::FormToOption(TDBLogonOption& option) const {
  auto& server = dynamic_cast<TServerDBLogonOption&>(option);
  server.Username = FUsername->text();
  server.Password = FPassword->text();
  server.SavePassword = FSavePassword->isChecked();
  // The server and database are trimmed when written back; the user name and password are kept
  // exactly as typed.
  server.Server = FServer->text().trimmed();
  server.Port = QString::number(FPort->value());
  server.Database = FDatabase->currentText().trimmed();
}

void TServerLogonForm::ShowDefaults() { FServer->setText(QStringLiteral("localhost")); }

QWidget* TServerLogonForm::FirstEmptyField() const {
  // Checked in the order server, user, password, skipping disabled fields; nullptr when all of
  // them are filled.
  for (QLineEdit* edit : {FServer, FUsername, FPassword})
    if (edit->isEnabled() && edit->text().isEmpty()) return edit;
  return nullptr;
}

void TServerLogonForm::FillDatabases() {
  // Skips the round trip when a fill has already happened and the text is still what that fill
  // left. For example, after a fill that leaves "sales", opening again without typing does
  // nothing, while typing "sal" first fetches again.
  if (FDatabasesFilled && FDatabase->currentText() == FLastFillText) return;
  if (!ValidateInput()) return;
  // Kept before the list is cleared, so ChooseDatabase can weigh the name the user had.
  const QString current = FDatabase->currentText();
  QStringList names;
  {
    // The busy cursor lasts only for the fetch. It is restored before the error box so the message
    // is not shown under it.
    TBusyCursor busy;
    try {
      // The form's current values go into Option() first, so the connection uses what is typed
      // rather than the saved option.
      FormToOption(Option());
      const auto dictionary = TDBObjectFactory::CreateDictionary(Logon()->Connection());
      auto* catalogue = dynamic_cast<TUniDBDictionary*>(dictionary.get());
      // A dictionary of another kind ends the fill silently: the list and both fill flags stay as
      // they were.
      if (!catalogue) return;
      names = Logon()->FetchDatabaseNames(*catalogue);
    } catch (const Exception& error) {
      busy.Restore();
      TMessageBoxes::ShowError(this, error.Message());
      return;
    }
  }
  // Reached only after a successful fetch; the old items are replaced by the names just fetched.
  FDatabase->clear();
  FDatabase->addItems(names);
  FDatabase->setCurrentText(TDBLogon::ChooseDatabase(names, current));
  // Records the text the fill left, so the next drop-down is skipped until the user edits it.
  FLastFillText = FDatabase->currentText();
  FDatabasesFilled = true;
}
