#pragma once
// How the main window starts the import wizards: its actions and the start dialog call these; the
// wizards implement them. Each returns when its wizard has closed.

#include <QString>

class QWidget;

class TWizardStarter {
 public:
  virtual ~TWizardStarter() = default;

  // "Import 1 File to 1 Table": a 1 To 1 wizard for "JsonToTable"; sourceStoreType is the "From"
  // chosen in "Select Convert Type" ("File" or "Url").
  virtual void Import1To1(QWidget* parent, const QString& sourceStoreType) = 0;
  // "Import N Files to 1 Table": an N To 1 wizard for "JsonSetToTable".
  virtual void ImportNTo1(QWidget* parent) = 0;
  // "Open 1 To 1 Session" / "Open N To 1 Session" after the file was chosen: the wizard of the
  // session's type opens it on its summary step (a 1 To 1 session from a URL on its URL step).
  virtual void Open1To1(QWidget* parent, const QString& sessionFile) = 0;
  virtual void OpenNTo1(QWidget* parent, const QString& sessionFile) = 0;
};
