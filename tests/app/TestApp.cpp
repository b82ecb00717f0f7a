/*
 * Exercises the application singleton shared by TApp, TConvertApp, TDBConvertApp and TQuillmarrow.
 * It covers creation from the process arguments, the single shared instance, the destination
 * factories and the database and system information texts. It also checks how a failed creation is
 * reported. Before each test the AppTest fixture clears the class registry, registers the program
 * classes and attaches a recording appender to the logger. On teardown it runs any application
 * still alive so Run releases it, then resets regional settings, the registry and the log. A last
 * test checks the library versions and ODBC driver names that TVersionInfo reports.
 */
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "TestFeedback.h"
#include "TestSupport.h"
#include "access/SQLServerUniProvider.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "app/UVersionInfo.h"
#include "catalogue/UMsSqlDBDictionary.h"
#include "catalogue/UMsSqlDBHelper.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "connection/UMsSqlDBLogonOption.h"
#include "platform/UAppSettings.h"
#include "platform/ULogger.h"
#include "platform/URegionalSettings.h"
#include "platform/URttiUtil.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

// Keeps every logged line in Texts in order of arrival, so tests can check what was written and in
// which position.
class TRecordingAppender : public TLogAppender {
 public:
  void Append(const QString& text) override { Texts.append(text); }
  QStringList Texts;
};

// Registered under the SQL Server catalogue's class name in one test; its constructor always
// throws, so creating the application fails when it builds the destination dictionary.
class TBrokenDictionary : public TMsSqlDBDictionary {
 public:
  TBrokenDictionary() { throw Exception("catalogue unavailable"); }
};

class AppTest : public ::testing::Test {
 protected:
  // The registry is cleared before the program classes are registered, so extra registrations made
  // by one test do not carry into the next.
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    TLog::GetLogger().AddAppender(&Log);
  }
  // An application a test left alive is released through Run, given only the program name as
  // argument; settings, registry and log are reset afterwards so the next test starts from
  // nothing.
  void TearDown() override {
    if (TApp::Exists()) {
      TApp::SetProcessArguments({"quillmarrow"});
      TApp::Instance().Run();  // releases the object
    }
    TRegionalSettings::ResetCurrent();
    TRttiUtil::Reset();
    TLog::Finalize();
  }

  TRecordingAppender Log;
  TTestFeedback Feedback{true};  // the window's answers; what the application reports lands here
};

}  // namespace

// Before any creation, each class's Instance throws an Exception whose message names the class it
// was called through, not TApp alone.
TEST_F(AppTest, InstanceBeforeCreationRaisesPerClass) {
  ASSERT_FALSE(TApp::Exists());
  // Runs the call and returns the Exception's message, or "no error" when nothing was thrown, so
  // each expectation below compares a single string.
  const auto messageOf = [](auto call) {
    try {
      call();
    } catch (const Exception& error) {
      return error.Message();
    }
    return QString("no error");
  };
  EXPECT_EQ(messageOf([] { TApp::Instance(); }), "TApp not create.");
  EXPECT_EQ(messageOf([] { TConvertApp::Instance(); }), "TConvertApp not create.");
  EXPECT_EQ(messageOf([] { TDBConvertApp::Instance(); }), "TDBConvertApp not create.");
  EXPECT_FALSE(TApp::IsWindowMode());
}

