// The wizard's logic below the window: the session object factory's wizard creators, the
// controllers of one session wired by the view configuration, the rows and run options of the
// summary step, and the convert step's run. The source and destination steps are stand-ins
// registered under the real class names, so the wiring is tested without their windows.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

#include "TestFeedback.h"
#include "TestSupport.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "access/UUniSqlExecutor.h"
#include "access/UUniQuery.h"
#include "engine/UConvertOutputer.h"
#include "json/UJsonNodeCache.h"
#include "model/UControllerLinks.h"
#include "model/UConvertMiscController.h"
#include "model/UConvertMiscOptions.h"
#include "model/UConvertRowsSelectController.h"
#include "model/UConvertRowsSelectOptions.h"
#include "model/UConvertTypeOptions.h"
#include "model/UDestOptions.h"
#include "model/UDestSetOptions.h"
#include "model/UFileMasksStep.h"
#include "model/UFolderChoiceOptions.h"
#include "model/USourceOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UNameValueList.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionExecuteController.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UConvertSessionViewConfiguration.h"
#include "session/UConvertUIPackage.h"
#include "session/UDestSetController.h"
#include "session/UFieldMapConvertController.h"
#include "session/USourceSetController.h"
#include "destination/UTableDestOptions.h"
#include "mapping/UFieldMapController.h"
#include "model/UDestTableOptions.h"

namespace {

// One list shared by every recording controller and by TRecordingRules: each appends its call
// here, so a test can check the order of calls across several controllers. The static lives for
// the whole program, so SetUp clears it before each test.
QStringList& Calls() {
  static QStringList calls;
  return calls;
}

// A step dialog stand-in: remembers the name it was created by.
struct TFakeDlg : TObject {
  // Name holds the class name the creator was registered under, with its T prefix, so a test can
  // see which dialog the factory chose.
  explicit TFakeDlg(QString name) : Name(std::move(name)) {}
  QString Name;
};

// Keeps only the last attached dialog, so one type can serve every UI package name registered
// below.
struct TFakePackage : TUIPackage {
  void Attach(TObject* dialog) override { Dialog = dialog; }
  TObject* Dialog = nullptr;
};

// A step controller stand-in that says what happened to it.
class TFakeController : public TDataConvertController, public TControllerLinks {
 public:
  // FName prefixes each entry in Calls, for example "source.ViewToModel".
  explicit TFakeController(QString name) : FName(std::move(name)) {}
  void ViewToModel() override { Calls().append(FName + ".ViewToModel"); }
  void ModelToView() override { Calls().append(FName + ".ModelToView"); }
  // The call is recorded before the answer, so a test sees that a step was asked even when it then
  // fails; Valid is true unless a test sets it.
  bool CheckModel() override {
    Calls().append(FName + ".CheckModel");
    return Valid;
  }
  void SetSourceSet(TSourceSetOptions*) override { Calls().append(FName + ".SetSourceSet"); }
  void RefreshForSource() override { Calls().append(FName + ".RefreshForSource"); }
  void RefreshForTable() override { Calls().append(FName + ".RefreshForTable"); }
  // The user changed the step (a real step's model is then prepared; these models have no file).
  void UserChanged() {
    // The model is updated before OnChange fires, so anything that reacts to the change reads the
    // new values.
    ViewToModel();
    // OnChange is empty until the configuration wires this controller; without it only the model
    // is updated.
    if (OnChange) OnChange();
  }
  bool Valid = true;

