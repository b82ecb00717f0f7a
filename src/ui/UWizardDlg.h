#pragma once
// A step of a wizard: the page of named controls that the wizard window shows in place, one step
// at a time, beside the list of steps and above the Back, Next and Cancel buttons. Step dialogs are
// created by name through the class registry (the session object factory names them), so each
// takes its owner as the only constructor argument.

#include <QString>
#include <QWidget>

#include "platform/UObject.h"

class TWizardDlg : public QWidget, public TObject {
  Q_OBJECT

 public:
  explicit TWizardDlg(TObject* owner = nullptr);
  ~TWizardDlg() override;

  // The step's name (the wizard window's caption while the step shows) and the description the
  // list of steps shows for it.
  void SetStep(const QString& name, const QString& description);
  const QString& StepName() const { return FStepName; }
  const QString& StepDescription() const { return FStepDescription; }

 private:
  QString FStepName;
  QString FStepDescription;
};
