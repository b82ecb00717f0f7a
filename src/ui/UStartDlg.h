#pragma once
// The start dialog "Start a task - Quillmarrow": the two wizards, the two kinds of saved
// sessions (each with a drop-down of its recent sessions, from the registry lists
// "1To1SessionList" and "NTo1SessionList"), "Do not show on start" (the start option
// ShowLaunch, saved at once when changed) and "Close". Choosing a link closes the dialog with
// the choice; the main window then runs the action.

#include <QDialog>
#include <QString>

class QCheckBox;
class QToolButton;

class TStartDlg : public QDialog {
  Q_OBJECT

 public:
  enum TChoice { scNone, scWizard1To1, scWizardNTo1, scSession1To1, scSessionNTo1 };

  explicit TStartDlg(QWidget* parent = nullptr);

  TChoice Choice() const { return FChoice; }
  // The recent session chosen with a session choice; empty when the file is still to be chosen.
  const QString& SessionFile() const { return FSessionFile; }

 private:
  QWidget* NewLink(const QString& name, const QString& text, const QString& description, TChoice choice);
  QToolButton* NewRecentButton(const QString& name, const QString& listName, TChoice choice);
  void Choose(TChoice choice, const QString& sessionFile = QString());

  TChoice FChoice = scNone;
  QString FSessionFile;
  QCheckBox* FNotShowOnStart;
};
