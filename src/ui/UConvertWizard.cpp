/*
 * Runs the conversion wizard: a step list on the left, one stacked page per step, and Back, Next
 * and Cancel buttons. A subclass constructor adds its steps with AddStep and then calls Build.
 * Build attaches the UI package parts to the pages, creates the view configuration, loads its
 * options and wires the output page's buttons, so every step must exist first and the output page
 * must be added last. Next runs the current step's leave check; arriving on Convert starts a run
 * at once, and FRunning blocks navigation and closing until it returns. TConvertWizardStarter
 * builds a wizard, runs it modally and turns any exception into a log entry and a message.
 */
#include "ui/UConvertWizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "model/UControllerLinks.h"
#include "model/UConvertTypeOptions.h"
#include "model/UDestOptions.h"
#include "model/UDestSetOptions.h"
#include "model/UFileSourceOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URegistryStore.h"
#include "platform/URttiUtil.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionExecuteController.h"
#include "session/UConvertSessionExecutor.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UConvertSessionViewConfiguration.h"
#include "session/UConvertUIPackage.h"
#include "session/USourceSetController.h"
#include "ui/UBusyCursor.h"
#include "ui/UMessageBoxes.h"
#include "ui/UOutputDlg.h"
#include "ui/UPreviewSummaryDlg.h"
#include "ui/UUrlStep.h"
#include "ui/UWizardDlg.h"

namespace {

// Registry-store key and value under which the window geometry is kept between runs, as base64
// text.
const QString GeometryKey = QStringLiteral("Software\\Varnholt\\Quillmarrow\\ConvertWizard");
const QString GeometryValue = QStringLiteral("Geometry");
// The rate and error counters are redrawn this often while a run goes on; the progress monitor
// draws the bar and its message itself.
constexpr int RateIntervalMs = 250;

}  // namespace

// The session is made first because the UI package is built from the session's convert type
// options.
TConvertWizard::TConvertWizard(TConvertSessionObjectFactory& factory, TSessionManager* manager,
                               std::unique_ptr<TConvertTypeOptions> options, QWidget* parent)
    : QDialog(parent), FFactory(factory), FManager(manager) {
  setObjectName(QStringLiteral("ConvertWizard"));
  FSession = FFactory.NewSession(std::move(options));
  FUIPackage = FFactory.NewConvertUIPackage(FSession->ConvertTypeOptions());
  BuildWindow();
}

TConvertWizard::~TConvertWizard() {
  // The controllers hold the pages' controls: they go first, then the pages.
  FConfiguration.reset();
  FUIPackage.reset();
  FSteps.clear();
}