 private:
  QString FName;
};

template <class T>
void Register(const QString& name, std::function<T*()> make) {
  // Unregisters first, so registering a name again, as some tests do after RegisterStandIns,
  // replaces the old creator.
  TRttiUtil::Unregister(name);
  // The creator ignores its TObject argument and wraps the new object in a unique_ptr, so the
  // caller owns what is made.
  TRttiUtil::RegisterCreator(name, typeid(T), [make](TObject*) { return std::unique_ptr<TObject>(make()); });
}

// Registers fakes under the program's unit-qualified class names. Every UI package name makes a
// TFakePackage, the source, destination and folder controllers make TFakeController objects named
// source, dest and folder, and each step dialog makes a TFakeDlg named after its class.
void RegisterStandIns() {
  for (const char* name : {"UJsonSourceUIPackage.TJsonSourceUIPackage", "UTableDestUIPackage.TTableDestUIPackage",
                           "UFolderChoiceUIPackage.TFolderChoiceUIPackage", "UFieldMapUIPackage.TFieldMapUIPackage",
                           "UGridPreviewUIPackage.TGridPreviewUIPackage", "UConvertRowsSelectUIPackage.TConvertRowsSelectUIPackage",
                           "UConvertMiscUIPackage.TConvertMiscUIPackage", "UConvertExecuteUIPackage.TConvertExecuteUIPackage",
                           "UNItemConvertExecuteUIPackage.TNItemConvertExecuteUIPackage"})
    Register<TFakePackage>(name, [] { return new TFakePackage; });
  Register<TFakeController>("UJsonSourceController.TJsonSourceController", [] { return new TFakeController("source"); });
  Register<TFakeController>("UTableDestController.TTableDestController", [] { return new TFakeController("dest"); });
  Register<TFakeController>("UFolderChoiceController.TFolderChoiceController", [] { return new TFakeController("folder"); });
  for (const char* name : {"OpenJsonDlg", "OpenFolderDlg", "SetTableDlg", "PreviewSummaryDlg", "SimpleSummaryDlg", "OutputDlg",
                           "OutputAllDlg"}) {
    const QString dialog = QLatin1String(name);
    // Builds both names from one word: OpenJsonDlg gives the key UOpenJsonDlg.TOpenJsonDlg and the
    // name TOpenJsonDlg.
    Register<TFakeDlg>("U" + dialog + ".T" + dialog, [dialog] { return new TFakeDlg("T" + dialog); });
  }
}

class WizardControllersTest : public ::testing::Test {
 protected:
  // The registry is reset, then the program's classes are registered, then the fakes; because
  // Register unregisters first, the fakes replace the program's creators of the same names. Calls
  // is cleared last, so registration leaves nothing in it.
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    RegisterStandIns();
    Calls().clear();
  }
  // Clears both caches, resets the registry and finalizes the log, so the next test starts without
  // this test's nodes, line counts or creators.
  void TearDown() override {
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TRttiUtil::Reset();
    TLog::Finalize();
  }

  static std::unique_ptr<TConvertTypeOptions> Type(const QString& convertType) {
    return TConvertTypeOptions::CreateConvertTypeOptions(convertType);
  }
  // Returns the message of any std::exception, or an empty string when call returns normally, so
  // an empty result means success.
  static QString ErrorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const std::exception& error) {
      return ExceptionMessage(error);
    }
    return {};
  }
};

}  // namespace

// Each row gives an item type and a step. The single EXPECT compares either the dialog name or,
// when the call threw, the error text.
TEST_F(WizardControllersTest, StepDialogsAreCreatedByItemTypeAndStep) {
  TJsonToDBSessionObjectFactory factory;
  struct {
    const char* ItemType;
    const char* Step;
    const char* Dialog;  // or the start of the error
  } const cases[] = {
      {"Json", "Source", "TOpenJsonDlg"},         {"JsonSet", "SourceFirst", "TOpenJsonDlg"},
      {"JsonSet", "SourceSet", "TOpenFolderDlg"}, {"Table", "Dest", "TSetTableDlg"},
      {"Table", "Summary", "TPreviewSummaryDlg"}, {"Json", "Summary", "TSimpleSummaryDlg"},
      {"JsonSet", "Convert", "TOutputAllDlg"},    {"Json", "Convert", "TOutputDlg"},
      {"Json", "Dest", "Error ItemType/DlgType: Json/Dest"}, {"Json", "SourceSet", "Error ItemType/DlgType: Json/SourceSet"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.ItemType) + "/" + row.Step);
    QString made;
    const QString error = ErrorOf([&] {
      // The cast to a reference throws std::bad_cast if another type comes back, and ErrorOf
      // reports that as an error.
      auto dialog = factory.CreateStepDialog(row.ItemType, row.Step, nullptr);
      made = dynamic_cast<TFakeDlg&>(*dialog).Name;
    });
    EXPECT_EQ(error.isEmpty() ? made : error, QString(row.Dialog));
  }
}

