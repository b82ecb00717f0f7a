// The import wizards on the real widgets, headless: the steps of both wizards, the navigation with
// the keyboard, a run into a SQLite file with its progress, a Stop, the save flow on "Close", and a
// reopened session. The source and target pages are small stand-ins registered under the real
// class names here (only where no real class is registered), so the frame is tested on its own.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "TestFeedback.h"
#include "TestSupport.h"
#include "access/UUniQuery.h"
#include "access/UUniSqlExecutor.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UTableDestOptions.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonSourceOptions.h"
#include "model/UConvertTypeOptions.h"
#include "model/UDataConvertController.h"
#include "model/UDestTableOptions.h"
#include "model/UFolderChoiceOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/ULogger.h"
#include "platform/UNameValueList.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UConvertUIPackage.h"
#include "session/USaveSessionDialogLogic.h"
#include "session/USessionManager.h"
#include "session/USessionSaveDialogs.h"
#include "ui/UConvertWizard.h"
#include "ui/UMessageBoxes.h"
#include "ui/UOutputDlg.h"
#include "ui/USaveSessionDlg.h"
#include "ui/UUrlStep.h"
#include "ui/UWindowClasses.h"
#include "ui/UWindowFeedback.h"
#include "ui/UWizardDlg.h"

namespace {

// A page with one labelled line edit.
class TLinePage : public TWizardDlg {
 public:
  TLinePage(const char* name, const QString& label) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    auto* caption = new QLabel(label, this);
    caption->setBuddy(edit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(edit);
    layout->addStretch(1);
  }
};

// The TObject* argument is ignored, so the constructor fits the creator signature that
// RegisterStandIn wraps; the edit's name "edtDataFile" is the one the JSON source package below
// looks up.
struct TSourcePage : TLinePage {
  explicit TSourcePage(TObject*) : TLinePage("edtDataFile", "Data file (stand-in source page)") {}
};
struct TTargetPage : TLinePage {
  explicit TTargetPage(TObject*) : TLinePage("edtDestTable", "Table (stand-in target page)") {}
};
struct TFolderPage : TLinePage {
  explicit TFolderPage(TObject*) : TLinePage("edtFolder", "Folder (stand-in folder page)") {}
};
// The URL lives in the line edit, while the data file is kept only in the File field, which SetUrl
// fills.
struct TUrlPage : TLinePage, TUrlStep {
  explicit TUrlPage(TObject*) : TLinePage("edtUrl", "URL (stand-in URL page)") {}
  QLineEdit* Edit() const { return findChild<QLineEdit*>("edtUrl"); }
  // A URL step passes whenever the edit holds any text; the URL's form is not checked.
  bool CheckUrl() override { return !Edit()->text().isEmpty(); }
  QString Url() const override { return Edit()->text(); }
  // Empty until SetUrl has been called.
  QString DataFile() const override { return File; }
  void SetUrl(const QString& url, const QString& dataFile) override {
    Edit()->setText(url);
    File = dataFile;
  }
  QString File;
};

// Attach looks in the dialog for the line edit named at construction; Edit stays nullptr until
// then, and also when the dialog has no child of that name.
struct TLinePackage : TUIPackage {
  explicit TLinePackage(const char* name) : Name(name) {}
  void Attach(TObject* dialog) override { Edit = dynamic_cast<QWidget*>(dialog)->findChild<QLineEdit*>(Name); }
  const char* Name;
  QLineEdit* Edit = nullptr;
};

// The stand-in steps keep one value each: the data file (a JSON Lines file) and the table.
class TLineController : public TDataConvertController {
 public:
  void CreateView() override { FEdit = static_cast<TLinePackage*>(UIPackage())->Edit; }
  // A step fails while its edit is missing or empty, which is why Return on the fresh first step
  // leaves the wizard on step 0.
  bool CheckModel() override { return FEdit && !FEdit->text().isEmpty(); }