// Builds only the frame and buttons; the pages come later from the subclass's AddStep calls.
void TConvertWizard::BuildWindow() {
  FStepList = new QListWidget(this);
  FStepList->setObjectName(QStringLiteral("lstSteps"));
  FStepList->setAccessibleName(QStringLiteral("Steps"));
  FStepList->setFocusPolicy(Qt::NoFocus);
  FStepList->setSelectionMode(QAbstractItemView::SingleSelection);
  // The list only shows where the user is: it takes no focus or clicks, so a step can be reached
  // only through Next and Back, which run the leave checks.
  FStepList->setAttribute(Qt::WA_TransparentForMouseEvents);
  FStepList->setFrameShape(QFrame::NoFrame);
  FStepList->setStyleSheet(QStringLiteral("QListWidget { background: palette(window); }"
                                          "QListWidget::item { padding: 6px 8px; }"));
  FTitle = new QLabel(this);
  FTitle->setObjectName(QStringLiteral("lblStepTitle"));
  QFont titleFont = FTitle->font();
  // Example: a 9 point default font gives an 11.7 point bold title.
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  titleFont.setBold(true);
  FTitle->setFont(titleFont);
  FPages = new QStackedWidget(this);
  FPages->setObjectName(QStringLiteral("stkPages"));

  FBack = new QPushButton(QStringLiteral("< &Back"), this);
  FBack->setObjectName(QStringLiteral("btnBack"));
  FBack->setAccessibleName(QStringLiteral("Back"));
  FBack->setAutoDefault(false);
  FNext = new QPushButton(QStringLiteral("&Next >"), this);
  FNext->setObjectName(QStringLiteral("btnNext"));
  FNext->setAccessibleName(QStringLiteral("Next"));
  FNext->setDefault(true);
  FCancel = new QPushButton(QStringLiteral("Cancel"), this);
  FCancel->setObjectName(QStringLiteral("btnCancel"));
  FCancel->setAccessibleName(QStringLiteral("Cancel"));
  FCancel->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  // Kept so that ShowStep can put Back back into this row after the output page has taken it.
  FButtonRow = buttons;
  buttons->addStretch(1);
  buttons->addWidget(FBack);
  buttons->addWidget(FNext);
  buttons->addSpacing(12);
  buttons->addWidget(FCancel);
  auto* page = new QVBoxLayout;
  page->addWidget(FTitle);
  page->addWidget(FPages, 1);
  auto* body = new QHBoxLayout;
  body->addWidget(FStepList);
  body->addLayout(page, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);

  connect(FNext, &QPushButton::clicked, this, &TConvertWizard::Next);
  connect(FBack, &QPushButton::clicked, this, &TConvertWizard::Back);
  connect(FCancel, &QPushButton::clicked, this, &TConvertWizard::reject);
  // Started and stopped around the run in Convert, where it redraws the counters through ShowRate.
  FRateTimer = new QTimer(this);
  FRateTimer->setInterval(RateIntervalMs);
  connect(FRateTimer, &QTimer::timeout, this, &TConvertWizard::ShowRate);
  setSizeGripEnabled(true);
  // Default size only; RestoreGeometry in Build replaces it when a stored geometry exists.
  resize(1040, 680);
}

// With no item type the page is created by class name: step "OpenUrlDlg" gives
// "UOpenUrlDlg.TOpenUrlDlg". Otherwise the factory chooses the dialog for the item type and step.
TWizardDlg* TConvertWizard::AddStep(const QString& name, const QString& description, const QString& itemType,
                                    const QString& step) {
  TStep entry;
  entry.Name = name;
  entry.Description = description;
  entry.Dialog = itemType.isEmpty()
                     ? TRttiUtil::CreateComponent(u'U' + step + QStringLiteral(".T") + step, nullptr)
                     : FFactory.CreateStepDialog(itemType, step, nullptr);
  entry.Page = dynamic_cast<TWizardDlg*>(entry.Dialog.get());
  // A dialog that is not a TWizardDlg cannot be a page, so construction stops with an exception
  // naming the item type and step.
  if (!entry.Page) throw Exception(QStringLiteral("Not a step dialog: ") + itemType + u'/' + step);
  entry.Page->SetStep(name, description);
  FPages->addWidget(entry.Page);
  // The step list shows each step's description, in the order the steps were added, so a row index
  // equals a step index.
  FStepList->addItem(description);
  FSteps.push_back(std::move(entry));
  return FSteps.back().Page;
}

void TConvertWizard::Build() {
  AttachPackages();
  FConfiguration = FFactory.NewViewConfiguration(*FSession, *FUIPackage, FManager);
  FConfiguration->RowsSelectController()->LoadSessionOptions();
  FConfiguration->MiscController()->LoadSessionOptions();
  TOutputDlg* output = OutputPage();
  connect(output->StopButton(), &QPushButton::clicked, this, &TConvertWizard::StopRun);
  connect(output->SaveButton(), &QPushButton::clicked, this, &TConvertWizard::SaveSession);
  connect(output->ViewButton(), &QPushButton::clicked, this, &TConvertWizard::ViewData);
  connect(output->CloseButton(), &QPushButton::clicked, this, &TConvertWizard::CloseWizard);
  // Needs every step already added: the list gets a fixed width from its widest description plus
  // 32.
  FStepList->setFixedWidth(FStepList->sizeHintForColumn(0) + 32);
  RestoreGeometry();
}

// Linear search by step name; -1 when no step has that name.
int TConvertWizard::IndexOfStep(const QString& name) const {
  for (int i = 0; i < StepCount(); ++i)
    if (FSteps[i].Name == name) return i;
  return -1;
}