// The single-item and the set convert type each get their own source set and execute controllers.
// Types this factory cannot build raise errors that name the method and quote the convert type
// text.
TEST_F(WizardControllersTest, CreatorsFollowTheShapeAndNameTheConvertTypeWhenThereIsNone) {
  TJsonToDBSessionObjectFactory factory;
  auto oneToOne = Type("JsonToTable");
  auto nToOne = Type("JsonSetToTable");
  EXPECT_NE(dynamic_cast<T1ItemSourceSetController*>(factory.NewSourceSetController(*oneToOne).get()), nullptr);
  EXPECT_NE(dynamic_cast<TNItemSourceSetController*>(factory.NewSourceSetController(*nToOne).get()), nullptr);
  EXPECT_NE(dynamic_cast<TNItemSourceSetUIPackage*>(factory.NewSourceAreaUIPackage(*nToOne).get()), nullptr);
  // The set type still has a single-item destination set.
  EXPECT_NE(dynamic_cast<T1ItemDestSetController*>(factory.NewDestSetController(*nToOne).get()), nullptr);
  auto execute = factory.NewExcuteController(*nToOne);
  EXPECT_NE(dynamic_cast<TNItemConvertSessionExecuteController*>(execute.get()), nullptr);
  // The JsonToTable execute controller is not the N-item kind.
  EXPECT_EQ(dynamic_cast<TNItemConvertSessionExecuteController*>(factory.NewExcuteController(*oneToOne).get()), nullptr);
  auto fieldMap = factory.NewFieldMapController(*oneToOne);
  // The field map controller for a table destination wraps rules of class
  // TTableFieldMapController.
  EXPECT_EQ(TRttiUtil::ClassName(typeid(dynamic_cast<TFieldMapConvertController&>(*fieldMap).Rules())),
            "TTableFieldMapController");

  // A set on the destination side only (TableToJsonSet) has no shape this program builds.
  auto other = Type("TableToJsonSet");
  const QString text = other->ConvertTypeText();
  EXPECT_EQ(ErrorOf([&] { factory.NewSourceSetController(*other); }),
            "TConvertSessionObjectFactory.NewSourceSetController Error ConvertTypeOptions: " + text);
  EXPECT_EQ(ErrorOf([&] { factory.NewExecuteUIPackage(*other); }),
            "TConvertSessionObjectFactory.NewExecuteUIPackage Error ConvertTypeOptions: " + text);
  // For a type it cannot build, the item map controller is null rather than an error.
  EXPECT_EQ(factory.NewItemMapController(*other), nullptr);
  auto noTable = Type("JsonToJson");
  EXPECT_EQ(ErrorOf([&] { factory.NewFieldMapController(*noTable); }),
            "TConvertSessionObjectFactory.NewFieldMapController Error ConvertTypeOptions: " + noTable->ConvertTypeText());
  // An unknown source type fails in the class lookup, and the message names the source type and
  // the kind of class asked for.
  EXPECT_EQ(ErrorOf([&] { factory.NewSourceController("Xml"); }),
            "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: Xml/SourceController");
}

