/*
 * Builds the logon dialog that each database kind's form extends: a kind chooser and a
 * remembered-connection list at the top, the kind's own rows in FFieldsLayout, then a status label
 * and the buttons. SetLogon must run before anything that reaches Option(), which dereferences the
 * logon's option; SetConnection then fills the remembered list and loads the selected entry into
 * the fields through OptionToForm. The Connect button runs ConnectSequence: it validates, copies
 * the fields back with FormToOption, connects and remembers, and in single-logon mode accepts the
 * dialog. Two file-level statics are shared by every dialog: whether the kind choice is offered,
 * and the kind the user asked to switch to.
 */
#include "ui/UDBLogonDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <utility>

#include "access/UConnection.h"
#include "connection/UDBLogon.h"
#include "connection/ULogonOption.h"
#include "platform/UException.h"
#include "platform/UKindClasses.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "ui/UBusyCursor.h"
#include "ui/UHelp.h"
#include "ui/UMessageBoxes.h"

namespace {

// Set through SetKindChoiceOffered and read by ShowModal each time a dialog opens, so it applies
// to the dialogs shown after the call.
bool KindChoiceOffered = false;
// Set by ChooseKind; TakeRequestedKind hands it out once and leaves it empty.
QString RequestedKind;

// The kinds a logon can be made to, by their display names.
const QStringList& KindNames() {
  // The order fixes the rows of FKinds, so row i shows names[i]; SetLogon finds a logon's row
  // through this list.
  static const QStringList names = {QStringLiteral("SQL Server"), QStringLiteral("SQLite"), QStringLiteral("PostgreSQL")};
  return names;
}

// A status colour that stays readable in dark palettes too.
const QColor ConnectedColor(0, 128, 0);
const QColor FailedColor(200, 0, 0);

}  // namespace

// The owner argument is not used; every widget gets this dialog as Qt parent, and FFieldsLayout is
// reparented when the group box takes it, so Qt deletes all of them with the dialog.
TDBLogonDlg::TDBLogonDlg(TObject*)
    : FKinds(new QComboBox(this)),
      FKindLabel(new QLabel(tr("Database &type:"), this)),
      FRecentEntries(new QComboBox(this)),
      FFieldsLayout(new QFormLayout),
      FStatus(new QLabel(this)),
      FConnectButton(new QPushButton(tr("&Connect"), this)),
      FHelpButton(new QPushButton(tr("&Help"), this)) {
  setObjectName(QStringLiteral("DBLogonForm"));
  setWindowTitle(QStringLiteral("Logon - Quillmarrow"));
  setSizeGripEnabled(true);

  FKinds->setObjectName(QStringLiteral("cbbDBType"));
  FKinds->addItems(KindNames());
  FKinds->setAccessibleName(tr("Database type"));
  FKindLabel->setBuddy(FKinds);
  // QComboBox::activated fires only on user choice, not on setCurrentIndex, so showing the logon's
  // kind in SetLogon does not close the dialog.
  connect(FKinds, &QComboBox::activated, this, &TDBLogonDlg::ChooseKind);

  FRecentEntries->setObjectName(QStringLiteral("cbbRecentDatabases"));
  FRecentEntries->setAccessibleName(tr("Remembered connections"));
  FRecentEntries->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The box is sized for about 28 characters rather than its longest entry, so a long remembered
  // entry does not widen the dialog; the tool tips set in ListRecentEntries show entries whole.
  FRecentEntries->setMinimumContentsLength(28);
  auto* recentLabel = new QLabel(tr("&Remembered:"), this);
  recentLabel->setBuddy(FRecentEntries);
  // Picking an entry loads it into the fields at once; picking the current entry again reloads it
  // and overwrites what was typed.
  connect(FRecentEntries, &QComboBox::activated, this,
          [this](int index) { ShowRecentEntry(FRecentEntries->itemText(index)); });

  auto* top = new QFormLayout;
  top->addRow(FKindLabel, FKinds);
  top->addRow(recentLabel, FRecentEntries);
  top->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  FFieldsLayout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

  auto* fields = new QGroupBox(tr("Connection"), this);
  fields->setLayout(FFieldsLayout);

  FStatus->setObjectName(QStringLiteral("lblConnect"));
  FStatus->setAccessibleName(tr("Connection status"));
  FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

  FConnectButton->setObjectName(QStringLiteral("btnConnect"));
  FConnectButton->setAccessibleName(tr("Connect"));
  // Enter triggers Connect; Cancel and Help have auto-default off so that focusing them does not
  // take Enter over.
  FConnectButton->setDefault(true);
  FHelpButton->setObjectName(QStringLiteral("btnHelp"));
  FHelpButton->setAccessibleName(tr("Help"));
  FHelpButton->setAutoDefault(false);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(FConnectButton, QDialogButtonBox::ActionRole);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setAccessibleName(tr("Cancel"));
  cancel->setAutoDefault(false);
  buttons->addButton(FHelpButton, QDialogButtonBox::HelpRole);
  // Only Cancel emits rejected: Connect has ActionRole and Help HelpRole, so the dialog closes
  // with success only through accept in ConnectSequence.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FConnectButton, &QPushButton::clicked, this, &TDBLogonDlg::ConnectSequence);
  connect(FHelpButton, &QPushButton::clicked, this, &TDBLogonDlg::OpenHelp);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(fields, 1);
  layout->addWidget(FStatus);
  layout->addWidget(buttons);
  setMinimumWidth(440);
}