 protected:
  QLineEdit* FEdit = nullptr;
};

struct TSourceController : TLineController {
  // The model gets the typed path plus a fixed DataItem, so the summary and the saved session
  // carry the path as SourceFile.
  void ViewToModel() override {
    auto& json = dynamic_cast<TJsonSourceOptions&>(*Model());
    json.SourceFile = FEdit->text();
    json.DataItem = "[]";
  }
  void ModelToView() override { FEdit->setText(dynamic_cast<TJsonSourceOptions&>(*Model()).SourceFile); }
};

struct TDestController : TLineController {
  // The load type is always Append, so each run adds rows to t: a second 25-record run takes the
  // count from 25 to 50.
  void ViewToModel() override {
    auto& table = dynamic_cast<TTableDestOptions&>(*Model()).TableOptions();
    table.DestTable = FEdit->text();
    table.LoadType = TDestTableOptions::Append;
  }
  void ModelToView() override { FEdit->setText(dynamic_cast<TTableDestOptions&>(*Model()).TableOptions().DestTable); }
};

struct TFolderController : TLineController {
  // The filter is always "*.json", so only JSON files in the chosen folder take part.
  void ViewToModel() override {
    auto& choice = dynamic_cast<TFolderChoiceOptions&>(*Model());
    choice.DataFolder = FEdit->text();
    choice.Filter = "*.json";
  }
  void ModelToView() override { FEdit->setText(dynamic_cast<TFolderChoiceOptions&>(*Model()).DataFolder); }
  bool CheckModel() override { return dynamic_cast<TFolderChoiceOptions&>(*Model()).FileCount() > 0; }
};

// Any class already registered under the name is removed first, and the creator ignores its owner
// argument; make's raw pointer is handed over to a unique_ptr, so the caller of the creator owns
// the object.
template <class T>
void RegisterStandIn(const QString& name, std::function<TObject*()> make) {
  // The stand-in takes the real class's place: these tests drive the wizard, not the steps.
  TRttiUtil::Unregister(name);
  TRttiUtil::RegisterCreator(name, typeid(T), [make](TObject*) { return std::unique_ptr<TObject>(make()); });
}

void RegisterStandIns() {
  RegisterStandIn<TSourcePage>("UOpenJsonDlg.TOpenJsonDlg", [] { return new TSourcePage(nullptr); });
  RegisterStandIn<TTargetPage>("USetTableDlg.TSetTableDlg", [] { return new TTargetPage(nullptr); });
  RegisterStandIn<TFolderPage>("UOpenFolderDlg.TOpenFolderDlg", [] { return new TFolderPage(nullptr); });
  RegisterStandIn<TUrlPage>("UOpenUrlDlg.TOpenUrlDlg", [] { return new TUrlPage(nullptr); });
  RegisterStandIn<TLinePackage>("UJsonSourceUIPackage.TJsonSourceUIPackage", [] { return new TLinePackage("edtDataFile"); });
  RegisterStandIn<TLinePackage>("UTableDestUIPackage.TTableDestUIPackage", [] { return new TLinePackage("edtDestTable"); });
  RegisterStandIn<TPartUIPackage>("UFieldMapUIPackage.TFieldMapUIPackage", [] { return new TPartUIPackage; });
  RegisterStandIn<TLinePackage>("UFolderChoiceUIPackage.TFolderChoiceUIPackage", [] { return new TLinePackage("edtFolder"); });
  RegisterStandIn<TSourceController>("UJsonSourceController.TJsonSourceController", [] { return new TSourceController; });
  RegisterStandIn<TDestController>("UTableDestController.TTableDestController", [] { return new TDestController; });
  RegisterStandIn<TFolderController>("UFolderChoiceController.TFolderChoiceController", [] { return new TFolderController; });
}

// The save flow's questions, answered by the test.
struct TAnswers : TSessionSaveDialogs {
  // Each question is recorded, and the answer is whatever Yes holds at that moment, so tests set
  // it before clicking "Close".
  bool AskYesNo(const QString& question) override {
    Questions.append(question);
    return Yes;
  }
  // No window is shown: the test's SaveAs name is put into the dialog logic and its Accept
  // decides; a rejected name gives Cancel, and Accept's message is dropped.
  TSaveDialogResult ShowSaveDialog(TSaveSessionDialogLogic& dialog) override {
    dialog.FileName = SaveAs;
    QString message;
    return dialog.Accept(&message) ? TSaveDialogResult::Ok : TSaveDialogResult::Cancel;
  }
  // Errors are only collected; this file never inspects them.
  void ShowError(const QString& message) override { Errors.append(message); }
  void ShowBatchDialogForSession(TLogonBatchFileCreator*, const QString&) override {}
  bool Yes = false;
  QString SaveAs;
  QStringList Questions;
  QStringList Errors;
};

// The folder lies under the current directory and is created on each call; mkpath also succeeds
// when it exists already.
QString ScreenshotFolder() {
  const QString folder = QDir::currentPath() + "/screenshots";
  QDir().mkpath(folder);
  return folder;
}

// Pending events are processed first so that layout and painting are up to date before the window
// is grabbed.
void Screenshot(QWidget& window, const QString& name) {
  QApplication::processEvents();
  window.grab().save(ScreenshotFolder() + "/" + name + ".png");
}

class ConvertWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = MakeTestFolder("wizard");
    TRttiUtil::Reset();
    RegisterProgramClasses();
    RegisterWindowClasses();
    RegisterStandIns();
    TApp::SetProcessArguments({"quillmarrow"});
    Messages.clear();
    TMessageBoxes::SetHandler([this](TMessageKind, const QString&, const QString& text, const QString&) {
      Messages.append(text);
      return false;
    });
    Manager.SetDialogs(&Answers);
  }
  // Handler, caches, registry and log are reset so the next test starts from nothing this one left
  // behind.
  void TearDown() override {
    TMessageBoxes::SetHandler(nullptr);
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TRttiUtil::Reset();
    TLog::Finalize();
  }

  // Runs body in a window run of the application, logged on to a SQLite file with a table t.
  void InWindowRun(const std::function<void(TConvertSessionObjectFactory&, TUniSqlExecutor&)>& body) {
    // The body runs inside the application's window run; Run is called before this method returns,
    // so the by-reference captures stay valid.
    TQuillmarrow* app = TQuillmarrow::Instance(&Feedback);
    ASSERT_NE(app, nullptr);
    app->SetWindowRunner([&] {
      app->SetDestDBType("Sqlite");
      TNameValueList params(QStringList{"dbtype=SQLite", "database=" + Folder + "/out.db"});
      // ASSERT inside the lambda returns only from the lambda, so the body is skipped when the
      // logon to out.db in the test folder fails.
      ASSERT_TRUE(app->DestDBObjectFactory()->GetLogon()->LogonFromParams(params));
      auto* sql = app->DestDBObjectFactory()->GetSqlExecutor();
      // "if not exists" lets a second window run in the same folder reuse t and the rows already
      // in it.
      sql->Execute("create table if not exists t(id integer, name text)");
      body(static_cast<TConvertSessionObjectFactory&>(*app->SessionObjectFactory()), *sql);
    });
    app->Run();
  }

  // Records get ids 1 to records and names "n<i>"; with 25 the file is in25.json holding 25 lines,
  // the name the summary check looks for.
  QString DataFile(int records) {
    QByteArray lines;
    for (int i = 1; i <= records; ++i) lines += QString("{\"id\":%1,\"name\":\"n%1\"}\n").arg(i).toUtf8();
    const QString file = Folder + QString("/in%1.json").arg(records);
    WriteBytes(file, lines);
    return file;
  }

  // count(*) is read as text and then turned into an int.
  static int Count(TUniSqlExecutor& sql) {
    TUniQuery query(sql.Connection());
    query.SetSQL("select count(*) from t");
    query.Open();
    return query.Fields(0).AsString().toInt();
  }

  // An empty from leaves SourceStoreType empty, as the N-to-1 cases use it.
  static std::unique_ptr<TConvertTypeOptions> Type(const QString& convertType, const QString& from = {}) {
    auto options = TConvertTypeOptions::CreateConvertTypeOptions(convertType);
    options->SourceStoreType = from;
    return options;
  }

  template <class T>
  static T* Child(TConvertWizard& wizard, const char* name) {
    T* child = wizard.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // Keys go to the focused widget, or to the wizard when nothing has focus, the way a keyboard
  // user's Return would land.
  static void Key(TConvertWizard& wizard, Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &wizard, key);
  }

  QString Folder;
  TWindowFeedback Feedback;
  TSessionManager Manager;
  TAnswers Answers;
  QStringList Messages;
};

}  // namespace