TEST_F(WizardControllersTest, TheConfigurationBindsEachStepToItsModelAndPassesChangesOn) {
  TJsonToDBSessionObjectFactory factory;
  auto session = factory.NewSession(Type("JsonToTable"));
  auto package = factory.NewConvertUIPackage(session->ConvertTypeOptions());
  auto configuration = factory.NewViewConfiguration(*session, *package, nullptr);

  const auto& controllers = configuration->Controllers();
  // Eight controllers in all; the test relies on the source set being first and misc last.
  ASSERT_EQ(controllers.size(), 8u);
  EXPECT_EQ(controllers[0], configuration->SourceSetController());
  EXPECT_EQ(controllers[7], configuration->MiscController());
  auto& sourceSet = dynamic_cast<T1ItemSourceSetController&>(*configuration->SourceSetController());
  auto& destSet = dynamic_cast<T1ItemDestSetController&>(*configuration->DestSetController());
  // Each step's model is the very object inside the session, checked by address, so an edit in a
  // step lands in the session directly.
  EXPECT_EQ(sourceSet.SourceController().Model(), &session->SourceSet().SourceOptions());
  EXPECT_EQ(destSet.DestController().Model(), &session->DestSet().DestOptions());
  EXPECT_EQ(sourceSet.SourceController().UIPackage(), package->Part(TConvertUIPackage::SourceArea));
  EXPECT_EQ(configuration->RowsSelectController()->Model(), &session->RowsSelect());
  EXPECT_EQ(configuration->MiscController()->Model(), &session->Misc());
  // Wiring alone passes the source set to the destination controller.
  EXPECT_TRUE(Calls().contains("dest.SetSourceSet"));

  Calls().clear();
  // A source change updates its own model and then makes the destination refresh for the new
  // source, and nothing else.
  dynamic_cast<TFakeController&>(sourceSet.SourceController()).UserChanged();
  EXPECT_EQ(Calls(), (QStringList{"source.ViewToModel", "dest.RefreshForSource"}));

  Calls().clear();
  // Only the recording controllers write to Calls, so just source and dest show up, in that order.
  configuration->ViewsToSession();
  EXPECT_EQ(Calls(), (QStringList{"source.ViewToModel", "dest.ViewToModel"}));
  Calls().clear();
  configuration->SessionToViews();
  EXPECT_EQ(Calls(), (QStringList{"source.ModelToView", "dest.ModelToView"}));

  // A step that does not validate keeps the wizard where it is: later steps are not asked.
  dynamic_cast<TFakeController&>(destSet.DestController()).Valid = false;
  Calls().clear();
  // Validation stops at the first step that fails, so the steps after dest are never asked.
  EXPECT_FALSE(configuration->ValidateViews());
  EXPECT_EQ(Calls(), (QStringList{"source.CheckModel", "dest.CheckModel"}));
}

TEST_F(WizardControllersTest, AFolderSessionSplitsItsSourceBetweenTheFolderAndTheFileSteps) {
  TJsonToDBSessionObjectFactory factory;
  auto session = factory.NewSession(Type("JsonSetToTable"));
  auto package = factory.NewConvertUIPackage(session->ConvertTypeOptions());
  auto configuration = factory.NewViewConfiguration(*session, *package, nullptr);
  auto& set = dynamic_cast<TNItemSourceSetController&>(*configuration->SourceSetController());
  auto& parts = dynamic_cast<TNItemSourceSetUIPackage&>(*package->Part(TConvertUIPackage::SourceArea));
  // The folder choice controller and the file controller each get their own part of the N-item
  // source area package.
  EXPECT_EQ(set.ChoiceController().UIPackage(), parts.ChoicePackage());
  EXPECT_EQ(set.SourceController().UIPackage(), parts.ItemPackage());
  auto& nSet = dynamic_cast<TNItemSourceSetOptions&>(session->SourceSet());
  EXPECT_EQ(set.ChoiceController().Model(), &nSet.Choice());
  EXPECT_EQ(set.SourceController().Model(), &nSet.SourceOptions());

  // The folder step's "Next" with a folder the choice refuses goes no further.
  dynamic_cast<TFakeController&>(set.ChoiceController()).Valid = false;
  Calls().clear();
  // FolderChosen reads the folder step into its model and checks it; when the check fails it
  // returns false and nothing further runs.
  EXPECT_FALSE(set.FolderChosen());
  EXPECT_EQ(Calls(), (QStringList{"folder.ViewToModel", "folder.CheckModel"}));
}