// Relies on the convert step being the last one added; gives null if that page is not a
// TOutputDlg.
TOutputDlg* TConvertWizard::OutputPage() const { return dynamic_cast<TOutputDlg*>(FSteps.back().Page); }

void TConvertWizard::ShowStep(int index) {
  FCurrent = index;
  const TStep& step = FSteps[index];
  FPages->setCurrentWidget(step.Page);
  FStepList->setCurrentRow(index);
  FTitle->setText(step.Description);
  setWindowTitle(step.Name);
  // The last step is the convert step, whose page has its own Stop, Save, View and Close buttons.
  const bool converting = index == StepCount() - 1;
  // The convert step has buttons of its own; "Back" joins them rather than sit on a row alone.
  if (converting)
    OutputPage()->HoldBackButton(FBack);
  else if (FButtonRow->indexOf(FBack) < 0)
    FButtonRow->insertWidget(1, FBack);
  FBack->setVisible(index > 0);
  FNext->setVisible(!converting);
  FCancel->setVisible(!converting);
  FNext->setDefault(!converting);
  // On the convert step Enter goes to the output page's Close, since Next is hidden there.
  if (converting) OutputPage()->CloseButton()->setDefault(true);
  step.Page->setFocus();
  // The step's first control that Tab would reach (its labels are in the focus chain too, but a
  // keyboard user must land where typing does something).
  for (QWidget* first = step.Page->nextInFocusChain(); first && step.Page->isAncestorOf(first);
       first = first->nextInFocusChain())
    if ((first->focusPolicy() & Qt::TabFocus) && first->isVisibleTo(step.Page) && first->isEnabled()) {
      // The first visible, enabled widget that accepts Tab focus inside the page gets the focus;
      // if none does, the page keeps it.
      first->setFocus();
      break;
    }
}

// Non-modal start on the first step; Run and OpenSession add the modality and exec.
void TConvertWizard::Start() {
  ShowStep(0);
  show();
}

int TConvertWizard::Run() {
  // Modal before the first show: exec() cannot make a window modal that is already on screen, and
  // the main window behind must not log off or start another wizard meanwhile.
  setWindowModality(Qt::ApplicationModal);
  Start();
  return exec();
}

int TConvertWizard::OpenedSessionStep() const { return IndexOfStep(QStringLiteral("Summary")); }

// The first source-like step this wizard has, trying the names in the order given, or step 0 when
// it has none.
int TConvertWizard::SourceStep() const {
  for (const char* name : {"Source", "Source Config", "Open Source"})
    if (const int index = IndexOfStep(QLatin1String(name)); index >= 0) return index;
  return 0;
}

// A load failure is shown and the wizard still opens on step 0, so the user can build the session
// from scratch.
void TConvertWizard::StartWithSession(const QString& fileName) {
  TLog::GetLogger().Debug(QStringLiteral("Load session file: ") + fileName);
  int step = 0;
  try {
    TBusyCursor busy;
    FConfiguration->Agent().Load(fileName);
    // The opened-session step is chosen only after Load returned; an exception keeps step 0.
    step = OpenedSessionStep();
  } catch (const std::exception& error) {
    ShowError(ExceptionMessage(error));
  }
  try {
    // Arriving at the summary needs the same refresh as leaving Target, so the summary reflects
    // the loaded session.
    if (FSteps[step].Name == u"Summary") {
      ShowSummary();
      // Records the file no longer has (its source step said so): the user picks them again
      // there rather than run a session that could read nothing.
      if (!FSession->SourceSet().SourceOptions().ReadProblem().isEmpty()) step = SourceStep();
    }
  } catch (const std::exception& error) {
    ShowError(ExceptionMessage(error));
  }
  ShowStep(step);
  show();
}

int TConvertWizard::OpenSession(const QString& fileName) {
  setWindowModality(Qt::ApplicationModal);  // as in Run
  StartWithSession(fileName);
  return exec();
}