// A program path ending "quillmarrow.exe.exe" gives the name "quillmarrow.exe", since only one
// ".exe" is removed; any argument after the program makes it a command-line run.
TEST_F(AppTest, TheObjectIsCreatedOnceWithItsKindsAndNameAndIsReleasedByRun) {
  TApp::SetProcessArguments({"/opt/quill/quillmarrow.exe.exe", "session=a.jif"});
  TQuillmarrow* app = TQuillmarrow::Instance();
  ASSERT_NE(app, nullptr);
  // A second Instance call returns the same object, and the TDBConvertApp reference to it has the
  // same address.
  EXPECT_EQ(TQuillmarrow::Instance(), app);
  EXPECT_EQ(&TDBConvertApp::Instance(), app);
  EXPECT_EQ(app->AppName(), "quillmarrow.exe");
  EXPECT_TRUE(app->IsCommandLineRun());
  // No source kind is set at start while the destination kind is MsSql; with nothing connected
  // both information texts are empty.
  EXPECT_EQ(app->SourceDBType(), "");
  EXPECT_EQ(app->DestDBType(), "MsSql");
  EXPECT_EQ(app->GetSourceDBInfo(), "");
  EXPECT_EQ(app->GetDestDBInfo(), "");
  EXPECT_NE(app->DestDBConvertObjectFactory(), nullptr);
  EXPECT_EQ(app->SessionObjectFactory()->DestDBConvertObjectFactory(), app->DestDBConvertObjectFactory());

  // Run releases the object, so Exists turns false; the first logged line is the debug start
  // message carrying the derived name.
  app->Run();
  EXPECT_FALSE(TApp::Exists());
  EXPECT_EQ(Log.Texts.value(0), "[debug]\tStart quillmarrow.exe");
}

// "QUILL.EXE" keeps its upper-case suffix, and "a.exe.bak" loses the first ".exe" wherever it
// stands, giving "a.bak"; with the program alone IsCommandLineRun is false.
TEST_F(AppTest, AppNameDropsOnlyTheFirstLowerCaseExe) {
  const struct {
    const char* Program;
    const char* AppName;
  } cases[] = {{"/usr/bin/quillmarrow", "quillmarrow"}, {"C:/tools/QUILL.EXE", "QUILL.EXE"}, {"a.exe.bak", "a.bak"}};
  for (const auto& c : cases) {
    TApp::SetProcessArguments({c.Program});
    ASSERT_NE(TQuillmarrow::Instance(), nullptr);
    EXPECT_EQ(TApp::Instance().AppName(), c.AppName);
    EXPECT_FALSE(TApp::Instance().IsCommandLineRun());
    // Releasing here lets the next case create a fresh object under its own program name.
    TApp::Instance().Run();
  }
}

// Creation builds the destination object factory with the MsSql dictionary and hands its
// connection to the convert factory, but never logs on; the source factory stays null.
TEST_F(AppTest, TheDestinationFactoryIsMadeAtStartAndBoundToItsConnectionWithoutConnecting) {
  TApp::SetProcessArguments({"quillmarrow", "x=1"});
  TQuillmarrow* app = TQuillmarrow::Instance();
  ASSERT_NE(app->DestDBObjectFactory(), nullptr);
  EXPECT_NE(dynamic_cast<TMsSqlDBDictionary*>(app->DestDBObjectFactory()->GetDictionary()), nullptr);
  EXPECT_EQ(app->DestDBConvertObjectFactory()->Connection(), app->DestDBObjectFactory()->GetConnection());
  EXPECT_EQ(app->DestDBConvertObjectFactory()->GetDBType(), "MsSql");
  EXPECT_FALSE(app->DestDBObjectFactory()->GetConnection()->IsConnected());
  EXPECT_EQ(app->SourceDBObjectFactory(), nullptr);
  EXPECT_EQ(app->GetDestDBInfo(), "");  // the connection is closed

  // Table destinations made after a switch of kind are bound to the new kind's factory.
  EXPECT_EQ(app->SessionObjectFactory()->DestDBObjectFactory(), app->DestDBObjectFactory());
  // Changing the destination kind replaces the factories, and the session factory follows, so both
  // its object and convert factories now report Sqlite.
  app->SetDestDBType("Sqlite");
  EXPECT_EQ(app->SessionObjectFactory()->DestDBObjectFactory(), app->DestDBObjectFactory());
  EXPECT_EQ(app->SessionObjectFactory()->DestDBObjectFactory()->GetDBType(), "Sqlite");
  EXPECT_EQ(app->SessionObjectFactory()->DestDBConvertObjectFactory()->GetDBType(), "Sqlite");
}