namespace {

// Holds the rows step controls as plain fields. User sets all three fields at once and then fires
// OnUserChange, as a user edit would.
struct TRowsControls : TUIPackage, TConvertRowsSelectControls {
  void Attach(TObject*) override {}
  QString LoadRowsType() const override { return Type; }
  void SetLoadRowsType(const QString& type) override {
    // Acts like a list with two items: any other text, such as "PART", leaves the current
    // selection unchanged.
    if (type == "All" || type == "Part") Type = type;
  }
  int LoadRows() const override { return Rows; }
  void SetLoadRows(int rows) override { Rows = rows; }
  int SkipRows() const override { return Skip; }
  void SetSkipRows(int rows) override { Skip = rows; }
  void SetPartVisible(bool visible) override { PartVisible = visible; }
  void User(const QString& type, int rows, int skip) {
    Type = type;
    Rows = rows;
    Skip = skip;
    OnUserChange();
  }
  QString Type = "All";
  int Rows = 0;
  int Skip = 0;
  bool PartVisible = true;
};

// Keeps every shown message in Messages, so the tests can check both the count and the text.
struct TMiscControls : TUIPackage, TConvertMiscControls {
  void Attach(TObject*) override {}
  int ErrorsToAllow() const override { return Errors; }
  void SetErrorsToAllow(int count) override { Errors = count; }
  QString LogFile() const override { return Log; }
  void SetLogFile(const QString& fileName) override { Log = fileName; }
  void ShowMessage(const QString& text) override { Messages.append(text); }
  int Errors = 0;
  QString Log;
  QStringList Messages;
};

}  // namespace

TEST_F(WizardControllersTest, RowsShowTheirNumbersOnlyForPartAndAllStoresNoCount) {
  TConvertRowsSelectOptions options;
  TRowsControls controls;
  TConvertRowsSelectController controller;
  controller.SetModel(&options);
  controller.Init(&controls);
  // With the options as they are constructed, loading hides the part fields.
  controller.LoadSessionOptions();
  EXPECT_FALSE(controls.PartVisible);

  controls.User("Part", 100, 5);
  EXPECT_TRUE(controls.PartVisible);
  EXPECT_EQ(options.LoadRowsType, "Part");
  EXPECT_EQ(options.LoadRows, 100);
  // Switching to All clears the row count to 0 but keeps the skip count of 5.
  controls.User("All", 100, 5);
  EXPECT_FALSE(controls.PartVisible);
  EXPECT_EQ(options.LoadRows, 0);
  EXPECT_EQ(options.SkipRows, 5);

  // "PART" from a file selects the window but no list item.
  options.LoadRowsType = "PART";
  options.LoadRows = 7;
  controller.LoadSessionOptions();
  EXPECT_EQ(controls.Type, "All");
  EXPECT_TRUE(controls.PartVisible);
  // The count of 7 still reaches the controls, even though the type text matched no list item.
  EXPECT_EQ(controls.Rows, 7);
}

TEST_F(WizardControllersTest, TheLogFileStartsWithTheDaysFileAndMustBeWritable) {
  TConvertMiscOptions options;
  TMiscControls controls;
  TConvertMiscController controller;
  controller.SetModel(&options);
  controller.Init(&controls);
  // Init alone proposes the default log file name, before any options are loaded.
  EXPECT_EQ(controls.Log, TConvertMiscOptions::DefaultLogFileName());
  controller.LoadSessionOptions();
  EXPECT_EQ(controls.Errors, 50);
  EXPECT_EQ(controls.Log, TConvertMiscOptions::DefaultLogFileName()) << "a new session keeps the proposal";

  const QString bad = "/nonexistent-folder-of-the-test/run.log";
  // An unusable path gives exactly one message naming it and clears both the field and the option,
  // so a bad name is never kept.
  controls.OnLogFileChosen(bad);
  ASSERT_EQ(controls.Messages.size(), 1);
  EXPECT_TRUE(controls.Messages[0].startsWith("Can not create log file \"" + bad + "\": "));
  EXPECT_TRUE(controls.Messages[0].endsWith(", please select another file."));
  EXPECT_EQ(controls.Log, "");
  EXPECT_EQ(options.LogFile, "");

  const QString good = MakeTestFolder("misc") + "/run.log";
  WriteBytes(good, "kept\n");
  // An existing file is accepted without being emptied; its text is still "kept".
  controls.OnLogFileChosen(good);
  EXPECT_EQ(options.LogFile, good);
  EXPECT_EQ(ReadBytes(good), "kept\n");
}

