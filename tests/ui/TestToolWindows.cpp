// The main window's small tools on the real widgets, headless: the "Options" dialog over a real
// config.ini, "Database Information", the live log window, the help pages and the exception file
// through the desktop, the about box and the error report of the window run. Screenshots go to
// screenshots/ in the build's tests folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "app/UQuillmarrow.h"
#include "app/UVersionInfo.h"
#include "catalogue/UTableCreator.h"
#include "connection/UDBLogonForm.h"
#include "connection/UDBObjectFactory.h"
#include "platform/UAppSettings.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/UTextCodec.h"
#include "ui/UAboutDlg.h"
#include "ui/UDatabaseInfoDlg.h"
#include "ui/UErrorReportDlg.h"
#include "ui/UHelp.h"
#include "ui/ULogWindow.h"
#include "ui/UOptionsDlg.h"
#include "ui/UWindowClasses.h"
#include "ui/UWindowFeedback.h"

namespace {

// The compiler's name as the build texts start with it ("GCC ", "Clang ").
QString CompilerName() { return TVersionInfo::Compiler().section(u' ', 0, 0) + u' '; }

// Each test starts with no config file, settings freshly loaded from nothing and a fresh debug
// log. Message boxes are recorded, not shown. TearDown resets what a saved dialog applies at once,
// so one test's changes cannot leak into the next.
class ToolWindows : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; both registrations stay in place for every test.
  static void SetUpTestSuite() {
    RegisterProgramClasses();
    RegisterWindowClasses();
  }
  void SetUp() override {
    // The file is removed before Load, so each test begins with the values that apply when no
    // config exists. Tests that need other values write the file afterwards.
    QFile::remove(TAppSettings::ConfigFileName());
    TAppSettings::Load();
    TDebugHelper::Initialize();
  }
  void TearDown() override {
    // Both the current settings and the codec's ANSI code page are reset, because OK in the
    // Options dialog changes them immediately.
    TAppSettings::Current() = TAppSettings();
    TTextCodec::SetAnsiCodePage(QString());
    TDebugHelper::Finalize();
  }

  // Raw bytes, so a test fixes the exact text, comments and key order included, that a save must
  // keep.
  static void WriteConfig(const QByteArray& text) { WriteBytes(TAppSettings::ConfigFileName(), text); }
  // Reads the file on disk, not TAppSettings::Current(), so a check proves what was actually
  // written.
  static QString ConfigValue(const QString& section, const QString& key) {
    return TIniFile(TAppSettings::ConfigFileName()).ReadString(section, key);
  }

  TRecordedMessageBoxes Boxes;  // no real message box may block a test
};

// qobject_cast yields null if the DefaultFieldType editor is some other kind of widget.
QComboBox* FieldTypeList(TOptionsDlg& dialog) {
  return qobject_cast<QComboBox*>(dialog.Editor(TConfigKey::DefaultFieldType));
}

// Replaces the whole text the way a user would: Ctrl+A selects everything, then typed keys
// overwrite the selection. For an empty text, Delete removes the selection, since typing nothing
// would leave it in place.
void ReplaceText(QWidget* editor, const QString& text) {
  // Focus comes first so the key events reach this editor.
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    QTest::keyClick(editor, Qt::Key_Delete);
  else
    QTest::keyClicks(editor, text);
}

// The lines of a log view without their time stamps and level texts.
QStringList Messages(const QString& shown) {
  QStringList messages;
  // Fields are split at tabs. section(u'\t', 2) keeps everything from the third field on, so a
  // message that contains tabs stays whole; for example "…\t[error]\tSourceOptions.PrepareConvert
  // failed" gives "SourceOptions.PrepareConvert failed". SkipEmptyParts drops the piece after a
  // trailing newline.
  for (const QString& line : shown.split(u'\n', Qt::SkipEmptyParts)) messages.append(line.section(u'\t', 2));
  return messages;
}

}  // namespace

// --- "Options" ---------------------------------------------------------------------------------