// DatabaseInfoText puts a "[Target DB]" header before the destination text and a "[Source DB]"
// block first only when the source text is not empty. Each block ends with a blank line, so two
// empty texts give the header, an empty body and the two closing CRLFs.
TEST_F(AppTest, DatabaseInformationListsTheTargetAndTheSourceOnlyWhenThereIsOne) {
  const struct {
    const char* Source;
    const char* Dest;
    const char* Text;
  } cases[] = {
      {"", "DB Type: Sqlite\r\nVersion: 3.40.1", "[Target DB]\r\nDB Type: Sqlite\r\nVersion: 3.40.1\r\n\r\n"},
      {"DB Type: MsSql\r\nVersion: 16", "DB Type: Sqlite\r\nVersion: 3",
       "[Source DB]\r\nDB Type: MsSql\r\nVersion: 16\r\n\r\n[Target DB]\r\nDB Type: Sqlite\r\nVersion: 3\r\n\r\n"},
      {"", "", "[Target DB]\r\n\r\n\r\n"},  // not logged on
  };
  for (const auto& c : cases) EXPECT_EQ(TDBConvertApp::DatabaseInfoText(c.Source, c.Dest), c.Text) << c.Dest;

  // A real logon: the destination's kind and the version its server reports; no source here.
  TApp::SetProcessArguments({"quillmarrow", "x=1"});
  TQuillmarrow* app = TQuillmarrow::Instance();
  app->SetDestDBType("Sqlite");
  // A fresh SQLite file in the test folder; LogonFromParams opens it through the destination
  // factory's logon, after which GetDestDBInfo reports the kind and the version the server gives.
  const QString database = MakeTestFolder("dbinfo") + "/info.db";
  ASSERT_TRUE(app->DestDBObjectFactory()->GetLogon()->LogonFromParams(
      TNameValueList(QStringList{"dbtype=SQLite", "sqlite_database=" + database})));
  const QString destInfo = app->GetDestDBInfo();
  EXPECT_TRUE(destInfo.startsWith("DB Type: Sqlite\r\nVersion: 3.")) << destInfo.toStdString();
  // There is still no source factory, so GetSourceDBInfo is empty and only the target block
  // appears.
  EXPECT_EQ(TDBConvertApp::DatabaseInfoText(app->GetSourceDBInfo(), destInfo), "[Target DB]\r\n" + destInfo + "\r\n\r\n");
}

// The registry is rebuilt with just the classes creation needs, mapping the dictionary name to
// TBrokenDictionary. Instance then returns null instead of throwing and passes the exception
// message to the feedback object, leaving nothing for Run to release.
TEST_F(AppTest, AFailedCreationIsReportedAndLeavesNoObject) {
  TRttiUtil::Reset();
  TRttiUtil::RegisterComponent<TSQLServerUniProvider>("SQLServerUniProvider.TSQLServerUniProvider");
  TRttiUtil::RegisterClass<TMsSqlDBLogonOption>("UMsSqlDBLogonOption.TMsSqlDBLogonOption");
  TRttiUtil::RegisterClass<TMsSqlDBHelper>("UMsSqlDBHelper.TMsSqlDBHelper");
  TRttiUtil::RegisterClass<TBrokenDictionary>("UMsSqlDBDictionary.TMsSqlDBDictionary");
  TApp::SetProcessArguments({"quillmarrow"});
  EXPECT_EQ(TQuillmarrow::Instance(&Feedback), nullptr);
  EXPECT_FALSE(TApp::Exists());
  EXPECT_EQ(Feedback.Reported, QStringList{"catalogue unavailable"});
}