// Each case builds its wizard through a lambda so each row gets a fresh one; a URL source adds an
// "Url" step in front of the three file steps.
TEST_F(ConvertWizardTest, EachWizardShowsItsStepsAndHidesBackOnTheFirst) {
  InWindowRun([&](TConvertSessionObjectFactory& factory, TUniSqlExecutor&) {
    struct {
      std::function<std::unique_ptr<TConvertWizard>()> Make;
      QStringList Names;
      QStringList Descriptions;
    } const cases[] = {
        {[&] { return std::make_unique<T1To1Wizard>(factory, &Manager, Type("JsonToTable", "File")); },
         {"Source", "Target", "Summary", "Convert"},
         {"Open Source", "Set Target", "Summary", "Convert Data"}},
        {[&] { return std::make_unique<T1To1Wizard>(factory, &Manager, Type("JsonToTable", "Url")); },
         {"Url", "Source", "Target", "Summary", "Convert"},
         {"Open Url", "Config Source", "Set Target", "Summary", "Convert Data"}},
        {[&] { return std::make_unique<TNTo1Wizard>(factory, &Manager, Type("JsonSetToTable")); },
         {"Open Source", "Source Config", "Target", "Summary", "Convert"},
         {"Open Source Set", "Config Source", "Set Target", "Summary", "Convert Data"}},
    };
    for (const auto& row : cases) {
      // The step names identify the failing row in the report.
      SCOPED_TRACE(row.Names.join(",").toStdString());
      auto wizard = row.Make();
      // Right after Start the first step is current: list row 0, its description in the list, its
      // name as the window title, Back hidden and Next shown.
      wizard->Start();
      QStringList names, descriptions;
      for (int i = 0; i < wizard->StepCount(); ++i) {
        names.append(wizard->StepName(i));
        descriptions.append(wizard->StepDescription(i));
      }
      EXPECT_EQ(names, row.Names);
      EXPECT_EQ(descriptions, row.Descriptions);
      auto* steps = Child<QListWidget>(*wizard, "lstSteps");
      EXPECT_EQ(steps->currentRow(), 0);
      EXPECT_EQ(steps->currentItem()->text(), row.Descriptions[0]);
      EXPECT_EQ(wizard->windowTitle(), row.Names[0]);
      EXPECT_FALSE(Child<QPushButton>(*wizard, "btnBack")->isVisible());
      EXPECT_TRUE(Child<QPushButton>(*wizard, "btnNext")->isVisible());
      if (row.Names[0] == "Url") Screenshot(*wizard, "wizard-1to1-url-step");
      wizard->close();
    }
  });
}