// Ignored during a run and before any step is shown.
void TConvertWizard::Next() {
  if (FRunning || FCurrent < 0) return;
  const QString name = FSteps[FCurrent].Name;
  bool leave = false;
  try {
    TBusyCursor busy;
    // Target and Summary are handled here for every wizard; every other step name goes to the
    // subclass's LeaveStep.
    if (name == u"Target")
      leave = LeaveTarget();
    else if (name == u"Summary")
      leave = true;
    else
      leave = LeaveStep(name);
  } catch (const std::exception& error) {
    // An exception keeps the user on the current step, as a false leave check does.
    ShowError(ExceptionMessage(error));
    return;
  }
  if (!leave) return;
  ShowStep(FCurrent + 1);
  // Reaching Convert starts the run at once, because the convert step has no Next of its own.
  if (FSteps[FCurrent].Name == u"Convert") Convert();
}

void TConvertWizard::Back() {
  // Ignored during a run and on the first step.
  if (FRunning || FCurrent <= 0) return;
  ShowStep(FCurrent - 1);
}

bool TConvertWizard::LeaveTarget() {
  // Both validators must pass; the field map is not checked at all when the target check fails.
  if (!FConfiguration->DestSetController()->Validate() || !FConfiguration->FieldMapController()->Validate()) return false;
  // The field map is saved before ShowSummary, so the summary counts the mapping just entered.
  FConfiguration->FieldMapController()->SaveAndNotify();
  ShowSummary();
  return true;
}

void TConvertWizard::ShowSummary() {
  // The summary tells what the steps before it hold now.
  FConfiguration->ViewsToSession();
  // The summary page is looked up by name, as Target may be followed by other pages.
  if (auto* summary = dynamic_cast<TPreviewSummaryDlg*>(FSteps[IndexOfStep(QStringLiteral("Summary"))].Page))
    summary->SetSummary(FSession->GetSummary());
  if (auto* preview = dynamic_cast<TControllerLinks*>(FConfiguration->PreviewController())) preview->RefreshForTable();
}

// The views are copied into the session first. If that fails nothing runs and FRunning stays
// false.
void TConvertWizard::Convert() {
  try {
    FConfiguration->ViewsToSession();
  } catch (const std::exception& error) {
    ShowError(ExceptionMessage(error));
    return;
  }
  TOutputDlg* output = OutputPage();
  // While FRunning is set, Next, Back, Cancel, Close and the window's close box do nothing.
  FRunning = true;
  output->SetRunning(true);
  FBack->setEnabled(false);
  output->StopButton()->setFocus();
  FRateTimer->start();
  try {
    // The run happens inside this call. An error is shown and then the same cleanup below runs as
    // after success.
    FConfiguration->ExecuteController()->Convert();
  } catch (const std::exception& error) {
    ShowError(ExceptionMessage(error));
  }
  FRateTimer->stop();
  // One last redraw after the timer stops, so the counters show the final totals rather than those
  // of the last tick.
  ShowRate();
  FRunning = false;
  output->SetRunning(false);
  FBack->setEnabled(true);
  output->CloseButton()->setFocus();
  FConfiguration->RefreshItemMap();
}

// Does nothing while the executor is not a TConvertSessionExecutor.
void TConvertWizard::ShowRate() {
  auto* executor = dynamic_cast<TConvertSessionExecutor*>(FConfiguration->ExecuteController()->Executor());
  if (!executor) return;
  const TConvertStatus& status = executor->Converter().Status();
  // The processed count is succeeded plus failed: 120 succeeded and 3 failed show as 123 rows with
  // 3 errors.
  OutputPage()->ShowRate(status.SucceededRows + status.FailedRows, status.FailedRows, status.Elapsed());
}

// Only acts during a run: it asks the execute controller to stop, marks the display name and
// enables Close.
void TConvertWizard::StopRun() {
  if (!FRunning) return;
  FConfiguration->ExecuteController()->Stop();
  QApplication::setApplicationDisplayName(QStringLiteral("QuillmarrowConvert Stop"));
  OutputPage()->CloseButton()->setEnabled(true);
}

void TConvertWizard::SaveSession() {
  try {
    FConfiguration->Agent().Save();
  } catch (const std::exception& error) {
    ShowError(ExceptionMessage(error));
  }
}