TEST_F(ToolWindows, DefaultFieldTypeOffersTheSqlServerCreatorsTypeModesAndSelectsTheDefaultType) {
  // The expected items come from the SQL Server creator itself, not from a fixed list. Only the
  // first item is pinned, as the type shown when nothing is set.
  const QStringList choices = TDBObjectFactory::CreateTableCreator("MsSql")->TypeModeChoices();
  ASSERT_EQ(choices.value(0), "nvarchar(255)");
  // Each case holds the config text, the text the combo must show and its expected currentIndex;
  // -1 means the text matched no item.
  const struct {
    QByteArray Config;
    QString Shown;
    int Index;
  } cases[] = {
      {"", "nvarchar(255)", 0},  // none set: the creator's own
      {"[DBImport]\nDefaultFieldType=" + choices[1].toUtf8() + "\n", choices[1], 1},
      {"[DBImport]\nDefaultFieldType=NVARCHAR(255)\n", "nvarchar(255)", 0},  // the list ignores case
      {"[DBImport]\nDefaultFieldType=varchar(100)\n", "varchar(100)", -1},   // not an item: shown as typed
  };
  // A new dialog is built for each case, so each one sees the config just written.
  for (const auto& c : cases) {
    WriteConfig(c.Config);
    TOptionsDlg dialog;
    QComboBox* list = FieldTypeList(dialog);
    ASSERT_NE(list, nullptr);
    // The combo is editable so that a type outside the list, such as "varchar(100)", can be
    // entered.
    EXPECT_TRUE(list->isEditable());
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items.append(list->itemText(i));
    EXPECT_EQ(items, choices);
    EXPECT_EQ(list->currentText(), c.Shown) << c.Config.toStdString();
    EXPECT_EQ(list->currentIndex(), c.Index) << c.Config.toStdString();
    // Filling the editors from the file must not count as a user change; otherwise a plain OK
    // would write the file.
    EXPECT_TRUE(dialog.Changes().empty()) << "showing is no change";
  }
}