TEST_F(ConvertWizardTest, AOneToOneImportRunsSavesClosesAndReopensOnTheSummary) {
  const QString data = DataFile(25);
  const QString sessionFile = Folder + "/orders.jif";
  InWindowRun([&](TConvertSessionObjectFactory& factory, TUniSqlExecutor& sql) {
    {
      T1To1Wizard wizard(factory, &Manager, Type("JsonToTable", "File"));
      wizard.Start();
      // A step that does not validate keeps the wizard on it.
      Key(wizard, Qt::Key_Return);
      EXPECT_EQ(wizard.CurrentStep(), 0);

      QTest::keyClicks(Child<QLineEdit>(wizard, "edtDataFile"), data);
      Key(wizard, Qt::Key_Return);
      ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Target");
      EXPECT_TRUE(Child<QPushButton>(wizard, "btnBack")->isVisible());
      QTest::keyClicks(Child<QLineEdit>(wizard, "edtDestTable"), "t");
      // Clicking Next moves on just as Return did on the previous step.
      QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
      ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Summary");
      EXPECT_TRUE(Child<QLabel>(wizard, "lblSummary")->text().contains("in25.json"));
      // The summary defaults to 50 allowed errors, and the skip-rows box only shows for the "Part"
      // load type.
      EXPECT_EQ(Child<QSpinBox>(wizard, "edtErrorsToAllow")->value(), 50);
      EXPECT_FALSE(Child<QSpinBox>(wizard, "edtSkipRows")->isVisible());
      Child<QComboBox>(wizard, "cbbLoadRowsType")->setCurrentText("Part");
      EXPECT_TRUE(Child<QSpinBox>(wizard, "edtSkipRows")->isVisible());
      // "All" is restored so the run loads every record and the count below is exactly 25.
      Child<QComboBox>(wizard, "cbbLoadRowsType")->setCurrentText("All");
      Screenshot(wizard, "wizard-1to1-summary");

      // The count is checked right after the click, so the run has finished by the time the click
      // returns.
      QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
      ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Convert");
      EXPECT_EQ(Count(sql), 25);
      const QString output = Child<QPlainTextEdit>(wizard, "memOutput")->toPlainText();
      EXPECT_TRUE(output.startsWith("Converting...")) << output.toStdString();
      EXPECT_TRUE(output.contains("Total Convert Records: 25"));
      // All 25 of 25 records gives the full bar and "100 %".
      EXPECT_EQ(Child<QProgressBar>(wizard, "pbProgress")->value(), 25);
      EXPECT_EQ(Child<QLabel>(wizard, "lblPercent")->text(), "100 %");
      EXPECT_EQ(Child<QLabel>(wizard, "lblErrors")->text(), "Errors so far: 0");
      EXPECT_FALSE(Child<QPushButton>(wizard, "btnStop")->isEnabled());
      EXPECT_TRUE(Child<QPushButton>(wizard, "btnClose")->isEnabled());
      EXPECT_FALSE(Child<QPushButton>(wizard, "btnNext")->isVisible());
      Screenshot(wizard, "wizard-1to1-convert-done");

      // "Close" on the changed session asks; "Yes" saves it through the save dialog.
      Answers.Yes = true;
      Answers.SaveAs = sessionFile;
      QTest::mouseClick(Child<QPushButton>(wizard, "btnClose"), Qt::LeftButton);
      ASSERT_EQ(Answers.Questions.size(), 1);
      // The question is followed by CRLF and more text, so only its start is compared.
      EXPECT_TRUE(Answers.Questions[0].startsWith("Save changed session now?\r\n"));
      EXPECT_FALSE(wizard.isVisible());
    }
    // The first wizard's scope has ended, so it has been destroyed before the file is checked and
    // the session reopened.
    ASSERT_TRUE(QFile::exists(sessionFile));
    EXPECT_TRUE(ReadBytes(sessionFile).contains("SourceFile=" + data.toUtf8()));

    // Reopened: the summary first, "Back" to the target step, and the run once more.
    T1To1Wizard reopened(factory, &Manager, Type("JsonToTable", "File"));
    // A saved session opens on the summary with every step filled from the file, including the
    // table "t".
    reopened.StartWithSession(sessionFile);
    EXPECT_EQ(reopened.StepName(reopened.CurrentStep()), "Summary");
    EXPECT_EQ(Child<QLineEdit>(reopened, "edtDestTable")->text(), "t");
    QTest::mouseClick(Child<QPushButton>(reopened, "btnBack"), Qt::LeftButton);
    EXPECT_EQ(reopened.StepName(reopened.CurrentStep()), "Target");
    // Two Returns go from Target to Summary and then run the conversion; with Append the 25
    // records are added again, giving 50.
    Key(reopened, Qt::Key_Return);
    Key(reopened, Qt::Key_Return);
    EXPECT_EQ(Count(sql), 50);
    // Unchanged since it was opened: "Close" asks nothing.
    Answers.Questions.clear();
    QTest::mouseClick(Child<QPushButton>(reopened, "btnClose"), Qt::LeftButton);
    EXPECT_TRUE(Answers.Questions.isEmpty());
    EXPECT_FALSE(reopened.isVisible());
  });
}

