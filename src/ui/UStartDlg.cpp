/*
 * Builds the start dialog from command links and, for each kind of saved session, a "Recent" tool
 * button whose menu is read from a registry recent list once, while the dialog is constructed.
 * Every link and menu entry ends in Choose, which records the choice and, for a recent entry, its
 * file, then accepts the dialog; the caller reads Choice and SessionFile after exec returns. Close
 * and Esc reject the dialog and leave the choice at scNone. The check box writes the ShowLaunch
 * setting on each toggle, not on close, and shows an error box when saving throws.
 */
#include "ui/UStartDlg.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/UAppSettings.h"
#include "platform/UException.h"
#include "session/URecentList.h"
#include "ui/UMessageBoxes.h"

namespace {

// Wide enough for a session's folder and name on one line; longer paths are elided in the middle.
constexpr int RecentEntryWidth = 460;

}  // namespace

TStartDlg::TStartDlg(QWidget* parent)
    : QDialog(parent), FNotShowOnStart(new QCheckBox(tr("&Do not show on start"), this)) {
  setObjectName(QStringLiteral("StartDlg"));
  setWindowTitle(QStringLiteral("Start a task - Quillmarrow"));
  setSizeGripEnabled(true);

  auto* heading = new QLabel(tr("What would you like to do?"), this);
  QFont headingFont = heading->font();
  // The heading is scaled from the label's own size, e.g. 9 pt becomes 11.7 pt.
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
  headingFont.setBold(true);
  heading->setFont(headingFont);

  auto* wizards = new QGroupBox(tr("New import"), this);
  auto* wizardLayout = new QVBoxLayout(wizards);
  wizardLayout->addWidget(NewLink(QStringLiteral("lnkWizard1To1"), QStringLiteral("Wizard - 1 File To 1 Table"),
                                  tr("Import one JSON file, or a file from a web address, into one table."),
                                  scWizard1To1));
  wizardLayout->addWidget(NewLink(QStringLiteral("lnkWizardNTo1"), QStringLiteral("Wizard - N Files To 1 Table"),
                                  tr("Import every matching JSON file of a folder into one table."), scWizardNTo1));

  auto* sessions = new QGroupBox(tr("Saved session"), this);
  auto* sessionLayout = new QGridLayout(sessions);
  // Column 0, the links, takes all extra width, so the Recent buttons keep their natural size in
  // column 1.
  sessionLayout->setColumnStretch(0, 1);
  sessionLayout->addWidget(NewLink(QStringLiteral("lnkSession1To1"), QStringLiteral("Session - 1 File To 1 Table"),
                                   tr("Open a saved 1 To 1 session (*.jif)."), scSession1To1),
                           0, 0);
  sessionLayout->addWidget(NewRecentButton(QStringLiteral("btnRecent1To1"), QStringLiteral("1To1SessionList"), scSession1To1),
                           0, 1, Qt::AlignVCenter);
  sessionLayout->addWidget(NewLink(QStringLiteral("lnkSessionNTo1"), QStringLiteral("Session - N Files To 1 Table"),
                                   tr("Open a saved N To 1 session (*.jin)."), scSessionNTo1),
                           1, 0);
  sessionLayout->addWidget(NewRecentButton(QStringLiteral("btnRecentNTo1"), QStringLiteral("NTo1SessionList"), scSessionNTo1),
                           1, 1, Qt::AlignVCenter);

  FNotShowOnStart->setObjectName(QStringLiteral("chkNotShowOnStart"));
  FNotShowOnStart->setAccessibleName(QStringLiteral("Do not show on start"));
  // The box is the inverse of ShowLaunch. It is set before the connect, so the starting state is
  // not written back to the settings.
  FNotShowOnStart->setChecked(!TAppSettings::Current().ShowLaunch);
  // notShow is negated back into ShowLaunch; when saving throws, the error is shown but the box
  // keeps its new state.
  connect(FNotShowOnStart, &QCheckBox::toggled, this, [this](bool notShow) {
    try {
      TAppSettings::SaveShowLaunch(!notShow);
    } catch (const Exception& error) {
      TMessageBoxes::ShowError(this, error.Message());
    }
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* close = buttons->button(QDialogButtonBox::Close);
  close->setObjectName(QStringLiteral("btnClose"));
  close->setText(tr("&Close"));
  close->setAccessibleName(QStringLiteral("Close"));
  // Close only rejects, so FChoice stays scNone and the caller sees that no task was picked.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(FNotShowOnStart);
  bottom->addStretch(1);
  bottom->addWidget(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(wizards);
  layout->addWidget(sessions);
  layout->addStretch(1);
  layout->addLayout(bottom);
  setMinimumWidth(520);
}

QWidget* TStartDlg::NewLink(const QString& name, const QString& text, const QString& description, TChoice choice) {
  auto* link = new QCommandLinkButton(text, description, this);
  link->setObjectName(name);
  link->setAccessibleName(text);
  link->setAccessibleDescription(description);
  // Without autoDefault a focused link does not become the default button, so Enter alone never
  // picks a task.
  link->setAutoDefault(false);
  // No file is passed, so SessionFile stays empty and a session file, if needed, is chosen after
  // the dialog closes.
  connect(link, &QCommandLinkButton::clicked, this, [this, choice] { Choose(choice); });
  return link;
}

QToolButton* TStartDlg::NewRecentButton(const QString& name, const QString& listName, TChoice choice) {
  // The key is the product key, a backslash and the list name, e.g. "...\1To1SessionList"; the
  // list is read once, so the menu does not change while the dialog is open.
  TRecentList list;
  list.SetKey(TAppSettings::ProductRegistryKey() + u'\\' + listName);
  const QStringList files = list.Items();

  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(tr("Recent"));
  button->setAccessibleName(choice == scSession1To1 ? tr("Recent 1 To 1 sessions") : tr("Recent N To 1 sessions"));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setFocusPolicy(Qt::StrongFocus);
  auto* menu = new QMenu(button);
  menu->setObjectName(name + QStringLiteral("Menu"));
  menu->setToolTipsVisible(true);
  const QFontMetrics metrics(menu->font());
  for (const QString& file : files) {
    const QString shown = QDir::toNativeSeparators(file);
    // The text is elided in the middle to RecentEntryWidth pixels in the menu's font, so the drive
    // and the file name stay visible; the tool tip shows the whole native path and the data keeps
    // the path as stored.
    QAction* entry = menu->addAction(metrics.elidedText(shown, Qt::ElideMiddle, RecentEntryWidth));
    entry->setToolTip(shown);
    entry->setData(file);
    // An entry whose file no longer exists stays in the menu but is disabled.
    entry->setEnabled(QFileInfo::exists(file));
    // file is captured by value, so each entry passes its own path to Choose.
    connect(entry, &QAction::triggered, this, [this, choice, file] { Choose(choice, file); });
  }
  button->setMenu(menu);
  // With an empty list the button is disabled, so its empty menu never opens.
  button->setEnabled(!files.isEmpty());
  button->setToolTip(files.isEmpty() ? tr("No recent sessions") : tr("Open a recent session"));
  return button;
}

void TStartDlg::Choose(TChoice choice, const QString& sessionFile) {
  // Both are stored before accept, because the caller reads them only after exec returns.
  FChoice = choice;
  FSessionFile = sessionFile;
  accept();
}
