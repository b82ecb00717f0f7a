/*
 * Builds the modal about dialog and two plain-text summaries of the same version data. The
 * constructor lays out a title with the version text and a one-line summary, then the build,
 * library and database client details from TVersionInfo in three form layouts; its Copy button
 * puts AboutText on the clipboard. Show runs the dialog until it closes, and ShowVersion puts
 * VersionText and BuildText in a message box without building the dialog.
 */
#include "ui/UAboutDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "QuillmarrowBuildStamp.h"
#include "app/UVersionInfo.h"
#include "ui/UDialogButtons.h"
#include "ui/UMessageBoxes.h"

namespace {

QLabel* NewValue(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  // Values can be selected with the mouse, so a single entry can be copied, and they wrap rather
  // than widening the dialog.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

QLabel* NewHeading(QWidget* parent, const QString& text, double scale) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  // The size is scaled from the label's default font: 1.6 for the title, and 1.0 for section
  // headings, which are only made bold.
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDlg"));
  setWindowTitle(QStringLiteral("About Quillmarrow"));

  auto* title = NewHeading(this, VersionText(), 1.6);
  title->setObjectName(QStringLiteral("lblVersion"));
  auto* summary = new QLabel(QStringLiteral("Imports JSON files into SQL Server, PostgreSQL and SQLite tables, from a "
                                            "wizard or unattended from the command line."),
                             this);
  summary->setWordWrap(true);

  auto* build = new QFormLayout;
  build->addRow(QStringLiteral("Built with:"),
                NewValue(this, TVersionInfo::Compiler() + QStringLiteral(", ") + TVersionInfo::BuildType()));
  build->addRow(QStringLiteral("Built on:"), NewValue(this, QStringLiteral(QUILLMARROW_BUILD_DATE)));
  build->addRow(QStringLiteral("Commit:"), NewValue(this, QStringLiteral(QUILLMARROW_COMMIT)));
  auto* libraries = new QFormLayout;
  // Each library is a name and version pair, shown as "name:" beside its version.
  for (const auto& [name, version] : TVersionInfo::Libraries()) libraries->addRow(name + u':', NewValue(this, version));
  auto* drivers = new QFormLayout;
  for (const QString& line : TVersionInfo::Drivers()) {
    // Each driver line is split at its first ": ": the part up to and including the colon becomes
    // the row label and the text after the space the value, so "Name: text" gives "Name:" and
    // "text".
    const qsizetype colon = line.indexOf(QStringLiteral(": "));
    drivers->addRow(line.left(colon + 1), NewValue(this, line.mid(colon + 2)));
  }

  // The lambda captures nothing and builds AboutText only when Copy is clicked, so the clipboard
  // gets the same data the dialog shows.
  QDialogButtonBox* buttons = CopyCloseButtons(this, [] { QApplication::clipboard()->setText(AboutText()); });

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  // The icon column appears only when the application has a window icon; it is drawn at 64 by 64
  // and aligned to the top.
  if (!QApplication::windowIcon().isNull()) {
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    top->addWidget(icon, 0, Qt::AlignTop);
  }
  auto* heading = new QVBoxLayout;
  heading->addWidget(title);
  heading->addWidget(summary);
  // Stretch 1 gives the heading all the width the icon leaves.
  top->addLayout(heading, 1);
  layout->addLayout(top);
  layout->addSpacing(6);
  layout->addLayout(build);
  layout->addSpacing(6);
  layout->addWidget(NewHeading(this, QStringLiteral("Libraries"), 1.0));
  layout->addLayout(libraries);
  layout->addSpacing(6);
  layout->addWidget(NewHeading(this, QStringLiteral("Database clients"), 1.0));
  layout->addLayout(drivers);
  layout->addStretch(1);
  layout->addWidget(buttons);
  setMinimumWidth(480);
  // Focus starts on Close rather than on Copy.
  buttons->button(QDialogButtonBox::Close)->setFocus();
}

void TAboutDlg::Show(QWidget* parent) {
  // The dialog lives on the stack and exec blocks until it is closed, so nothing outlives the
  // call.
  TAboutDlg dialog(parent);
  dialog.exec();
}

void TAboutDlg::ShowVersion(QWidget* parent) {
  TMessageBoxes::Show(parent, QStringLiteral("You are running %1 (%2).\n\nQuillmarrow does not look for updates on "
                                             "the network; the version above is the one installed here.")
                                  .arg(VersionText(), BuildText()));
}

QString TAboutDlg::VersionText() { return QStringLiteral("Quillmarrow ") + TVersionInfo::Version(); }

QString TAboutDlg::BuildText() {
  return QStringLiteral("%1, %2, built %3, commit %4")
      .arg(TVersionInfo::Compiler(), TVersionInfo::BuildType(), QStringLiteral(QUILLMARROW_BUILD_DATE),
           QStringLiteral(QUILLMARROW_COMMIT));
}

QString TAboutDlg::AboutText() {
  QStringList lines{VersionText(), QStringLiteral("Build: ") + BuildText()};
  for (const auto& [name, version] : TVersionInfo::Libraries()) lines.append(name + QStringLiteral(": ") + version);
  // Driver lines keep their "Name: text" form behind the "ODBC driver of " prefix.
  for (const QString& line : TVersionInfo::Drivers()) lines.append(QStringLiteral("ODBC driver of ") + line);
  // One item per line, with no trailing newline.
  return lines.join(u'\n');
}