void TConvertWizard::ViewData() {
  try {
    if (auto* links = dynamic_cast<TControllerLinks*>(FConfiguration->DestSetController())) links->ShowDestData();
  } catch (const std::exception& error) {
    ShowError(ExceptionMessage(error));
  }
}

void TConvertWizard::CloseWizard() {
  if (FRunning) return;
  // A false result from SaveIfChanged keeps the wizard open.
  if (!FConfiguration->Agent().SaveIfChanged()) return;
  // FClosing tells closeEvent that the geometry was already saved.
  FClosing = true;
  SaveGeometry();
  // Clears the display name that StopRun may have set.
  QApplication::setApplicationDisplayName(QString());
  accept();
}

// Escape and Cancel both arrive here, and both are refused during a run.
void TConvertWizard::reject() {
  if (FRunning) return;
  FClosing = true;
  SaveGeometry();
  QApplication::setApplicationDisplayName(QString());
  QDialog::reject();
}

// The title-bar close box comes here without going through reject.
void TConvertWizard::closeEvent(QCloseEvent* event) {
  // A run ends before its window closes: "Stop" first.
  if (FRunning) {
    event->ignore();
    return;
  }
  if (!FClosing) {
    FClosing = true;
    SaveGeometry();
  }
  QDialog::closeEvent(event);
}

void TConvertWizard::ShowError(const QString& message) { TMessageBoxes::ShowError(this, message); }

void TConvertWizard::SaveGeometry() const {
  TRegistryStore store;
  // The geometry bytes are stored as base64 text, read back in RestoreGeometry.
  if (store.OpenKey(GeometryKey, true)) store.WriteString(GeometryValue, QString::fromLatin1(saveGeometry().toBase64()));
}

void TConvertWizard::RestoreGeometry() {
  TRegistryStore store;
  if (!store.OpenKey(GeometryKey, false) || !store.ValueExists(GeometryValue)) return;
  // Nothing is restored when the key or the value is missing, so a first start keeps the default
  // size.
  restoreGeometry(QByteArray::fromBase64(store.ReadString(GeometryValue).toLatin1()));
}

// Steps: an optional Url step, then Source, Target, Summary and Convert. Build comes last, once
// every page exists.
T1To1Wizard::T1To1Wizard(TConvertSessionObjectFactory& factory, TSessionManager* manager,
                         std::unique_ptr<TConvertTypeOptions> options, QWidget* parent)
    : TConvertWizard(factory, manager, std::move(options), parent) {
  const TConvertTypeOptions& type = Session().ConvertTypeOptions();
  // Only a source of store type "Url" gets the Url step, whose page is created by class name.
  if (FromUrl()) AddStep(QStringLiteral("Url"), QStringLiteral("Open Url"), QString(), QStringLiteral("OpenUrlDlg"));
  AddStep(QStringLiteral("Source"), FromUrl() ? QStringLiteral("Config Source") : QStringLiteral("Open Source"), type.SourceType,
          QStringLiteral("Source"));
  AddStep(QStringLiteral("Target"), QStringLiteral("Set Target"), type.DestType, QStringLiteral("Dest"));
  AddStep(QStringLiteral("Summary"), QStringLiteral("Summary"), type.DestType, QStringLiteral("Summary"));
  AddStep(QStringLiteral("Convert"), QStringLiteral("Convert Data"), type.SourceType, QStringLiteral("Convert"));
  Build();
}

bool T1To1Wizard::FromUrl() const { return Session().ConvertTypeOptions().SourceStoreType == u"Url"; }

// Each package part is attached to the page that shows its controls; Execute goes to the last
// (convert) page.
void T1To1Wizard::AttachPackages() {
  TWizardDlg* source = StepDialog(IndexOfStep(QStringLiteral("Source")));
  TWizardDlg* target = StepDialog(IndexOfStep(QStringLiteral("Target")));
  TWizardDlg* summary = StepDialog(IndexOfStep(QStringLiteral("Summary")));
  UIPackage().Part(TConvertUIPackage::SourceArea)->Attach(source);
  for (auto part : {TConvertUIPackage::DestArea, TConvertUIPackage::ItemMap, TConvertUIPackage::FieldMap})
    UIPackage().Part(part)->Attach(target);
  for (auto part : {TConvertUIPackage::Preview, TConvertUIPackage::RowsSelect, TConvertUIPackage::Misc})
    UIPackage().Part(part)->Attach(summary);
  UIPackage().Part(TConvertUIPackage::Execute)->Attach(StepDialog(StepCount() - 1));
}

