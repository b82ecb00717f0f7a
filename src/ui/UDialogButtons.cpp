/*
 * Builds the Copy and Close row for information dialogs, with object and accessible names for
 * finding the buttons, and Close as the default button.
 */
#include "ui/UDialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox* CopyCloseButtons(QDialog* dialog, std::function<void()> copy) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  QPushButton* copyButton = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
  copyButton->setObjectName(QStringLiteral("btnCopy"));
  copyButton->setAccessibleName(QStringLiteral("Copy"));
  // Without auto-default, Enter in the dialog goes to the default Close button instead of Copy.
  copyButton->setAutoDefault(false);
  QPushButton* close = buttons->button(QDialogButtonBox::Close);
  close->setObjectName(QStringLiteral("btnClose"));
  close->setText(QStringLiteral("Close"));
  close->setAccessibleName(QStringLiteral("Close"));
  close->setDefault(true);
  QObject::connect(copyButton, &QPushButton::clicked, dialog, std::move(copy));
  // Clicking Close makes the box emit rejected, which ends the dialog through reject.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}