TEST_F(ConvertWizardTest, StopEndsTheRunBeforeItsNextRecordAndNoClosesWithoutSaving) {
  // 200000 records keep the run busy long enough for the 300 ms timer to fire while it is still
  // going.
  const QString data = DataFile(200000);
  InWindowRun([&](TConvertSessionObjectFactory& factory, TUniSqlExecutor& sql) {
    T1To1Wizard wizard(factory, &Manager, Type("JsonToTable", "File"));
    wizard.Start();
    Child<QLineEdit>(wizard, "edtDataFile")->setText(data);
    Key(wizard, Qt::Key_Return);
    Child<QLineEdit>(wizard, "edtDestTable")->setText("t");
    Key(wizard, Qt::Key_Return);
    bool runningSeen = false;
    // The timer fires during the run because the run keeps processing events; it records that Stop
    // is enabled while Close and Back are not, then presses Stop.
    QTimer::singleShot(300, &wizard, [&] {
      runningSeen = wizard.Running() && Child<QPushButton>(wizard, "btnStop")->isEnabled() &&
                    !Child<QPushButton>(wizard, "btnClose")->isEnabled() && !Child<QPushButton>(wizard, "btnBack")->isEnabled();
      Screenshot(wizard, "wizard-1to1-convert-running");
      QTest::mouseClick(Child<QPushButton>(wizard, "btnStop"), Qt::LeftButton);
    });
    // This Return starts the run from the summary and returns only once Stop has ended it.
    Key(wizard, Qt::Key_Return);
    EXPECT_TRUE(runningSeen);
    const QString output = Child<QPlainTextEdit>(wizard, "memOutput")->toPlainText();
    EXPECT_TRUE(output.contains("Stopped")) << output.toStdString();
    const int written = Count(sql);
    // Some but not all rows reached the table: the stop came in the middle of the run.
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 200000);
    Screenshot(wizard, "wizard-1to1-convert-stopped");

    // Answering No closes the wizard after the one question, without any save dialog and without
    // writing a session file.
    Answers.Yes = false;
    QTest::mouseClick(Child<QPushButton>(wizard, "btnClose"), Qt::LeftButton);
    EXPECT_EQ(Answers.Questions.size(), 1);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_FALSE(QFile::exists(Folder + "/orders.jif"));
  });
}