// Run calls the runner given to SetWindowRunner. While it runs, IsWindowMode is true and a logged
// error sets ErrorsOccurred. HandleException reports its message through the feedback object and
// clears that flag.
TEST_F(AppTest, AWindowRunKeepsTheWindowLogsWhileItRuns) {
  const QString errorFile = TestHome() + "/data/quillmarrow/exception.log";
  // Removing the file first means the line count below only sees lines written by this run.
  QFile::remove(errorFile);
  TApp::SetProcessArguments({"quillmarrow"});
  bool ran = false;
  TQuillmarrow* app = TQuillmarrow::Instance(&Feedback);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(TApp::ExceptionFileName(), errorFile);  // the folder is named after the executable
  app->SetWindowRunner([&] {
    ran = true;
    EXPECT_TRUE(TApp::IsWindowMode());
    EXPECT_FALSE(TApp::Instance().ErrorsOccurred());
    TLog::GetLogger().Error("first problem");
    EXPECT_TRUE(TApp::Instance().ErrorsOccurred());
    TApp::Instance().HandleException("unhandled problem");
    EXPECT_FALSE(TApp::Instance().ErrorsOccurred());
  });
  app->Run();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(TApp::Exists());
  EXPECT_EQ(Feedback.Reported, QStringList{"unhandled problem"});
  // After Run the window-mode appenders are gone, leaving only the recording appender the fixture
  // added.
  EXPECT_EQ(TLog::GetLogger().Appenders().size(), 1u);  // only this test's appender is left

  const QString errors = QString::fromUtf8(ReadBytes(errorFile));
  // One CRLF per error line: the logged error and the handled exception.
  EXPECT_EQ(errors.count("\r\n"), 2);
  EXPECT_TRUE(errors.contains("] [error]\tfirst problem\r\n"));
  EXPECT_TRUE(errors.contains("] [error]\tunhandled problem\r\n"));
}

// NormalizeDBKind maps exact short forms to kind names and returns unmatched text, such as
// lower-case "sql", as given. GetSystemInfo gives three CRLF-separated lines whose language and
// decimal separator follow the current regional settings, here German (Germany) with a comma.
TEST_F(AppTest, NormalizeDBKindAndSystemInfo) {
  const struct {
    const char* Text;
    const char* Kind;
  } cases[] = {{"My", "Mysql"}, {"Ora", "Oracle"}, {"PG", "Postgres"}, {"Sql", "MsSql"},
               {"Mdb", "Access"}, {"sql", "sql"}, {"Json", "Json"}};
  for (const auto& c : cases) EXPECT_EQ(TDBConvertApp::NormalizeDBKind(c.Text), c.Kind);

  TRegionalSettings::SetCurrent(TRegionalSettings::FromLocale(QLocale("de_DE")));
  TApp::SetProcessArguments({"quillmarrow"});
  const QStringList lines = TQuillmarrow::Instance()->GetSystemInfo().split("\r\n");
  ASSERT_EQ(lines.size(), 3);
  EXPECT_FALSE(lines[0].isEmpty());
  EXPECT_EQ(lines[1], "System Language: German (Germany)");
  EXPECT_EQ(lines[2], "System Decimal Separator: ,");
}

// Libraries returns (name, version) pairs in a fixed order, and the checks below index it by that
// order: entry 1 is ODBC, 3 is PCRE2 and 5 is libpq.
TEST(VersionInfo, NamesTheLinkedLibrariesWithTheirRunningVersionsAndEachKindsDriver) {
  QStringList names;
  for (const auto& [name, version] : TVersionInfo::Libraries()) {
    names.append(name);
    EXPECT_FALSE(version.isEmpty()) << name.toStdString();
  }
  EXPECT_EQ(names, (QStringList{"Qt", "ODBC", "libssh", "PCRE2", "SQLite", "libpq"}));
  const auto libraries = TVersionInfo::Libraries();
  EXPECT_TRUE(libraries[1].second.startsWith("unixODBC 2.") && libraries[1].second.contains("(driver manager 03."))
      << libraries[1].second.toStdString();
  EXPECT_TRUE(libraries[3].second.startsWith("10.")) << libraries[3].second.toStdString();
  EXPECT_TRUE(libraries[5].second.contains(QRegularExpression("^1\\d\\.\\d+$"))) << libraries[5].second.toStdString();
  EXPECT_EQ(TVersionInfo::Version(), QUILLMARROW_VERSION);

  // The drivers Debian registers are known; a name unixODBC does not know is marked.
  TAppSettings::Current().SqliteDriver = "No Such Driver";
  EXPECT_EQ(TVersionInfo::Drivers(), (QStringList{"SQL Server: FreeTDS", "PostgreSQL: native (the libpq library, no ODBC driver)",
                                                  "SQLite: No Such Driver (not registered with unixODBC)"}));
  // TAppSettings::Current is shared, so it is restored to defaults and later tests see no changed
  // driver name.
  TAppSettings::Current() = TAppSettings();
}