TDBLogonDlg::~TDBLogonDlg() = default;

void TDBLogonDlg::SetLogon(TDBLogon* logon) {
  FLogon = logon;
  // indexOf gives -1 when the logon's kind has no display name in KindNames, which falls back to
  // the first row.
  const int index = KindNames().indexOf(ProviderNameOfKind(logon->DBType()));
  FKinds->setCurrentIndex(index < 0 ? 0 : index);
}

// Valid only after SetLogon; before it FLogon is null.
TDBLogonOption& TDBLogonDlg::Option() const { return *FLogon->LogonOption(); }

// The connection argument is not used; the remembered entries come from the logon's option.
void TDBLogonDlg::SetConnection(TConnection*) { FillRecentEntries(); }

QStringList TDBLogonDlg::ListRecentEntries() {
  // Refills the list, disables it when there are no entries, and returns the entries so the caller
  // can choose one.
  const QStringList entries = Option().GetRecentEntries();
  FRecentEntries->clear();
  FRecentEntries->addItems(entries);
  FRecentEntries->setEnabled(!entries.isEmpty());
  for (int i = 0; i < entries.size(); ++i) FRecentEntries->setItemData(i, entries[i], Qt::ToolTipRole);
  return entries;
}

void TDBLogonDlg::FillRecentEntries() {
  const QStringList entries = ListRecentEntries();
  if (entries.isEmpty()) {
    ShowDefaults();
    return;
  }
  const QString last = Option().ReadLastEntry(QString());
  // The last entry wins only while it is still remembered, e.g. entries {a, b} with last entry c
  // select a.
  const QString entry = entries.contains(last) ? last : entries.first();
  FRecentEntries->setCurrentText(entry);
  ShowRecentEntry(entry);
}

void TDBLogonDlg::FillRecentEntriesKeepingForm() {
  ListRecentEntries();
  // setCurrentText leaves the selection unchanged when the last entry is not in the list, and no
  // entry is loaded into the fields.
  FRecentEntries->setCurrentText(Option().ReadLastEntry(QString()));
}

void TDBLogonDlg::ShowRecentEntry(const QString& entry) {
  try {
    // On a failed load the error is shown and OptionToForm is skipped, so the fields keep their
    // previous contents.
    Option().LoadFromRegistry(entry);
    OptionToForm(Option());
  } catch (const Exception& error) {
    TMessageBoxes::ShowError(this, error.Message());
  }
}

void TDBLogonDlg::SetFormUseMode(TFormUseMode mode) {
  // The named children are checked first, so a missing one throws before the mode or any caption
  // changes.
  for (const QString& name : {QStringLiteral("lblConnect"), QStringLiteral("btnConnect"), QStringLiteral("btnHelp")})
    if (!findChild<QWidget*>(name))
      throw Exception(QStringLiteral("Can not find '") + name + QStringLiteral("' in '") + objectName() + u'\'');
  FFormUseMode = mode;
  FConnectButton->setText(mode == fumConfig ? tr("&Test Connection") : tr("&Connect"));
  // The accessible name follows the caption without its mnemonic ampersand, e.g. "&Test
  // Connection" gives "Test Connection".
  FConnectButton->setAccessibleName(FConnectButton->text().remove(u'&'));
  if (mode == fumSingleLogon) setWindowTitle(QStringLiteral("Logon - Quillmarrow"));
  // In switch mode Connect, Help and the status are hidden, leaving Cancel as the only button.
  const bool switching = mode == fumSwitchLogon;
  FConnectButton->setVisible(!switching);
  FHelpButton->setVisible(!switching);
  FStatus->setVisible(!switching);
  // Config mode starts with an empty status; the other modes start with "Not Connected.".
  SetStatus(mode == fumConfig ? QString() : QStringLiteral("Not Connected."), palette().color(QPalette::WindowText));
}

