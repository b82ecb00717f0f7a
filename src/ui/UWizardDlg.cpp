/*
 * Stores a wizard step's name and description and copies them into the widget's accessible name
 * and description.
 */
#include "ui/UWizardDlg.h"

TWizardDlg::TWizardDlg(TObject*) {}

TWizardDlg::~TWizardDlg() = default;

void TWizardDlg::SetStep(const QString& name, const QString& description) {
  FStepName = name;
  FStepDescription = description;
  setAccessibleName(name);
  setAccessibleDescription(description);
}
