#pragma once
// The import wizards: one window whose pages (the step dialogs) change in place, with the list of
// steps on the left (the current one highlighted), the page and Back / Next / Cancel below (Enter
// is Next, Esc Cancel). The wizard owns its session, the session's UI package, the step dialogs
// and the view configuration that wires the controllers; all come from the session object factory.
//
// Steps of a 1 To 1 wizard: "Url" (only when SourceStoreType is "Url"), "Source", "Target",
// "Summary", "Convert". Steps of an N To 1 wizard: "Open Source", "Source Config", "Target",
// "Summary", "Convert". The first step offers no "Back".

#include <QDialog>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "session/USessionManager.h"
#include "ui/USaveSessionDlg.h"
#include "ui/UWizardStarter.h"

class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;
class TConvertSession;
class TConvertSessionObjectFactory;
class TConvertSessionViewConfiguration;
class TConvertTypeOptions;
class TConvertUIPackage;
class TObject;
class TOutputDlg;
class TPreviewSummaryDlg;
class TWizardDlg;

class TConvertWizard : public QDialog {
  Q_OBJECT

 public:
  ~TConvertWizard() override;

  // Shows the first step modally; returns when the wizard closed.
  int Run();
  // Loads the session file into the session and every view, then shows the summary step (a 1 To
  // 1 session from a URL: the URL step, preset) modally. A file that cannot be loaded is shown in
  // one message and the wizard starts on its first step.
  int OpenSession(const QString& fileName);

  // Run and OpenSession without the modal loop, for tests and for a caller with its own loop.
  void Start();
  void StartWithSession(const QString& fileName);

  TConvertSession& Session() const { return *FSession; }
  TConvertSessionViewConfiguration& Configuration() const { return *FConfiguration; }
  int StepCount() const { return static_cast<int>(FSteps.size()); }
  int CurrentStep() const { return FCurrent; }
  QString StepName(int index) const { return FSteps[index].Name; }
  QString StepDescription(int index) const { return FSteps[index].Description; }
  TWizardDlg* StepDialog(int index) const { return FSteps[index].Page; }
  int IndexOfStep(const QString& name) const;
  bool Running() const { return FRunning; }

  // The buttons' actions.
  void Next();
  void Back();
  void StopRun();
  void SaveSession();
  void ViewData();
  // "Close" of the convert step: closes when SaveIfChanged allows it.
  void CloseWizard();

 protected:
  // options: the convert type of the session; factory and manager are borrowed (manager may be
  // null: nothing is saved). Subclasses build their steps and then call Build.
  TConvertWizard(TConvertSessionObjectFactory& factory, TSessionManager* manager, std::unique_ptr<TConvertTypeOptions> options,
                 QWidget* parent);

  // Adds a step whose dialog is created by the factory (or, for an empty itemType, by the class
  // base name in step); the wizard owns it.
  TWizardDlg* AddStep(const QString& name, const QString& description, const QString& itemType, const QString& step);
  // After the steps: the packages are attached, the view configuration made and the rows and run
  // options shown with their defaults.
  void Build();
  virtual void AttachPackages() = 0;
  // "Next" of a step; true when the next step may show.
  virtual bool LeaveStep(const QString& name) = 0;
  // The step OpenSession shows.
  virtual int OpenedSessionStep() const;
  // The step that shows the records of the source file.
  int SourceStep() const;

  void ShowStep(int index);
  void ShowError(const QString& message);
  TConvertUIPackage& UIPackage() const { return *FUIPackage; }
  TConvertSessionObjectFactory& Factory() const { return FFactory; }

  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  struct TStep {
    QString Name;
    QString Description;
    std::unique_ptr<TObject> Dialog;
    TWizardDlg* Page = nullptr;
  };

  void BuildWindow();
  // "Target": the destination and the column map validate, the map is saved and notified, and the
  // summary gets the session.
  bool LeaveTarget();
  void ShowSummary();
  // The convert step: views into the session, the running state, the run, the state back.
  void Convert();
  void ShowRate();
  TOutputDlg* OutputPage() const;
  void SaveGeometry() const;
  void RestoreGeometry();

  TConvertSessionObjectFactory& FFactory;
  TSessionManager* FManager;
  std::unique_ptr<TConvertSession> FSession;
  std::vector<TStep> FSteps;
  std::unique_ptr<TConvertUIPackage> FUIPackage;
  std::unique_ptr<TConvertSessionViewConfiguration> FConfiguration;
  QListWidget* FStepList = nullptr;
  QLabel* FTitle = nullptr;
  QStackedWidget* FPages = nullptr;
  QPushButton* FBack = nullptr;
  QPushButton* FNext = nullptr;
  QPushButton* FCancel = nullptr;
  QHBoxLayout* FButtonRow = nullptr;
  QTimer* FRateTimer = nullptr;
  int FCurrent = -1;
  bool FRunning = false;
  bool FClosing = false;
};

class T1To1Wizard : public TConvertWizard {
  Q_OBJECT

 public:
  // options: "JsonToTable" with SourceStoreType "File" or "Url".
  T1To1Wizard(TConvertSessionObjectFactory& factory, TSessionManager* manager, std::unique_ptr<TConvertTypeOptions> options,
              QWidget* parent = nullptr);

 protected:
  void AttachPackages() override;
  bool LeaveStep(const QString& name) override;
  int OpenedSessionStep() const override;

 private:
  bool LeaveUrl();
  bool FromUrl() const;
};

class TNTo1Wizard : public TConvertWizard {
  Q_OBJECT

 public:
  // options: "JsonSetToTable".
  TNTo1Wizard(TConvertSessionObjectFactory& factory, TSessionManager* manager, std::unique_ptr<TConvertTypeOptions> options,
              QWidget* parent = nullptr);

 protected:
  void AttachPackages() override;
  bool LeaveStep(const QString& name) override;

 private:
  bool HasSourceConfig() const;
};

// The main window's way into the wizards. Both are borrowed and must outlive the starter.
class TConvertWizardStarter : public TWizardStarter {
 public:
  TConvertWizardStarter(TConvertSessionObjectFactory& factory, TSessionManager* manager)
      : FFactory(factory), FManager(manager) {}

  void Import1To1(QWidget* parent, const QString& sourceStoreType) override;
  void ImportNTo1(QWidget* parent) override;
  void Open1To1(QWidget* parent, const QString& sessionFile) override;
  void OpenNTo1(QWidget* parent, const QString& sessionFile) override;

 private:
  TConvertSessionObjectFactory& FFactory;
  TSessionManager* FManager;
};

// What a window run needs for its wizards: the save flow with the window's dialogs and the
// starter the main window calls. factory is borrowed (the application's); batchFileCreator too
// (may be null).
class TWindowWizards {
 public:
  explicit TWindowWizards(TConvertSessionObjectFactory& factory, TLogonBatchFileCreator* batchFileCreator = nullptr)
      : FManager(batchFileCreator), FStarter(factory, &FManager) {
    FManager.SetDialogs(&FDialogs);
  }
  TWindowWizards(const TWindowWizards&) = delete;
  TWindowWizards& operator=(const TWindowWizards&) = delete;

  TWizardStarter& Starter() { return FStarter; }
  TSessionManager& Manager() { return FManager; }
  TWindowSessionSaveDialogs& Dialogs() { return FDialogs; }

 private:
  TWindowSessionSaveDialogs FDialogs;
  TSessionManager FManager;
  TConvertWizardStarter FStarter;
};