bool T1To1Wizard::LeaveStep(const QString& name) {
  if (name == u"Url") return LeaveUrl();
  if (name == u"Source") return Configuration().SourceSetController()->Validate();
  return true;
}

// The wizard stays on the Url step when its page is not a TUrlStep or the URL check fails.
bool T1To1Wizard::LeaveUrl() {
  auto* step = dynamic_cast<TUrlStep*>(StepDialog(IndexOfStep(QStringLiteral("Url"))));
  if (!step || !step->CheckUrl()) return false;
  TSourceOptions& source = Session().SourceSet().SourceOptions();
  // Only a file source gets the downloaded data file; every source gets the URL as a parameter.
  if (auto* file = dynamic_cast<TFileSourceOptions*>(&source)) file->SourceFile = step->DataFile();
  source.SetParameter(QStringLiteral("Url"), step->Url());
  // After Prepare the source controller reloads from the session, so the source page shows the
  // prepared options before they are saved.
  source.Prepare();
  Configuration().SourceSetController()->LoadSessionOptions();
  Configuration().SourceSetController()->SaveAndNotify();
  return true;
}

// A saved URL session reopens on the Url step, filled with the stored URL and data file, so the
// data can be fetched again.
int T1To1Wizard::OpenedSessionStep() const {
  if (!FromUrl()) return TConvertWizard::OpenedSessionStep();
  const int url = IndexOfStep(QStringLiteral("Url"));
  if (auto* step = dynamic_cast<TUrlStep*>(StepDialog(url))) {
    const TSourceOptions& source = Session().SourceSet().SourceOptions();
    const auto* file = dynamic_cast<const TFileSourceOptions*>(&source);
    step->SetUrl(source.GetParameter(QStringLiteral("Url")), file ? file->SourceFile : QString());
  }
  return url;
}

// Steps: Open Source, an optional Source Config, Target, Summary and Convert. MultiItem is set on
// the target before the pages are created.
TNTo1Wizard::TNTo1Wizard(TConvertSessionObjectFactory& factory, TSessionManager* manager,
                         std::unique_ptr<TConvertTypeOptions> options, QWidget* parent)
    : TConvertWizard(factory, manager, std::move(options), parent) {
  const TConvertTypeOptions& type = Session().ConvertTypeOptions();
  Session().DestSet().DestOptions().MultiItem = true;
  AddStep(QStringLiteral("Open Source"), QStringLiteral("Open Source Set"), type.SourceType, QStringLiteral("SourceSet"));
  // Only file item types get the separate source configuration step.
  if (HasSourceConfig())
    AddStep(QStringLiteral("Source Config"), QStringLiteral("Config Source"), type.SourceType, QStringLiteral("SourceFirst"));
  AddStep(QStringLiteral("Target"), QStringLiteral("Set Target"), type.DestType, QStringLiteral("Dest"));
  AddStep(QStringLiteral("Summary"), QStringLiteral("Summary"), type.DestType, QStringLiteral("Summary"));
  AddStep(QStringLiteral("Convert"), QStringLiteral("Convert Data"), type.SourceType, QStringLiteral("Convert"));
  Build();
}

bool TNTo1Wizard::HasSourceConfig() const {
  return TConvertSessionObjectFactory::IsFileType(Session().SourceSet().ItemType());
}