// The steps build on each other through one config file: the type typed in the third step is the
// text the fourth dialog must show.
TEST_F(ToolWindows, OkStoresTheDefaultFieldTypeAtOnceAndCancelChangesNothing) {
  // Cancel after a change: nothing written, nothing changed.
  WhenModal<TOptionsDlg>([](TOptionsDlg* dialog) {
    FieldTypeList(*dialog)->setCurrentIndex(1);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  // Edit returns false on cancel. The file still not existing proves the changed list was never
  // written.
  EXPECT_FALSE(TOptionsDlg::Edit(nullptr));
  EXPECT_FALSE(QFileInfo::exists(TAppSettings::ConfigFileName()));

  // OK without touching the list while no type is set: the setting stays empty, so the tables of
  // other kinds keep their own text type.
  WhenModal<TOptionsDlg>([](TOptionsDlg* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
  EXPECT_TRUE(TOptionsDlg::Edit(nullptr));
  // OK with nothing changed creates no file at all.
  EXPECT_FALSE(QFileInfo::exists(TAppSettings::ConfigFileName()));
  EXPECT_EQ(TAppSettings::Current().DefaultFieldType, "");

  // A typed type: written at once and used by the next table creator. Enter in the list is OK.
  WhenModal<TOptionsDlg>([](TOptionsDlg* dialog) {
    ReplaceText(FieldTypeList(*dialog)->lineEdit(), "varchar(400)");
    // Return in the combo's line edit reaches the dialog, so it both commits the typed text and
    // accepts.
    QTest::keyClick(FieldTypeList(*dialog)->lineEdit(), Qt::Key_Return);
  });
  EXPECT_TRUE(TOptionsDlg::Edit(nullptr));
  EXPECT_EQ(ConfigValue("DBImport", "DefaultFieldType"), "varchar(400)");
  EXPECT_EQ(TAppSettings::Current().DefaultFieldType, "varchar(400)");
  // The SQLite creator picks up the new type without a reload, so the setting also applies to the
  // other kinds of table.
  EXPECT_EQ(TDBObjectFactory::CreateTableCreator("Sqlite")->DefaultType(), "varchar(400)");

  // A chosen item replaces it; a cleared text removes the setting's value.
  WhenModal<TOptionsDlg>([](TOptionsDlg* dialog) {
    EXPECT_EQ(FieldTypeList(*dialog)->currentText(), "varchar(400)");
    FieldTypeList(*dialog)->setCurrentIndex(0);
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  EXPECT_TRUE(TOptionsDlg::Edit(nullptr));
  // Choosing item 0 writes its text explicitly, even though it equals the creator's own default.
  EXPECT_EQ(ConfigValue("DBImport", "DefaultFieldType"), "nvarchar(255)");
  WhenModal<TOptionsDlg>([](TOptionsDlg* dialog) {
    ReplaceText(FieldTypeList(*dialog)->lineEdit(), QString());
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  EXPECT_TRUE(TOptionsDlg::Edit(nullptr));
  // The file yields an empty value and the current setting is empty too, so other kinds fall back
  // to their own text type again.
  EXPECT_EQ(ConfigValue("DBImport", "DefaultFieldType"), "");
  EXPECT_EQ(TAppSettings::Current().DefaultFieldType, "");
  // The errors are joined so that a failure prints every recorded message at once.
  EXPECT_TRUE(Boxes.Errors.isEmpty()) << Boxes.Errors.join("; ").toStdString();
}

// Walks every entry of ConfigIniSettings, so a declared setting without an editor, caption or page
// fails here.
TEST_F(ToolWindows, EveryDeclaredSettingHasALabelledEditorOnItsPageThatFollowsItsDeclaration) {
  // Two ODBC values are set in the file; MsSqlDriver is left out so that its default is checked
  // below.
  WriteConfig("[ODBC]\nLoginTimeout=42\nPostgresDriver=PostgreSQL ANSI\n");
  TOptionsDlg dialog;
  auto* pages = Child<QTabWidget>(&dialog, "pgcOptions");
  for (const TSettingDeclaration& setting : ConfigIniSettings) {
    const std::string name = setting.Key.toString().toStdString();
    QWidget* editor = dialog.Editor(setting.Id);
    ASSERT_NE(editor, nullptr) << name;
    EXPECT_EQ(editor->objectName(), "opt" + setting.Key.toString());
    EXPECT_EQ(editor->accessibleName(), setting.Caption.toString()) << name;
    int page = 0;
    while (page < pages->count() && !pages->widget(page)->isAncestorOf(editor)) ++page;
    ASSERT_LT(page, pages->count()) << name;
    // The Page value indexes SettingPageCaptions, so the order of the captions must match the
    // order of the page values.
    EXPECT_EQ(pages->tabText(page), SettingPageCaptions[static_cast<int>(setting.Page)].toString()) << name;
    // Only integer settings must use a spin box whose limits equal the declared Minimum and
    // Maximum.
    if (setting.Values == TSettingValues::IntegerRange) {
      auto* spin = qobject_cast<QSpinBox*>(editor);
      ASSERT_NE(spin, nullptr) << name;
      EXPECT_EQ(spin->minimum(), setting.Minimum);
      EXPECT_EQ(spin->maximum(), setting.Maximum);
    }
  }
  EXPECT_EQ(dialog.Value(TConfigKey::LoginTimeout), "42");
  EXPECT_EQ(dialog.Value(TConfigKey::PostgresDriver), "PostgreSQL ANSI");
  // This value is not in the file, so the dialog shows the default.
  EXPECT_EQ(dialog.Value(TConfigKey::MsSqlDriver), "FreeTDS");
  // The drivers unixODBC knows are offered.
  auto* drivers = qobject_cast<QComboBox*>(dialog.Editor(TConfigKey::MsSqlDriver));
  ASSERT_NE(drivers, nullptr);
  // Depends on the test machine's unixODBC setup listing this driver.
  EXPECT_GE(drivers->findText("PostgreSQL Unicode"), 0);

  // Shown only for the screenshots; each page is made current so that its own editors are drawn.
  dialog.show();
  for (int page = 0; page < pages->count(); ++page) {
    pages->setCurrentIndex(page);
    SaveScreenshot(&dialog, "options-" + pages->tabText(page).toLower());
  }
}

// The file opens with a comment line and an existing key, both of which the save must keep.
TEST_F(ToolWindows, OkSavesTheChangedSettingsInOneWriteAndTheyApplyAtOnce) {
  WriteConfig("; my settings\n[ODBC]\nSqliteDriver=SQLite\n");
  // Load is called again so that the current settings hold SqliteDriver before the dialog opens;
  // the last check proves the save left it alone.
  TAppSettings::Load();
  WhenModal<TOptionsDlg>([](TOptionsDlg* dialog) {
    auto* timeout = qobject_cast<QSpinBox*>(dialog->Editor(TConfigKey::LoginTimeout));
    ReplaceText(timeout, "45");
    ReplaceText(qobject_cast<QComboBox*>(dialog->Editor(TConfigKey::AnsiCodePage))->lineEdit(), "windows-1251");
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
  });
  EXPECT_TRUE(TOptionsDlg::Edit(nullptr));
  // Exact text: the original lines stay put, the changed key is appended to its existing section
  // and a new [Encoding] section goes at the end.
  EXPECT_EQ(QString::fromUtf8(ReadBytes(TAppSettings::ConfigFileName())),
            "; my settings\n[ODBC]\nSqliteDriver=SQLite\nLoginTimeout=45\n[Encoding]\nAnsiCodePage=windows-1251\n");
  // Both values apply at once: the current settings and the codec's code page change without a
  // reload.
  EXPECT_EQ(TAppSettings::Current().LoginTimeout, 45);
  EXPECT_EQ(TTextCodec::AnsiCodePage(), "windows-1251");
  EXPECT_EQ(TAppSettings::Current().SqliteDriver, "SQLite");
}

// Clears the SQL Server driver and types an unknown code page, then presses Return while the first
// page is current.
TEST_F(ToolWindows, ARefusedValueKeepsTheDialogOpenAtItsEditorAndWritesNothing) {
  bool stayedOpen = false;
  WhenModal<TOptionsDlg>([&](TOptionsDlg* dialog) {
    QWidget* driver = dialog->Editor(TConfigKey::MsSqlDriver);
    ReplaceText(qobject_cast<QComboBox*>(driver)->lineEdit(), QString());
    ReplaceText(qobject_cast<QComboBox*>(dialog->Editor(TConfigKey::AnsiCodePage))->lineEdit(), "klingon-7");
    Child<QTabWidget>(dialog, "pgcOptions")->setCurrentIndex(0);
    QTest::keyClick(dialog, Qt::Key_Return);
    // Read inside the callback while the modal loop still runs; a refusal leaves the dialog
    // visible.
    stayedOpen = dialog->isVisible();
    // The first refused setting in declaration order is shown, on its page.
    EXPECT_TRUE(Child<QTabWidget>(dialog, "pgcOptions")
                    ->currentWidget()
                    ->isAncestorOf(dialog->Editor(TConfigKey::AnsiCodePage)));
    // reject ends the modal loop; without it, Edit would never return.
    dialog->reject();
  });
  EXPECT_FALSE(TOptionsDlg::Edit(nullptr));
  EXPECT_TRUE(stayedOpen);
  // Only the code page message appears, so the cleared driver is not among the refused values.
  EXPECT_EQ(Boxes.Errors, QStringList{"Code page: \"klingon-7\" is no code page this system knows (for example "
                                      "windows-1251 or ISO-8859-2)."});
  // No file exists afterwards, so the cleared driver was not written either: a refusal writes
  // nothing.
  EXPECT_FALSE(QFileInfo::exists(TAppSettings::ConfigFileName()));
}

// Runs once with each answer; the recorded question box replies with Boxes.Answer.
TEST_F(ToolWindows, AChangedPassphraseIsSavedOnlyAfterTheUserAgrees) {
  for (const bool agree : {false, true}) {
    // The recorded questions are cleared so that each round counts only its own.
    Boxes.Asked.clear();
    Boxes.Answer = agree;
    bool stayedOpen = false;
    WhenModal<TOptionsDlg>([&](TOptionsDlg* dialog) {
      ReplaceText(dialog->Editor(TConfigKey::Passphrase), "new secret");
      QTest::keyClick(dialog, Qt::Key_Return);
      stayedOpen = dialog->isVisible();
      // After a "no" the dialog stays open and must be closed here; after a "yes" it has already
      // closed.
      if (stayedOpen) dialog->reject();
    });
    EXPECT_EQ(TOptionsDlg::Edit(nullptr), agree);
    EXPECT_EQ(stayedOpen, !agree);
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_TRUE(Boxes.Asked[0].contains("can no longer be read"));
    // On refusal the passphrase keeps the value loaded in SetUp when no config file existed.
    EXPECT_EQ(TAppSettings::Current().PasswordPassphrase, agree ? "new secret" : "Vh#42");
  }
}

TEST_F(ToolWindows, AConfigFileThatCannotBeWrittenGivesOneMessageAndChangesNothing) {
  const QString fileName = TAppSettings::ConfigFileName();
  // A folder at the config file's path makes the write fail even for a user who may write
  // anywhere.
  ASSERT_TRUE(QDir().mkpath(fileName + "/inside"));  // root writes anywhere, but not over a folder
  bool stayedOpen = false;
  WhenModal<TOptionsDlg>([&](TOptionsDlg* dialog) {
    ReplaceText(dialog->Editor(TConfigKey::LoginTimeout), "90");
    QTest::keyClick(dialog, Qt::Key_Return);
    stayedOpen = dialog->isVisible();
    dialog->reject();
  });
  EXPECT_FALSE(TOptionsDlg::Edit(nullptr));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(Boxes.Errors, QStringList{"Unable to write to " + fileName + "\n\nNo setting was changed."});
  // The login timeout keeps the value loaded in SetUp.
  EXPECT_EQ(TAppSettings::Current().LoginTimeout, 15);
  // The folder is removed so that the next SetUp finds a plain path again.
  QDir(fileName).removeRecursively();
}

// --- "Database Information" ---------------------------------------------------------------------

TEST_F(ToolWindows, DatabaseInformationShowsTheTextAndCopiesItWhole) {
  // The input uses CRLF line breaks, while the view and the clipboard get LF.
  const QString destInfo = "DB Type: Sqlite\r\nVersion: 3.40.1";
  bool shown = false;
  WhenModal<TDatabaseInfoDlg>([&](TDatabaseInfoDlg* dialog) {
    shown = true;
    EXPECT_EQ(Child<QPlainTextEdit>(dialog, "memInfo")->toPlainText(),
              "[Target DB]\nDB Type: Sqlite\nVersion: 3.40.1\n\n");
    // Information was given, so the not-connected label is absent.
    EXPECT_EQ(dialog->findChild<QLabel*>("lblNotConnected"), nullptr);
    SaveScreenshot(dialog, "database-information");
    // The clipboard is cleared first so that its text can only come from this click.
    QApplication::clipboard()->clear();
    QTest::mouseClick(Child<QPushButton>(dialog, "btnCopy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "[Target DB]\nDB Type: Sqlite\nVersion: 3.40.1\n\n");
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  // Show runs modally, and the callback closes it with Escape; shown proves that the dialog
  // actually opened.
  TDatabaseInfoDlg::Show(nullptr, QString(), destInfo);
  EXPECT_TRUE(shown);

  // Built directly, without being shown. With no text given, Text() still returns the header
  // followed by CRLF breaks, and the not-connected label exists.
  TDatabaseInfoDlg notConnected{QString(), QString()};
  EXPECT_EQ(notConnected.Text(), "[Target DB]\r\n\r\n\r\n");
  EXPECT_NE(notConnected.findChild<QLabel*>("lblNotConnected"), nullptr);
}

// --- "Show Log" -----------------------------------------------------------------------------------

TEST_F(ToolWindows, TheLogWindowIsOneChildWindowThatGrowsLiveFiltersClearsAndCopies) {
  // A real main window with an MDI area, shown so that the log window becomes a visible subwindow
  // for the screenshot.
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(900, 600);
  main.show();
  // Logged before the window opens, because the window must also show earlier lines.
  TLog::GetLogger().Debug("Start quillmarrow");

  TLogWindow* window = TLogWindow::Open(area);
  // A second Open returns the same window instead of adding a subwindow.
  EXPECT_EQ(TLogWindow::Open(area), window);
  EXPECT_EQ(area->subWindowList().size(), 1);
  EXPECT_EQ(Messages(window->ShownText()), QStringList{"Start quillmarrow"});

  // A run's lines arrive while the event loop runs, in batches.
  for (int i = 0; i < 5000; ++i) TLog::GetLogger().Debug(QStringLiteral("record %1 written").arg(i));
  TLog::GetLogger().Error("SourceOptions.PrepareConvert failed");
  auto* view = Child<QPlainTextEdit>(window, "memLog");
  // WaitFor keeps the event loop running until the batched lines have arrived.
  ASSERT_TRUE(WaitFor([&] { return view->blockCount() == 5002; }));
  EXPECT_TRUE(view->toPlainText().endsWith("[error]\tSourceOptions.PrepareConvert failed"));

  auto* filter = Child<QLineEdit>(window, "edtFilter");
  filter->setFocus();
  // The lower-case filter still matches "SourceOptions", so filtering ignores case and only the
  // error line remains.
  QTest::keyClicks(filter, "sourceoptions");
  ASSERT_TRUE(WaitFor([&] { return view->blockCount() == 1; }));
  EXPECT_EQ(Messages(view->toPlainText()), QStringList{"SourceOptions.PrepareConvert failed"});
  // Of the two lines logged while the filter is set, only the matching one appears, which gives
  // two blocks.
  TLog::GetLogger().Debug("SourceOptions.Done");
  TLog::GetLogger().Debug("Writer.Commit");
  ASSERT_TRUE(WaitFor([&] { return view->blockCount() == 2; }));
  SaveScreenshot(&main, "log-window");

  QApplication::clipboard()->clear();
  // Copy takes only the filtered lines on show.
  QTest::mouseClick(Child<QPushButton>(window, "btnCopy"), Qt::LeftButton);
  EXPECT_EQ(Messages(QApplication::clipboard()->text()),
            (QStringList{"SourceOptions.PrepareConvert failed", "SourceOptions.Done"}));

  QTest::mouseClick(Child<QPushButton>(window, "btnClear"), Qt::LeftButton);
  EXPECT_EQ(view->toPlainText(), "");
  // Clear also empties TDebugHelper's debug log, not just the view.
  EXPECT_EQ(TDebugHelper::GetDebugLog(), "");
  // The filter is cleared so that the next line is shown whatever its text.
  filter->clear();
  TLog::GetLogger().Debug("after clearing");
  ASSERT_TRUE(WaitFor([&] { return Messages(view->toPlainText()) == QStringList{"after clearing"}; }));

  // Closing the window detaches it from the log.
  area->closeAllSubWindows();
  // closeAllSubWindows completes through the event loop, hence the wait.
  ASSERT_TRUE(WaitFor([&] { return area->subWindowList().isEmpty(); }));
  // Processing deferred deletes destroys the window, which detaches its appender; exactly one
  // appender then remains.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TLog::GetLogger().Appenders().size(), 1u);
}

// --- "Content" and "Open Exception File" ---------------------------------------------------------

TEST_F(ToolWindows, EveryHelpPageExistsIsCopiedBesideTheProgramAndLinksOnlyToPagesThatExist) {
  // The help folder copied beside the built executable.
  const QString builtHelp = QFileInfo(QuillmarrowExecutable()).absolutePath() + "/help";
  // Captures relative link targets. The class excludes quotes, '#' and ':', so links with a scheme
  // never match, and an anchor is captured apart and ignored; for example, href="logon.html#top"
  // gives "logon.html".
  const QRegularExpression link(R"re(href="([^"#:]+)(#[^"]*)?")re");
  // The pages of "Content" and the logon dialog's topics of each kind.
  QStringList pages{THelpPages::Index,
                    THelpPages::Logon,
                    THelpPages::Wizard1To1,
                    THelpPages::WizardNTo1,
                    THelpPages::SessionsAndCommandLine,
                    THelpPages::BatchFilesAndScheduledRuns};
  // mid(1) drops the first character of each logon topic before it is used as a page name.
  for (const QString provider : {"SQL Server", "PostgreSQL", "SQLite"}) pages.append(LogonHelpTopic(provider).mid(1));
  for (const QString& page : pages) {
    const QString file = HelpFile(page);
    ASSERT_FALSE(file.isEmpty()) << page.toStdString();
    // A page may be named with or without ".html"; removing and re-adding the extension leaves
    // exactly one, so "logon.html" and "logon" both give "logon.html".
    EXPECT_TRUE(QFileInfo::exists(builtHelp + "/" + QString(page).remove(".html") + ".html")) << page.toStdString();
    const QString html = QString::fromUtf8(ReadBytes(file));
    EXPECT_TRUE(html.contains("<title>")) << page.toStdString();
    for (auto match = link.globalMatch(html); match.hasNext();) {
      const QString target = match.next().captured(1);
      // Each link is resolved against the folder of the page that contains it.
      EXPECT_TRUE(QFileInfo::exists(QFileInfo(file).absolutePath() + "/" + target))
          << page.toStdString() << " links to " << target.toStdString();
    }
  }
}

TEST_F(ToolWindows, HelpAndTheExceptionFileGoToTheDesktopOrSayWhatIsMissing) {
  // The recorded desktop collects paths instead of opening them.
  TRecordedDesktop desktop;
  OpenHelp(nullptr);
  OpenHelp(nullptr, THelpPages::Logon);
  ASSERT_EQ(desktop.Opened.size(), 2);
  // With no page named, index.html is opened.
  EXPECT_TRUE(desktop.Opened[0].endsWith("/index.html"));
  EXPECT_TRUE(desktop.Opened[1].endsWith("/logon.html"));

  // An unknown page opens nothing and gives exactly one error.
  OpenHelp(nullptr, "no-such-page");
  EXPECT_EQ(desktop.Opened.size(), 2);
  ASSERT_EQ(Boxes.Errors.size(), 1);
  EXPECT_TRUE(Boxes.Errors[0].startsWith("The help page \"no-such-page.html\" is missing."))
      << Boxes.Errors[0].toStdString();

  const QString exceptionFile = TApp::ExceptionFileName();
  // The file is removed so that the first call finds none and only informs.
  QFile::remove(exceptionFile);
  OpenExceptionFile(nullptr);
  EXPECT_EQ(desktop.Opened.size(), 2);
  EXPECT_EQ(Boxes.Informed,
            QStringList{"There is no exception file yet: no error has been logged to \"" + exceptionFile + "\"."});
  // Once a line has been appended, the file exists and goes to the desktop as the third path.
  AppendLogLine(exceptionFile, "[error]\tsomething failed");
  OpenExceptionFile(nullptr);
  EXPECT_EQ(desktop.Opened.value(2), exceptionFile);

  // A desktop that cannot open the file: one message naming it.
  TDesktop::SetHandler([](const QString&) { return false; });
  OpenExceptionFile(nullptr);
  EXPECT_EQ(Boxes.Errors.value(1), "No program of this desktop opened \"" + exceptionFile + "\".");
}

// --- "About Quillmarrow" and the update notice ---------------------------------------------------

TEST_F(ToolWindows, TheAboutBoxNamesVersionBuildAndLibrariesAndCopiesThem) {
  // The text is checked directly first, then again as the dialog's copy.
  const QString text = TAboutDlg::AboutText();
  // QUILLMARROW_VERSION is a string literal joined to its neighbours. CompilerName keeps the first
  // word and a space, so "GCC 13.2" gives "GCC ".
  EXPECT_TRUE(text.startsWith("Quillmarrow " QUILLMARROW_VERSION "\nBuild: " + CompilerName())) << text.toStdString();
  // Built from a git checkout: the commit is named.
  EXPECT_TRUE(QRegularExpression("commit \\S*[0-9a-f]{12}").match(text).hasMatch()) << text.toStdString();
  // Only the major version of each library is pinned.
  for (const char* library : {"\nQt: 6.", "\nODBC: unixODBC ", "\nlibssh: 0.", "\nPCRE2: 10."})
    EXPECT_TRUE(text.contains(library)) << library;
  EXPECT_TRUE(text.contains("\nODBC driver of SQLite: native (the SQLite library, no ODBC driver)"));
  EXPECT_TRUE(text.contains("\nSQLite: 3."));

  bool shown = false;
  WhenModal<TAboutDlg>([&](TAboutDlg* dialog) {
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "About Quillmarrow");
    EXPECT_EQ(Child<QLabel>(dialog, "lblVersion")->text(), "Quillmarrow " QUILLMARROW_VERSION);
    SaveScreenshot(dialog, "about");
    QTest::mouseClick(Child<QPushButton>(dialog, "btnCopy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    QTest::keyClick(dialog, Qt::Key_Return);  // Close is the default button
  });
  TAboutDlg::Show(nullptr);
  EXPECT_TRUE(shown);

  // ShowVersion gives one information box, not the dialog.
  TAboutDlg::ShowVersion(nullptr);
  ASSERT_EQ(Boxes.Informed.size(), 1);
  EXPECT_TRUE(Boxes.Informed[0].startsWith("You are running Quillmarrow " QUILLMARROW_VERSION " (" + CompilerName()));
}

// --- Error report -----------------------------------------------------------------------------------

TEST_F(ToolWindows, AnUnhandledErrorOfAWindowRunShowsTheReportWhoseCopyHoldsEverythingAndAScreenshot) {
  // Routes errors of the window run to the report dialog; the last test shows a plain message box
  // without it.
  InstallErrorReport();
  // Logs 50 lines more than the tail holds, so the report must cut the log.
  for (int i = 0; i < TErrorReportDlg::LogTailEntries + 50; ++i)
    TLog::GetLogger().Debug(QStringLiteral("step %1").arg(i));
  QMainWindow main;
  main.setWindowTitle("Quillmarrow");
  main.resize(640, 400);
  main.show();
  // The screenshot is removed so that the file read at the end was written by this run.
  const QString screenshot = TErrorReportDlg::ScreenshotFileName();
  QFile::remove(screenshot);

  // The application object's handler of a window run, as the guarded event loop calls it.
  TWindowFeedback feedback;
  // Only the program name is passed, so Run starts with no further arguments.
  TApp::SetProcessArguments({"quillmarrow"});
  TQuillmarrow* app = TQuillmarrow::Instance(&feedback);
  ASSERT_NE(app, nullptr);
  QString copied;
  WhenModal<TErrorReportDlg>([&](TErrorReportDlg* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Error Report");
    EXPECT_EQ(Child<QPlainTextEdit>(dialog, "memError")->toPlainText(), "Table \"orders\" vanished");
    const QStringList log = Child<QPlainTextEdit>(dialog, "memLog")->toPlainText().split(u'\n');
    // Exactly the tail count is shown, although more lines were logged.
    EXPECT_EQ(log.size(), TErrorReportDlg::LogTailEntries);
    EXPECT_TRUE(log.last().endsWith("[error]\tTable \"orders\" vanished"));  // logged before it is shown

    // Errors while the report is open join it instead of opening another.
    TErrorReportDlg::Report("a second problem");
    // Reporting the same text a second time adds it only once.
    TErrorReportDlg::Report("a second problem");
    EXPECT_EQ(dialog->Errors(), (QStringList{"Table \"orders\" vanished", "a second problem"}));

    SaveScreenshot(dialog, "error-report");
    QTest::mouseClick(Child<QPushButton>(dialog, "btnCopy"), Qt::LeftButton);
    copied = QApplication::clipboard()->text();
    // Copy saves the screenshot, and the status line names its file.
    EXPECT_TRUE(Child<QLabel>(dialog, "lblStatus")->text().contains(screenshot));
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  // The runner raises the error through HandleException as the guarded loop would; Run then opens
  // the report that the callback above handles.
  app->SetWindowRunner([] { TApp::Instance().HandleException("Table \"orders\" vanished"); });
  app->Run();
  // The reporter is unset so that later tests get plain message boxes again.
  TWindowFeedback::SetErrorReporter(nullptr);

  // The errors appear in order, separated by blank lines, before the program line.
  EXPECT_TRUE(
      copied.startsWith("Quillmarrow error report\n\nError:\nTable \"orders\" vanished\n\na second problem\n\n"
                        "Program: Quillmarrow " QUILLMARROW_VERSION " (" + CompilerName()))
      << copied.toStdString();
  EXPECT_TRUE(copied.contains("\nSystem: ")) << copied.toStdString();
  EXPECT_TRUE(copied.contains("\nSystem Decimal Separator: "));
  EXPECT_TRUE(copied.contains("\nDestination database: not connected\n"));
  EXPECT_TRUE(copied.contains("\nScreenshot: " + screenshot + "\n"));
  EXPECT_TRUE(copied.contains(QStringLiteral("\nLog (the last %1 entries):\n").arg(TErrorReportDlg::LogTailEntries)));
  EXPECT_TRUE(copied.endsWith("[error]\tTable \"orders\" vanished"));
  // Loaded from the path that the copy names; a null image would mean nothing readable was
  // written.
  const QImage picture(screenshot);
  ASSERT_FALSE(picture.isNull());
  EXPECT_GE(picture.width(), 640);  // the main window, drawn without the report
  EXPECT_GE(picture.height(), 400);
}

TEST_F(ToolWindows, WithoutTheInstalledReportAnErrorIsAMessageBox) {
  // With no report installed, the title and the text are joined by a blank line into one error
  // box.
  TWindowFeedback().ReportError("Error Report", "plain");
  EXPECT_EQ(Boxes.Errors, QStringList{"Error Report\n\nplain"});
}
