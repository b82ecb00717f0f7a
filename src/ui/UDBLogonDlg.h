#pragma once
// The window side of the logon dialog (TDBLogonForm): what every database kind's dialog shares.
// At the top the remembered connections ("cbbRecentDatabases"), below them the kind's fields
// (added by each kind's form to FieldsLayout), then the status ("lblConnect") and the buttons
// "Help" ("btnHelp"), "Connect" ("btnConnect", the default button) and "Cancel".
//
// When the window lets the user choose the database kind (SetKindChoiceOffered), a list of the
// kinds ("cbbDBType") heads the dialog. Choosing another kind closes the dialog and leaves the
// kind in TakeRequestedKind: the logon belongs to the factory of one kind, so the window switches
// the destination to the new kind and logs on again with that kind's dialog.
//
// Errors of the connect step and of the database list are shown in a message box (TMessageBoxes)
// and logged; no password reaches the log or the status.

#include <QDialog>
#include <QString>

#include "connection/UDBLogonForm.h"

class QColor;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class TDBLogonOption;

class TDBLogonDlg : public QDialog, public TDBLogonForm {
  Q_OBJECT

 public:
  explicit TDBLogonDlg(TObject* owner = nullptr);
  ~TDBLogonDlg() override;

  void SetLogon(TDBLogon* logon) override;
  void SetConnection(TConnection* connection) override;
  // Wires the named controls (throws "Can not find '<name>' in '<form>'" when one is missing)
  // and sets the caption, the connect button and the status for the mode.
  void SetFormUseMode(TFormUseMode mode) override;
  void ShowModal() override;

  TFormUseMode FormUseMode() const { return FFormUseMode; }
  TDBLogon* Logon() const { return FLogon; }

  // Whether the dialogs made from now on offer the choice of the database kind.
  static void SetKindChoiceOffered(bool offered);
  // The kind ("MsSql", "Sqlite", "Postgres") the user chose in the last dialog that closed for
  // it, then empty.
  static QString TakeRequestedKind();

  // The connect sequence of the connect button.
  void ConnectSequence();

 protected:
  // The rows of the kind's fields.
  QFormLayout* FieldsLayout() const { return FFieldsLayout; }
  TDBLogonOption& Option() const;

  // False (after telling the user and focusing the field) when the input cannot connect.
  virtual bool ValidateInput() { return true; }
  virtual void BeforeConnect() {}
  virtual QString GetErrorHint() const { return QString(); }
  virtual void OptionToForm(const TDBLogonOption& option) = 0;
  virtual void FormToOption(TDBLogonOption& option) const = 0;
  // The fields when no connection is remembered.
  virtual void ShowDefaults() {}
  // The focus when the dialog opens: the first field that is still empty.
  virtual QWidget* FirstEmptyField() const { return nullptr; }
  // Tab order top to bottom: the kind, the remembered connections, the kind's fields in row
  // order, then Connect, Cancel and Help. Each kind's form calls it once its rows are added.
  void FinishTabOrder();
  // The help topic's page ("logon/mssql_logon.html") and its file (UHelp.h; empty when missing).
  QString HelpTopic() const;
  QString HelpFile() const;

 private:
  QStringList ListRecentEntries();
  void FillRecentEntries();
  // After a connect: the list with the new entry selected; the fields stay as typed.
  void FillRecentEntriesKeepingForm();
  void ShowRecentEntry(const QString& entry);
  void ChooseKind(int index);
  void SetStatus(const QString& text, const QColor& color);
  void OpenHelp();

  TDBLogon* FLogon = nullptr;  // not owned
  TFormUseMode FFormUseMode = fumSingleLogon;
  QComboBox* FKinds;
  QLabel* FKindLabel;
  QComboBox* FRecentEntries;
  QFormLayout* FFieldsLayout;
  QLabel* FStatus;
  QPushButton* FConnectButton;
  QPushButton* FHelpButton;
};
