/*
 * Shows a modal choice between two radio buttons, File and Url, with OK and Cancel, and reports
 * the checked one through From as the text "File" or "Url". Both buttons end up in the same group
 * box, so Qt keeps them mutually exclusive.
 */
#include "ui/USelectConvertTypeDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TSelectConvertTypeDlg::TSelectConvertTypeDlg(QWidget* parent)
    : QDialog(parent), FFile(new QRadioButton(tr("&File"), this)), FUrl(new QRadioButton(tr("&Url"), this)) {
  setObjectName(QStringLiteral("SelectConvertTypeDlg"));
  setWindowTitle(QStringLiteral("Select Convert Type"));

  FFile->setObjectName(QStringLiteral("rbFile"));
  FFile->setAccessibleName(QStringLiteral("File"));
  FFile->setAccessibleDescription(tr("The JSON file is on this computer or a network drive"));
  FFile->setToolTip(FFile->accessibleDescription());
  FUrl->setObjectName(QStringLiteral("rbUrl"));
  FUrl->setAccessibleName(QStringLiteral("Url"));
  FUrl->setAccessibleDescription(tr("The JSON file is downloaded from a web address"));
  FUrl->setToolTip(FUrl->accessibleDescription());
  // File starts checked, so From returns "File" until the user picks Url.
  FFile->setChecked(true);

  auto* from = new QGroupBox(tr("From"), this);
  from->setAccessibleName(tr("From"));
  auto* choices = new QVBoxLayout(from);
  choices->addWidget(FFile);
  choices->addWidget(FUrl);

  auto* intro = new QLabel(tr("Where does the JSON file of the import come from?"), this);
  intro->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
  // OK and Cancel end the dialog through accept and reject, so exec returns Accepted or Rejected.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(from);
  layout->addStretch(1);
  layout->addWidget(buttons);
  setMinimumWidth(360);
}

// Only a checked Url gives "Url"; every other state reads as "File".
QString TSelectConvertTypeDlg::From() const { return FUrl->isChecked() ? QStringLiteral("Url") : QStringLiteral("File"); }