void TDBLogonDlg::ShowModal() {
  const bool offered = KindChoiceOffered;
  FKinds->setVisible(offered);
  FKindLabel->setVisible(offered);
  // Resizing after hiding the kind row shrinks the dialog to the visible rows before it is
  // centred.
  adjustSize();
  // The dialog has no parent widget (the logon owns it and may outlive every window), so it is
  // placed over the active window by hand.
  if (QWidget* active = QApplication::activeWindow(); active && active != this)
    move(active->frameGeometry().center() - rect().center());
  // With no empty field named by the kind's form, Qt's default focus applies.
  if (QWidget* field = FirstEmptyField()) field->setFocus();
  // Blocks until accept or reject; the result code is dropped here.
  exec();
}

void TDBLogonDlg::SetKindChoiceOffered(bool offered) { KindChoiceOffered = offered; }

// std::exchange returns the stored kind and stores an empty string, so a second call returns
// empty.
QString TDBLogonDlg::TakeRequestedKind() { return std::exchange(RequestedKind, QString()); }

void TDBLogonDlg::ChooseKind(int index) {
  // Having no logon, or choosing the logon's own kind (compared case-insensitively), keeps the
  // dialog open.
  const QString kind = DBKindOfProvider(FKinds->itemText(index));
  if (!FLogon || kind.compare(FLogon->DBType(), Qt::CaseInsensitive) == 0) return;
  RequestedKind = kind;
  // Closes as a cancel would; a non-empty RequestedKind is what tells the two apart.
  reject();
}

void TDBLogonDlg::ConnectSequence() {
  if (!ValidateInput()) return;
  SetStatus(QStringLiteral("Connecting ..."), palette().color(QPalette::WindowText));
  // The wait cursor is restored by hand before any message box, so the box is not shown with a
  // wait cursor.
  TBusyCursor busy;
  bool connected = false;
  try {
    BeforeConnect();
    // BeforeConnect runs before the fields reach the option, and ConnectAndRemember runs only
    // after FormToOption has filled the option.
    FormToOption(Option());
    connected = FLogon->ConnectAndRemember(QString());
  } catch (const Exception& error) {
    busy.Restore();
    SetStatus(QStringLiteral("Cannot Connect."), FailedColor);
    // The kind's hint is appended, and the same text goes to the log and to the message box.
    const QString message = error.Message() + GetErrorHint();
    TLog::GetLogger().Error(message);
    TMessageBoxes::ShowError(this, message);
    return;
  }
  busy.Restore();
  // A false result without an exception sets only the status; no message box appears.
  if (!connected) {
    SetStatus(QStringLiteral("Cannot Connect."), FailedColor);
    return;
  }
  SetStatus(FFormUseMode == fumConfig ? QStringLiteral("Successful!") : QStringLiteral("Connected."), ConnectedColor);
  // Lists the remembered entries again so the connection just made shows as selected.
  FillRecentEntriesKeepingForm();
  // Only single-logon mode closes; in config mode the dialog stays open after a successful test.
  if (FFormUseMode == fumSingleLogon) accept();
}

void TDBLogonDlg::SetStatus(const QString& text, const QColor& color) {
  FStatus->setText(text);
  // The colour goes into the label's own palette, leaving the dialog's palette as it was.
  QPalette palette = FStatus->palette();
  palette.setColor(QPalette::WindowText, color);
  FStatus->setPalette(palette);
}

namespace {

// Walks the layout depth first in item order, taking widgets that accept Tab focus and descending
// into the layouts of widgets that do not, so the list follows the rows top to bottom.
void CollectFocusable(QLayout* layout, QList<QWidget*>& widgets) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* widget = item->widget()) {
      if (widget->focusPolicy() & Qt::TabFocus) widgets.append(widget);
      else if (widget->layout()) CollectFocusable(widget->layout(), widgets);
    } else if (QLayout* inner = item->layout()) {
      CollectFocusable(inner, widgets);
    }
  }
}

}  // namespace

void TDBLogonDlg::FinishTabOrder() {
  // FKinds stays first even when hidden, since Qt skips hidden widgets when tabbing.
  QList<QWidget*> order = {FKinds, FRecentEntries};
  CollectFocusable(FFieldsLayout, order);
  order << FConnectButton << findChild<QPushButton*>(QStringLiteral("btnCancel")) << FHelpButton;
  // Chains neighbours: with order {a, b, c} it calls setTabOrder(a, b) and then setTabOrder(b, c).
  for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// ::HelpFile is the free function, not this member.
QString TDBLogonDlg::HelpFile() const { return ::HelpFile(HelpTopic()); }

// mid(1) drops the leading slash so the topic is relative to the help folder; with no logon the
// provider name passed is empty.
QString TDBLogonDlg::HelpTopic() const {
  // "/logon/mssql_logon.html" names a page of the help folder.
  return LogonHelpTopic(FLogon ? FLogon->Connection()->ProviderName() : QString()).mid(1);
}

void TDBLogonDlg::OpenHelp() { ::OpenHelp(this, HelpTopic()); }