namespace {

// One object serves as the package, the progress view and the message list, so every progress
// value and log line the controller sends can be read back from its fields.
struct TExecuteControls : TUIPackage, TConvertExecuteControls, TProgressView, TMessageListView {
  void Attach(TObject*) override {}
  TProgressView* ProgressView() override { return this; }
  TMessageListView* MessageList() override { return this; }
  int BarMaximum() const override { return Maximum; }
  void SetBarMaximum(int maximum) override { Maximum = maximum; }
  void SetBarPosition(int position) override { Position = position; }
  QString Message() const override { return LastMessage; }
  void SetMessage(const QString& text) override { LastMessage = text; }
  void SetStatus(const QString&) override {}
  void SetPercent(const QString& text) override { Percent = text; }
  void AddLine(const QString& text) override { Lines.append(text); }
  void Clear() override { Lines.clear(); }
  int Maximum = 0;
  int Position = 0;
  QString LastMessage;
  QString Percent;
  QStringList Lines;
};

}  // namespace

TEST_F(WizardControllersTest, TheConvertStepRunsTheSessionIntoItsLogAndStopsBeforeTheNextRecord) {
  const QString folder = MakeTestFolder("execute");
  QByteArray lines;
  // Ten JSON objects, one per line, so a full run converts ten records.
  for (int i = 1; i <= 10; ++i) lines += QString("{\"id\":%1}\n").arg(i).toUtf8();
  WriteBytes(folder + "/in.json", lines);
  WriteBytes(folder + "/s.jif", ("[Load]\nConvertType=JsonToTable\nSourceType=Json\nDestType=Table\nSourceFile=" + folder +
                                 "/in.json\nDataItem=[]\nDestTable=t\nLoadType=0\nErrorsToAllow=50\nLogFile=" + folder +
                                 "/run.log\n")
                                    .toUtf8());
  TTestFeedback window(true);
  TQuillmarrow* app = TQuillmarrow::Instance(&window);
  ASSERT_NE(app, nullptr);
  TApp::SetProcessArguments({"quillmarrow"});
  // The work runs in the window runner started by app->Run() below, so the database and the
  // session are used while the app is running.
  app->SetWindowRunner([&] {
    app->SetDestDBType("Sqlite");
    TNameValueList params(QStringList{"dbtype=SQLite", "database=" + folder + "/out.db"});
    // The destination is an SQLite file in the test folder, and table t is created before the run
    // writes into it.
    ASSERT_TRUE(app->DestDBObjectFactory()->GetLogon()->LogonFromParams(params));
    app->DestDBObjectFactory()->GetSqlExecutor()->Execute("create table t(id integer)");
    auto& factory = static_cast<TConvertSessionObjectFactory&>(*app->SessionObjectFactory());
    auto session = factory.LoadSession(folder + "/s.jif");
    TExecuteControls controls;
    auto controller = factory.NewExcuteController(session->ConvertTypeOptions());
    auto& execute = dynamic_cast<TConvertSessionExecuteController&>(*controller);
    execute.SetSession(session.get());
    execute.Init(&controls);

    // The first run converts all ten records, its first line is "Converting...", the percent ends
    // at 100, and the lines also go to run.log.
    EXPECT_TRUE(execute.Convert());
    EXPECT_EQ(controls.Lines.value(0), "Converting...");
    EXPECT_TRUE(controls.Lines.contains("Total Convert Records: 10")) << controls.Lines.join('\n').toStdString();
    EXPECT_EQ(controls.Percent, "100 %");
    EXPECT_TRUE(ReadBytes(folder + "/run.log").contains("] Converting..."));

    // "Stop" arrives while the window handles its events after record 4.
    int records = 0;
    // Counts the event-processing calls and requests Stop at the fourth, so the run must end with
    // four records and report Stopped.
    window.OnProcessEvents = [&] {
      if (++records == 4) execute.Stop();
    };
    // Convert still returns true after a stop.
    EXPECT_TRUE(execute.Convert());
    window.OnProcessEvents = nullptr;
    EXPECT_TRUE(controls.Lines.contains("Stopped"));
    EXPECT_TRUE(controls.Lines.contains("Total Convert Records: 4")) << controls.Lines.join('\n').toStdString();
    EXPECT_FALSE(execute.Running());
  });
  app->Run();
}