TEST_F(ConvertWizardTest, AFolderImportShowsEachFilesResultInTheGrid) {
  QDir().mkpath(Folder + "/set");
  for (int file = 1; file <= 3; ++file) {
    QByteArray lines;
    // File n holds ids 10n to 10n+3 named "f<n>": file 2 gives ids 20 to 23, and the three files
    // 12 rows in all.
    for (int i = 0; i < 4; ++i) lines += QString("{\"id\":%1,\"name\":\"f%2\"}\n").arg(file * 10 + i).arg(file).toUtf8();
    WriteBytes(Folder + QString("/set/part%1.json").arg(file), lines);
  }
  // Named to sort last: the folder step reads its first file as the sample.
  WriteBytes(Folder + "/set/zbroken.json", "{\"id\": 1,\n  oops\n");
  InWindowRun([&](TConvertSessionObjectFactory& factory, TUniSqlExecutor& sql) {
    TNTo1Wizard wizard(factory, &Manager, Type("JsonSetToTable"));
    wizard.Start();
    EXPECT_FALSE(Child<QPushButton>(wizard, "btnBack")->isVisible());
    QTest::keyClicks(Child<QLineEdit>(wizard, "edtFolder"), Folder + "/set");
    Key(wizard, Qt::Key_Return);
    // The collected messages explain a rejected folder step in the failure report.
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Source Config") << Messages.join("\n").toStdString();
    // The folder step fills the source step with a sample file from the folder.
    EXPECT_TRUE(Child<QLineEdit>(wizard, "edtDataFile")->text().endsWith(".json"));
    Key(wizard, Qt::Key_Return);
    QTest::keyClicks(Child<QLineEdit>(wizard, "edtDestTable"), "t");
    Key(wizard, Qt::Key_Return);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Summary");
    Key(wizard, Qt::Key_Return);
    ASSERT_EQ(wizard.StepName(wizard.CurrentStep()), "Convert");
    EXPECT_EQ(Count(sql), 12);
    auto* grid = Child<QTableWidget>(wizard, "grdItems");
    // Four rows: three good files and the broken one; the texts are sorted because the grid's row
    // order is not relied on.
    ASSERT_EQ(grid->rowCount(), 4);
    QStringList results;
    for (int row = 0; row < grid->rowCount(); ++row)
      results.append(grid->item(row, 0)->text() + "=" + grid->item(row, 1)->text() + "/" + grid->item(row, 2)->text());
    results.sort();
    // A failed file shows "Failed" with an empty count.
    EXPECT_EQ(results.join(" "), "part1.json=Success/4 part2.json=Success/4 part3.json=Success/4 zbroken.json=Failed/")
        << results.join(" ").toStdString();
    const QString output = Child<QPlainTextEdit>(wizard, "memOutput")->toPlainText();
    EXPECT_TRUE(output.contains("Total 4 files")) << output.toStdString();
    Screenshot(wizard, "wizard-nto1-convert-done");
    Answers.Yes = false;
    QTest::mouseClick(Child<QPushButton>(wizard, "btnClose"), Qt::LeftButton);
    EXPECT_FALSE(wizard.isVisible());
  });
}

