/*
 * Shows, in a read-only monospaced box with Copy and Close buttons, the database information that
 * TDBConvertApp::DatabaseInfoText builds from the two info strings. The text is built once in the
 * constructor and kept in FText with CR LF line ends; the box and the clipboard each get a copy
 * with CR LF turned into LF. An empty destination string adds a wrapped notice above the text.
 */
#include "ui/UDatabaseInfoDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UDBConvertApp.h"
#include "ui/UDialogButtons.h"

TDatabaseInfoDlg::TDatabaseInfoDlg(const QString& sourceInfo, const QString& destInfo, QWidget* parent)
    : QDialog(parent), FText(TDBConvertApp::DatabaseInfoText(sourceInfo, destInfo)) {
  setObjectName(QStringLiteral("DatabaseInfoDlg"));
  setWindowTitle(QStringLiteral("Database Information"));
  setSizeGripEnabled(true);

  auto* text = new QPlainTextEdit(this);
  text->setObjectName(QStringLiteral("memInfo"));
  text->setAccessibleName(QStringLiteral("Database information"));
  text->setReadOnly(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // FText keeps its CR LF ends; only the shown copy uses LF.
  text->setPlainText(QString(FText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

  QDialogButtonBox* buttons = CopyCloseButtons(this, [this] { Copy(); });

  auto* layout = new QVBoxLayout(this);
  if (destInfo.isEmpty()) {
    auto* notConnected = new QLabel(QStringLiteral("The destination database is not connected: log on to see its "
                                                   "kind and server version."),
                                    this);
    notConnected->setObjectName(QStringLiteral("lblNotConnected"));
    notConnected->setWordWrap(true);
    layout->addWidget(notConnected);
  }
  layout->addWidget(text, 1);
  layout->addWidget(buttons);
  resize(480, 260);
  // Focus starts on Close rather than in the text box.
  buttons->button(QDialogButtonBox::Close)->setFocus();
}

void TDatabaseInfoDlg::Show(QWidget* parent, const QString& sourceInfo, const QString& destInfo) {
  // The dialog lives on the stack and is destroyed when exec returns.
  TDatabaseInfoDlg dialog(sourceInfo, destInfo, parent);
  dialog.exec();
}

void TDatabaseInfoDlg::Copy() {
  // Converts each time from FText, so the clipboard gets the same text as the box.
  QApplication::clipboard()->setText(QString(FText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