namespace {

// A grid for the column map: rows are not needed, only that there is one.
struct TGridPackage : TUIPackage, TFieldMapView {
  void Attach(TObject*) override {}
  int RowCount() const override { return 0; }
  TFieldMapRow Row(int) const override { return {}; }
  void SetRow(int, const TFieldMapRow&) override {}
  void SetRows(const QList<TFieldMapRow>&) override {}
  void ShowMessage(const QString&) override {}
  void FocusGrid() override {}
  void SelectRow(int) override {}
};

// Column map rules that say what they were asked; LoadMap fails as it does for a dropped table.
struct TRecordingRules : TFieldMapController {
  void RefreshForSource() override { Calls().append("map.RefreshForSource"); }
  void RefreshForTable() override { Calls().append("map.RefreshForTable"); }
  // Records the call before throwing, so the test can see that the load was tried and that the
  // error did not escape SessionToViews.
  void LoadMap() override {
    Calls().append("map.LoadMap");
    throw Exception("Table \"gone\" does not exist");
  }
  void SaveMap() override {}
  bool Validate() override { return true; }
};

// Only the rules creator is overridden; everything else comes from the JSON-to-database factory.
struct TRecordingRulesFactory : TJsonToDBSessionObjectFactory {
  std::unique_ptr<TFieldMapController> NewFieldMapRules(const TConvertTypeOptions&) const override {
    return std::make_unique<TRecordingRules>();
  }
};

}  // namespace

TEST_F(WizardControllersTest, TheColumnMapFollowsOnlyAnotherTableAndSurvivesADroppedOne) {
  // Replaces the field map package registered in SetUp with a grid, so the field map controller
  // has a view to work with.
  Register<TGridPackage>("UFieldMapUIPackage.TFieldMapUIPackage", [] { return new TGridPackage; });
  TRecordingRulesFactory factory;
  auto session = factory.NewSession(Type("JsonToTable"));
  auto package = factory.NewConvertUIPackage(session->ConvertTypeOptions());
  auto configuration = factory.NewViewConfiguration(*session, *package, nullptr);
  auto& destSet = dynamic_cast<T1ItemDestSetController&>(*configuration->DestSetController());
  auto& dest = dynamic_cast<TFakeController&>(destSet.DestController());
  // Reaches the table options inside the session's destination options, to change the table name
  // the map follows.
  TDestTableOptions& table = dynamic_cast<TTableDestOptions&>(session->DestSet().DestOptions()).TableOptions();

  // A session saved for a table dropped since loads: the map stays empty, the wizard goes on.
  table.DestTable = "gone";
  Calls().clear();
  // LoadMap throws here, yet SessionToViews must not pass the error on.
  EXPECT_NO_THROW(configuration->SessionToViews());
  EXPECT_TRUE(Calls().contains("map.LoadMap"));

  Calls().clear();
  dest.UserChanged();  // the same table, another load type: the user's map stays
  table.DestTable = "orders";
  // The first change to a new table refreshes the map once; the repeated call with the same table
  // does not.
  dest.UserChanged();
  dest.UserChanged();
  // Exactly one map call in the whole sequence: the change with the table unchanged and the repeat
  // at the end cause none.
  EXPECT_EQ(Calls().filter("map."), QStringList({"map.RefreshForTable"}));
}

TEST_F(WizardControllersTest, TheFolderStepIsGivenTheSourcesFileMasks) {
  // A dialog that also takes file masks through TFileMasksStep, so the test can read what the
  // factory gives the folder step.
  struct TMasksDlg : TObject, TFileMasksStep {
    void SetFileMasks(const QString& masks) override { Masks = masks; }
    QString Masks;
  };
  Register<TMasksDlg>("UOpenFolderDlg.TOpenFolderDlg", [] { return new TMasksDlg; });
  TJsonToDBSessionObjectFactory factory;
  auto dialog = factory.CreateStepDialog("JsonSet", "SourceSet", nullptr);
  // The masks passed to the folder step for a JSON set source.
  EXPECT_EQ(dynamic_cast<TMasksDlg&>(*dialog).Masks, "*.json;*.dat;*.*");
}