// Runs the save dialog on its own, without a window run; the message box handler from SetUp still
// records what it says.
TEST_F(ConvertWizardTest, TheSaveDialogChecksTheNameBeforeItCloses) {
  TSaveSessionDialogLogic logic;
  logic.Caption = "Save Session (From : /data/orders.json  To : DB: out.db, Table: orders)";
  logic.FileFilter = "1 To 1 Json Import Session (*.jif)|*.jif";
  logic.DefaultExtension = "jif";
  TSaveSessionDlg dialog(logic);
  dialog.show();
  // OK with no file name shows this exact message and keeps the dialog open.
  QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  EXPECT_EQ(Messages, QStringList{"Please choose/enter Sessoin file."});
  EXPECT_TRUE(dialog.isVisible());
  QTest::keyClicks(dialog.FileNameEdit(), "my orders");
  Screenshot(dialog, "save-session-dialog");
  // The second button closes with OkAndMakeBatchFile; the blank in "my orders" became an
  // underscore, the default extension was appended, and the file has been created in a Quillmarrow
  // folder.
  QTest::mouseClick(dialog.findChild<QPushButton*>("btnSaveAndMakeBatchFile"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Result(), TSaveDialogResult::OkAndMakeBatchFile);
  EXPECT_TRUE(logic.FileName.endsWith("/Quillmarrow/my_orders.jif")) << logic.FileName.toStdString();
  EXPECT_TRUE(QFile::exists(logic.FileName));
}