// For an N-item source set, the choice part goes on the first page and the item part on the config
// page, or on the first page too when there is none.
void TNTo1Wizard::AttachPackages() {
  auto* source = dynamic_cast<TNItemSourceSetUIPackage*>(UIPackage().Part(TConvertUIPackage::SourceArea));
  TWizardDlg* folder = StepDialog(0);
  if (source) {
    source->ChoicePackage()->Attach(folder);
    source->ItemPackage()->Attach(HasSourceConfig() ? StepDialog(1) : folder);
  } else {
    UIPackage().Part(TConvertUIPackage::SourceArea)->Attach(folder);
  }
  TWizardDlg* target = StepDialog(IndexOfStep(QStringLiteral("Target")));
  TWizardDlg* summary = StepDialog(IndexOfStep(QStringLiteral("Summary")));
  for (auto part : {TConvertUIPackage::DestArea, TConvertUIPackage::ItemMap, TConvertUIPackage::FieldMap})
    UIPackage().Part(part)->Attach(target);
  for (auto part : {TConvertUIPackage::Preview, TConvertUIPackage::RowsSelect, TConvertUIPackage::Misc})
    UIPackage().Part(part)->Attach(summary);
  UIPackage().Part(TConvertUIPackage::Execute)->Attach(StepDialog(StepCount() - 1));
}

// With an N-item controller, leaving the first step needs a chosen folder, and leaving Source
// Config needs the item controller's check.
bool TNTo1Wizard::LeaveStep(const QString& name) {
  auto* set = dynamic_cast<TNItemSourceSetController*>(Configuration().SourceSetController());
  if (name == u"Open Source") return set ? set->FolderChosen() : Configuration().SourceSetController()->Validate();
  if (name == u"Source Config") return set ? set->SourceController().Validate() : true;
  return true;
}

namespace {

// Any exception from building or running the wizard is logged and shown against parent; the wizard
// is destroyed when the try block ends.
void RunWizard(const std::function<std::unique_ptr<TConvertWizard>()>& make, const std::function<void(TConvertWizard&)>& run,
               QWidget* parent) {
  try {
    std::unique_ptr<TConvertWizard> wizard = make();
    run(*wizard);
  } catch (const std::exception& error) {
    TLog::GetLogger().Error(QStringLiteral("TConvertWizardStarter, ") + ExceptionMessage(error));
    TMessageBoxes::ShowError(parent, ExceptionMessage(error));
  }
}

}  // namespace

// A new one-file import of type "JsonToTable", with the source store type given by the caller.
void TConvertWizardStarter::Import1To1(QWidget* parent, const QString& sourceStoreType) {
  RunWizard(
      [&] {
        auto options = TConvertTypeOptions::CreateConvertTypeOptions(QStringLiteral("JsonToTable"));
        options->SourceStoreType = sourceStoreType;
        return std::make_unique<T1To1Wizard>(FFactory, FManager, std::move(options), parent);
      },
      [](TConvertWizard& wizard) { wizard.Run(); }, parent);
}

void TConvertWizardStarter::ImportNTo1(QWidget* parent) {
  RunWizard(
      [&] {
        return std::make_unique<TNTo1Wizard>(FFactory, FManager,
                                             TConvertTypeOptions::CreateConvertTypeOptions(QStringLiteral("JsonSetToTable")), parent);
      },
      [](TConvertWizard& wizard) { wizard.Run(); }, parent);
}

// The store type is read from the session file before construction, because the constructor uses
// it to decide whether the Url step exists.
void TConvertWizardStarter::Open1To1(QWidget* parent, const QString& sessionFile) {
  RunWizard(
      [&] {
        auto options = TConvertTypeOptions::CreateConvertTypeOptions(QStringLiteral("JsonToTable"));
        options->ReadSourceStoreType(sessionFile);
        return std::make_unique<T1To1Wizard>(FFactory, FManager, std::move(options), parent);
      },
      [&](TConvertWizard& wizard) { wizard.OpenSession(sessionFile); }, parent);
}

// A saved N-to-1 session opens in a wizard of type "JsonSetToTable", at the step OpenedSessionStep
// chooses.
void TConvertWizardStarter::OpenNTo1(QWidget* parent, const QString& sessionFile) {
  RunWizard(
      [&] {
        return std::make_unique<TNTo1Wizard>(FFactory, FManager,
                                             TConvertTypeOptions::CreateConvertTypeOptions(QStringLiteral("JsonSetToTable")), parent);
      },
      [&](TConvertWizard& wizard) { wizard.OpenSession(sessionFile); }, parent);
}
