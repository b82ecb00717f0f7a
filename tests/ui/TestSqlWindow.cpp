// The SQL query window on the real widgets, in a real MDI area, against a SQLite file and the
// PostgreSQL test server: runs, results fetched as the grid scrolls, errors, Stop, files and the
// recent SQL files list, the find bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "platform/URegistryStore.h"
#include "ui/USqlResultModel.h"
#include "ui/USqlWindow.h"
#include "ui/UWindowClasses.h"

namespace {

// Types the file's name into the dialog, as a person would, and accepts it. (selectFile leaves the
// name field alone while it has the focus, and selects nothing before the dialog has listed the
// folder on its thread.)
void AcceptFile(QFileDialog* dialog, const QString& fileName) {
  // The dialog's own file name box. The test relies on Qt's widget dialog, which SetUpTestSuite
  // forces.
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(fileName);
  // Accepting after the name is set makes the dialog take the typed name, as pressing its Open or
  // Save button would.
  static_cast<QDialog*>(dialog)->accept();
}

class SqlWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without native dialogs, QFileDialog is a Qt widget dialog, so WhenModal and AcceptFile can
    // reach its children.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    RegisterProgramClasses();
    RegisterWindowClasses();
  }
  void SetUp() override {
    // Removing the store file gives every test an empty recent-files list. The recent-list
    // expectations depend on this.
    QFile::remove(TRegistryStore::StoreFileName());
    Folder = MakeTestFolder(QStringLiteral("sqlwin"));
    Area.resize(1100, 760);
    Area.show();
    // Keys reach a window's shortcuts only while it is the active one.
    Area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Area));
  }
  void TearDown() override {
    // The windows close without saving; their connections close with them.
    Boxes.Answer = false;
    Area.closeAllSubWindows();
    // Deferred deletes are run now, so the closed windows and their connections are gone before
    // the schema is dropped.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Schema is set only by LogOnPostgres, so only Postgres tests drop their schema, with cascade
    // removing the tables they made.
    if (!Schema.isEmpty()) Factory->GetConnection()->ExecSQL("drop schema " + Schema + " cascade");
  }

  // Each test gets its own database file in its fresh folder.
  void LogOnSqlite() {
    Factory = std::make_unique<TDBObjectFactory>(QStringLiteral("Sqlite"));
    Factory->GetConnection()->SetDatabase(Folder + QStringLiteral("/target.db"));
    Factory->GetConnection()->Connect();
  }
  void LogOnPostgres() {
    // Callers check for the server first with REQUIRE_PG_TEST_SERVER, as both Postgres tests do.
    const std::optional<TPgTestServer> server = PgTestServer();
    Factory = std::make_unique<TDBObjectFactory>(QStringLiteral("Postgres"));
    TConnection* connection = Factory->GetConnection();
    connection->SetServer(server->Host);
    connection->SetPort(server->Port);
    connection->SetUsername(server->User);
    connection->SetPassword(server->Password);
    connection->SetDatabase(server->Database);
    connection->Connect();
    // A unique schema per test keeps tables apart from other runs on the same server.
    Schema = UniqueName(QStringLiteral("sqlwin"));
    connection->ExecSQL(QStringLiteral("create schema ") + Schema);
  }
  // Runs the query on the factory's connection, not through the window, and returns the first
  // field of the first row as a 64-bit integer.
  qint64 Count(const QString& sql) {
    TUniQuery query(Factory->GetConnection());
    query.SetSQL(sql);
    query.Open();
    return query.Fields(0).AsLargeInt();
  }

  TSqlWindow* OpenWindow(const QString& text = QString()) {
    TSqlWindow* window = TSqlWindow::Open(&Area, Factory.get(), QString(), text);
    EXPECT_NE(window, nullptr);
    return window;
  }
  // Runs with the key a person presses and waits for the run to end.
  void RunAndWait(TSqlWindow* window, Qt::Key key = Qt::Key_F5, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The key goes to the SQL editor, where the window's run shortcuts act.
    QTest::keyClick(Child<QPlainTextEdit>(window, "memSql"), key, modifiers);
    // The run must already be marked running right after the key, and it ends later. The wait
    // allows up to 30 seconds.
    EXPECT_TRUE(window->IsRunning());
    ASSERT_TRUE(WaitFor([&] { return !window->IsRunning(); }, 30000));
  }
  static QString Messages(TSqlWindow* window) { return Child<QPlainTextEdit>(window, "memMessages")->toPlainText(); }
  static QAbstractItemModel* Grid(TSqlWindow* window) { return Child<QTableView>(window, "grdResult")->model(); }
  static QString Cell(TSqlWindow* window, int row, int column) {
    // Reads the model's display data, so the text is what the grid shows, such as "NULL" for a
    // null value.
    return Grid(window)->data(Grid(window)->index(row, column)).toString();
  }
  static QString Header(TSqlWindow* window, int column) {
    return Grid(window)->headerData(column, Qt::Horizontal).toString();
  }
  static QString Status(TSqlWindow* window) { return Child<QLabel>(window, "lblStatus")->text(); }
  // The caption as the window shows it: "[*]" becomes "*" while modified.
  static QString Caption(QWidget* window) {
    // Qt puts "*" where "[*]" stands only while the window is modified, so this rebuilds the
    // caption a person sees.
    return window->windowTitle().replace("[*]", window->isWindowModified() ? "*" : "");
  }
  static QWidget* CurrentTab(TSqlWindow* window) { return Child<QTabWidget>(window, "tabOutput")->currentWidget(); }

  TRecordedMessageBoxes Boxes;
  QMdiArea Area;
  QString Folder;
  QString Schema;
  std::unique_ptr<TDBObjectFactory> Factory;
};

}  // namespace

TEST_F(SqlWindowTest, AScriptRunsWithRowsAffectedAndItsLastResultInTheGrid) {
  LogOnSqlite();
  TSqlWindow* window = OpenWindow(QStringLiteral(
      "create table fruit (id integer primary key, name varchar(20), price decimal(6,2), note text);\n"
      "insert into fruit values (1, 'apple', 1.25, null), (2, 'pear', 0.5, 'ripe'), (3, 'fig', 3, 'two\nlines');\n"
      "update fruit set price = price * 2 where id > 1;\n"
      "select id, name, price, note from fruit order by id;"));
  // F5 runs the whole script of four statements.
  RunAndWait(window);

  const QString messages = Messages(window);
  EXPECT_TRUE(messages.contains("Statement 1 of 4 (line 1): done in")) << messages.toStdString();
  EXPECT_TRUE(messages.contains("Statement 2 of 4 (line 2): 3 rows affected in")) << messages.toStdString();
  // The text of the fig's note runs over two lines.
  EXPECT_TRUE(messages.contains("Statement 3 of 4 (line 4): 2 rows affected in")) << messages.toStdString();
  EXPECT_TRUE(messages.contains("Statement 4 of 4 (line 5): returned rows in")) << messages.toStdString();
  EXPECT_TRUE(messages.contains("4 statements ran in")) << messages.toStdString();
  EXPECT_EQ(Boxes.Errors, QStringList());

  ASSERT_EQ(Grid(window)->rowCount(), 3);
  ASSERT_EQ(Grid(window)->columnCount(), 4);
  EXPECT_EQ(Header(window, 1), "name");
  EXPECT_EQ(Cell(window, 0, 1), "apple");
  // A null shows as "NULL", and a newline inside a value shows as the ↵ sign (U+21B5), so each row
  // stays on one line.
  EXPECT_EQ(Cell(window, 0, 3), "NULL");
  EXPECT_EQ(Cell(window, 2, 3), QString::fromUtf8("two\u21B5lines"));
  // The pear's price 0.5 was doubled by the update to 1.0.
  EXPECT_EQ(Cell(window, 1, 2).toDouble(), 1.0);
  EXPECT_EQ(CurrentTab(window)->objectName(), "grdResult");
  // The last statement returned rows, so the grid tab is current and the status counts the 3 rows.
  EXPECT_TRUE(Status(window).contains("3 rows")) << Status(window).toStdString();
  SaveScreenshot(Area.activeSubWindow(), QStringLiteral("sql_window_results"));

  // Ctrl+Enter runs only the selection, and its lines are the editor's.
  auto* editor = Child<QPlainTextEdit>(window, "memSql");
  editor->appendPlainText(QStringLiteral("\ndelete from fruit where id = 3;"));
  QTextCursor cursor(editor->document()->findBlockByNumber(6));
  // Selecting from the start to the end of the block marks exactly the delete statement.
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
  RunAndWait(window, Qt::Key_Return, Qt::ControlModifier);
  // A single statement is reported without "n of m", but with its editor line.
  EXPECT_TRUE(Messages(window).contains("Statement (line 7): 1 row affected in")) << Messages(window).toStdString();
  EXPECT_EQ(Count("select count(*) from fruit"), 2);
  // The delete returns no rows, so the grid is left without columns and the messages tab is shown.
  EXPECT_EQ(Grid(window)->columnCount(), 0);
  EXPECT_EQ(CurrentTab(window)->objectName(), "memMessages");

  // A window opened to run its text at once (the database browser's way to show a table).
  TSqlWindow* shown = TSqlWindow::Open(&Area, Factory.get(), QString(), QStringLiteral("select name from fruit"), true);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->IsRunning());
  ASSERT_TRUE(WaitFor([&] { return !shown->IsRunning(); }));
  EXPECT_EQ(Grid(shown)->rowCount(), 2);
  EXPECT_FALSE(shown->IsModified());
}

TEST_F(SqlWindowTest, AFailingStatementShowsTheServersMessageAndTheStatementAndChangesNothing) {
  REQUIRE_PG_TEST_SERVER();
  LogOnPostgres();
  Factory->GetConnection()->ExecSQL("create table " + Schema + ".stock (id integer, qty integer)");
  Factory->GetConnection()->ExecSQL("insert into " + Schema + ".stock values (1, 10)");
  TSqlWindow* window = OpenWindow(QStringLiteral("select * from %1.stock;\n\nupdate %1.stock\n   set qty = qty + 1\n"
                                                 " where nosuchcolumn = 1;\ndelete from %1.stock;")
                                      .arg(Schema));
  const QString text = Child<QPlainTextEdit>(window, "memSql")->toPlainText();
  RunAndWait(window);

  const QString messages = Messages(window);
  EXPECT_TRUE(messages.contains("Statement 2 of 3 (line 3) failed: ")) << messages.toStdString();
  EXPECT_TRUE(messages.contains("column \"nosuchcolumn\" does not exist")) << messages.toStdString();
  // The failing statement is echoed with each of its lines indented by four spaces.
  EXPECT_TRUE(
      messages.contains("    update " + Schema + ".stock\n       set qty = qty + 1\n     where nosuchcolumn = 1"))
      << messages.toStdString();
  // The run stops at the failure, so the delete never runs and the table keeps its one row.
  EXPECT_TRUE(messages.contains("1 of 3 statements ran")) << messages.toStdString();
  EXPECT_EQ(CurrentTab(window)->objectName(), "memMessages");
  // One clear message in the pane, in red; no box, nothing else changed.
  auto* pane = Child<QPlainTextEdit>(window, "memMessages");
  const QTextBlock failed = pane->document()->find("failed:").block();
  // The run colours the message pane's "failed" block in red.
  EXPECT_EQ(failed.begin().fragment().charFormat().foreground().color(), QColor(0xc0, 0x10, 0x10));
  EXPECT_EQ(Boxes.Errors, QStringList());
  EXPECT_EQ(Count("select qty from " + Schema + ".stock"), 10);
  EXPECT_EQ(Count("select count(*) from " + Schema + ".stock"), 1);
  EXPECT_EQ(Child<QPlainTextEdit>(window, "memSql")->toPlainText(), text);
  EXPECT_FALSE(window->IsModified());
  // After a failure, Run is enabled again and the editor text is unchanged and not modified.
  EXPECT_TRUE(Child<QToolButton>(window, "btnRun")->isEnabled());
  // The failing statement is marked in the text until the text changes.
  auto* editor = Child<QPlainTextEdit>(window, "memSql");
  ASSERT_EQ(editor->extraSelections().size(), 1);
  // QTextCursor::selectedText gives line breaks as U+2029, so the marked text has those in place
  // of "\n".
  EXPECT_EQ(editor->extraSelections()[0].cursor.selectedText(),
            QString("update %1.stock\u2029   set qty = qty + 1\u2029 where nosuchcolumn = 1").arg(Schema));
  SaveScreenshot(Area.activeSubWindow(), QStringLiteral("sql_window_error"));
  editor->moveCursor(QTextCursor::End);
  // Any edit clears the mark on the failing statement.
  QTest::keyClicks(editor, " ");
  EXPECT_TRUE(editor->extraSelections().isEmpty());
}

TEST_F(SqlWindowTest, AMillionRowTableOpensAtOnceAndTheGridFetchesAsItScrolls) {
  LogOnSqlite();
  // The recursive CTE makes a million rows with ids from 1. Each name is "name " followed by the
  // id.
  Factory->GetConnection()->ExecSQL(
      "create table big as with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000000) "
      "select x as id, 'name ' || x as name, x * 1.5 as amount from c");
  TSqlWindow* window = OpenWindow(QStringLiteral("select * from big order by id"));
  RunAndWait(window);

  // Only the first rows came; the rest stay with the server until the grid needs them.
  EXPECT_EQ(window->ResultModel()->FetchedRows(), TSqlResultModel::FetchRows);
  EXPECT_FALSE(window->ResultModel()->AtEnd());
  EXPECT_EQ(Cell(window, 0, 1), "name 1");
  EXPECT_TRUE(Status(window).contains("256 rows fetched, more as you scroll")) << Status(window).toStdString();

  auto* grid = Child<QTableView>(window, "grdResult");
  grid->scrollToBottom();
  // Scrolling to the end makes the grid ask for more rows. The wait is for at least one more
  // batch, and the check below requires fewer than 10000, so fetching goes by batches and not by
  // the whole table.
  ASSERT_TRUE(WaitFor([&] { return window->ResultModel()->FetchedRows() >= 2 * TSqlResultModel::FetchRows; }));
  EXPECT_LT(window->ResultModel()->FetchedRows(), 10000);
  // Row 300 has id 301, because ids start at 1 and the query orders by id.
  EXPECT_EQ(Cell(window, 300, 0), "301");
  SaveScreenshot(Area.activeSubWindow(), QStringLiteral("sql_window_million_rows"));
  QApplication::processEvents();
  EXPECT_EQ(Boxes.Errors, QStringList());
  EXPECT_EQ(Messages(window).count("failed"), 0);
}

TEST_F(SqlWindowTest, StopEndsALongQueryQuicklyAndTheWindowStaysUsable) {
  REQUIRE_PG_TEST_SERVER();
  LogOnPostgres();
  TSqlWindow* window = OpenWindow(QStringLiteral("select pg_sleep(30)"));
  auto* stop = Child<QToolButton>(window, "btnStop");
  // Stop is off until a run starts, and Run is off while one runs.
  EXPECT_FALSE(stop->isEnabled());
  QTest::keyClick(Child<QPlainTextEdit>(window, "memSql"), Qt::Key_F5);
  ASSERT_TRUE(window->IsRunning());
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_FALSE(Child<QToolButton>(window, "btnRun")->isEnabled());

  // The window's thread stays free while the statement runs: a timer of its own keeps firing.
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  // At 50 ms a tick, one second gives about 20 ticks. Ten or more show that the GUI thread was not
  // blocked by the running statement.
  ticker.start(50);
  // A condition that is never true makes WaitFor spin the event loop for the full second.
  WaitFor([] { return false; }, 1000);
  EXPECT_GE(ticks, 10);
  EXPECT_TRUE(window->IsRunning());
  EXPECT_TRUE(Status(window).startsWith("Running")) << Status(window).toStdString();

  QElapsedTimer stopping;
  stopping.start();
  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return !window->IsRunning(); }, 10000));
  // pg_sleep(30) would run for 30 seconds. Stop must end it within 3.
  EXPECT_LT(stopping.elapsed(), 3000);
  EXPECT_TRUE(Messages(window).contains("Statement (line 1) stopped after")) << Messages(window).toStdString();
  EXPECT_TRUE(Messages(window).contains("Stopped after")) << Messages(window).toStdString();
  EXPECT_EQ(Boxes.Errors, QStringList());

  // The window must run again after a stop, and the new result replaces the earlier state.
  Child<QPlainTextEdit>(window, "memSql")->setPlainText(QStringLiteral("select 42 as answer"));
  RunAndWait(window);
  EXPECT_EQ(Cell(window, 0, 0), "42");
  EXPECT_EQ(Header(window, 0), "answer");

  // Closing the window in the middle of a long statement stops it too, without a wait.
  Child<QPlainTextEdit>(window, "memSql")->setPlainText(QStringLiteral("select pg_sleep(30)"));
  // Marking the text unmodified keeps the close below from asking to save.
  Child<QPlainTextEdit>(window, "memSql")->document()->setModified(false);
  QTest::keyClick(Child<QPlainTextEdit>(window, "memSql"), Qt::Key_F5);
  WaitFor([] { return false; }, 300);
  // The QPointer becomes null once the sub-window's deletion destroys the window. That is the sign
  // the close completed.
  QPointer<TSqlWindow> closing(window);
  stopping.restart();
  ASSERT_TRUE(Area.activeSubWindow()->close());
  ASSERT_TRUE(WaitFor([&] { return closing.isNull(); }, 10000));
  EXPECT_LT(stopping.elapsed(), 3000);
}

TEST_F(SqlWindowTest, FilesOpenSaveAndAskBeforeAChangeIsLost) {
  LogOnSqlite();
  const QString file = Folder + QStringLiteral("/report.sql");
  WriteBytes(file, QByteArray("select 1;\n"));

  // Opening a file puts it at the top of the recent list.
  TSqlWindow* window = TSqlWindow::Open(&Area, Factory.get(), file);
  ASSERT_NE(window, nullptr);
  QMdiSubWindow* sub = Area.activeSubWindow();
  EXPECT_EQ(window->FileName(), file);
  EXPECT_EQ(Caption(sub), "report.sql");
  EXPECT_EQ(TSqlWindow::RecentFiles(), QStringList{file});

  // A change shows in the caption; Ctrl+S writes it and the mark goes.
  auto* editor = Child<QPlainTextEdit>(window, "memSql");
  editor->moveCursor(QTextCursor::End);
  // The cursor is at the end after "select 1;\n", so the typed text becomes the second line.
  QTest::keyClicks(editor, "select 2;");
  EXPECT_TRUE(window->IsModified());
  EXPECT_EQ(Caption(sub), "report.sql*");
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(window->IsModified());
  EXPECT_EQ(Caption(sub), "report.sql");
  EXPECT_EQ(ReadBytes(file), QByteArray("select 1;\nselect 2;"));
  // Undo takes the typing back, which is a change again.
  for (int i = 0; i < 20 && editor->document()->isUndoAvailable(); ++i)
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor->toPlainText(), "select 1;\n");
  EXPECT_TRUE(window->IsModified());

  // Closing asks; "No" closes without writing.
  Boxes.Answer = false;
  // Boxes.Answer false is the "No" answer. The close succeeds and the file keeps the saved text.
  EXPECT_TRUE(sub->close());
  EXPECT_EQ(Boxes.Asked, QStringList{"Save the changes to report.sql?"});
  EXPECT_EQ(ReadBytes(file), QByteArray("select 1;\nselect 2;"));

  // An untitled window saves through the dialog, with the filter and the default extension.
  TSqlWindow* untitled = OpenWindow(QStringLiteral("select 3;"));
  // A space typed at the start of "select 3;" marks the untitled window modified.
  QTest::keyClicks(Child<QPlainTextEdit>(untitled, "memSql"), " ");
  EXPECT_TRUE(Caption(Area.activeSubWindow()).endsWith("*"));
  // The file dialog appears when the close asks to save and gets "Yes". The name without an
  // extension gets "sql" from the default suffix, giving nightly.sql.
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Sql File (*.sql)"});
    EXPECT_EQ(dialog->defaultSuffix(), "sql");
    AcceptFile(dialog, Folder + QStringLiteral("/nightly"));
  });
  Boxes.Answer = true;
  Boxes.Asked.clear();
  EXPECT_TRUE(Area.activeSubWindow()->close());
  EXPECT_EQ(Boxes.Asked.size(), 1);
  EXPECT_EQ(ReadBytes(Folder + QStringLiteral("/nightly.sql")), QByteArray(" select 3;"));
  // The saved file goes to the top of the recent list, ahead of report.sql.
  EXPECT_EQ(TSqlWindow::RecentFiles(), (QStringList{Folder + QStringLiteral("/nightly.sql"), file}));

  // A file that cannot be read: one message and no window.
  const int windows = static_cast<int>(Area.subWindowList().size());
  EXPECT_EQ(TSqlWindow::Open(&Area, Factory.get(), Folder + QStringLiteral("/missing.sql")), nullptr);
  ASSERT_EQ(Boxes.Errors.size(), 1);
  EXPECT_TRUE(Boxes.Errors[0].startsWith("Cannot open the SQL file " + Folder + "/missing.sql: "))
      << Boxes.Errors[0].toStdString();
  EXPECT_EQ(Area.subWindowList().size(), windows);

  // A file that cannot be written: one message, the window keeps its file and its change.
  TSqlWindow* readOnly = TSqlWindow::Open(&Area, Factory.get(), file);
  ASSERT_NE(readOnly, nullptr);
  // Removing write permission from the folder and the file makes the save fail. Permissions are
  // restored before any assertion, so a failed assertion cannot leave the folder unwritable.
  QFile::setPermissions(Folder, QFile::ReadOwner | QFile::ExeOwner);
  QFile::setPermissions(file, QFile::ReadOwner);
  QTest::keyClicks(Child<QPlainTextEdit>(readOnly, "memSql"), "-- x");
  const bool saved = readOnly->Save();
  QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  if (!saved) {  // root may write anyway
    // This is the second error: the first came from missing.sql above.
    ASSERT_EQ(Boxes.Errors.size(), 2);
    EXPECT_TRUE(Boxes.Errors[1].startsWith("Cannot save the SQL file " + file + ": ")) << Boxes.Errors[1].toStdString();
    EXPECT_TRUE(readOnly->IsModified());
    EXPECT_EQ(readOnly->FileName(), file);
    EXPECT_EQ(ReadBytes(file), QByteArray("select 1;\nselect 2;"));
  }
}

TEST_F(SqlWindowTest, TheRecentListKeepsTheTenLatestFilesFirstAndTheDialogChoosesOne) {
  LogOnSqlite();
  QStringList files;
  // Twelve files are opened, then the sixth again. The list keeps the ten latest, newest first:
  // q6, q12, q11 down to q7, then q5, q4, q3. So q1 and q2 drop out, and files[2] (q3) is last.
  for (int i = 1; i <= 12; ++i) {
    files << Folder + QStringLiteral("/q%1.sql").arg(i);
    WriteBytes(files.last(), QByteArray("select 1"));
  }
  for (const QString& file : files) ASSERT_NE(TSqlWindow::Open(&Area, Factory.get(), file), nullptr);
  ASSERT_NE(TSqlWindow::Open(&Area, Factory.get(), files[5]), nullptr);
  const QStringList recent = TSqlWindow::RecentFiles();
  ASSERT_EQ(recent.size(), 10);
  EXPECT_EQ(recent[0], files[5]);
  EXPECT_EQ(recent[1], files[11]);
  EXPECT_EQ(recent[9], files[2]);
  TRegistryStore store;
  // The list is stored under a registry-style key with entries "File1" and onward, and the newest
  // one is "File1".
  ASSERT_TRUE(store.OpenKey("Software\\Varnholt\\Quillmarrow\\SqlFileList", false));
  EXPECT_EQ(store.ReadString("File1"), files[5]);

  // The open dialog starts in the folder of the latest file and gives back the one chosen.
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Sql File (*.sql)"});
    EXPECT_EQ(dialog->defaultSuffix(), "sql");
    // The open dialog starts in the folder of the newest file in the list, which is the test
    // folder.
    EXPECT_EQ(dialog->directory().absolutePath(), Folder);
    AcceptFile(dialog, files[2]);
  });
  EXPECT_EQ(TSqlWindow::ChooseSqlFile(&Area), files[2]);
  WhenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  // Cancelling the dialog gives an empty name.
  EXPECT_EQ(TSqlWindow::ChooseSqlFile(&Area), QString());
}

TEST_F(SqlWindowTest, FindBarHighlightingAndNoLogon) {
  // Without a logon the window opens, says why it cannot run, and keeps Run off.
  TSqlWindow* window = TSqlWindow::Open(
      &Area, nullptr, QString(), QStringLiteral("SELECT name FROM t -- names\nwhere name = 'Select' or id = 42;"));
  ASSERT_NE(window, nullptr);
  auto* editor = Child<QPlainTextEdit>(window, "memSql");
  // Without a factory, F5 starts nothing and the status says why.
  QTest::keyClick(editor, Qt::Key_F5);
  EXPECT_FALSE(window->IsRunning());
  EXPECT_EQ(Status(window), "Not logged on: log on to run SQL.");
  EXPECT_FALSE(Child<QToolButton>(window, "btnRun")->isEnabled());

  // Keywords, comments, texts and numbers have their colours.
  const QTextBlock first = editor->document()->firstBlock();
  const QList<QTextLayout::FormatRange> formats = first.layout()->formats();
  ASSERT_FALSE(formats.isEmpty());
  EXPECT_EQ(formats[0].start, 0);
  // The first range covers "SELECT", six characters from position 0, in bold. The last range on
  // that line is the comment, in italics.
  EXPECT_EQ(formats[0].length, 6);
  EXPECT_EQ(formats[0].format.fontWeight(), QFont::Bold);
  EXPECT_TRUE(formats.last().format.fontItalic());        // the comment
  // Only where, 'Select', or and 42 are formatted on the second line: names such as name and id
  // are not.
  EXPECT_EQ(first.next().layout()->formats().size(), 4);  // where, 'Select', or, 42

  // Ctrl+F opens the bar on the selected word; Enter finds onwards, wrapping; Shift+Enter back.
  editor->moveCursor(QTextCursor::Start);
  // Selecting "SELECT" before Ctrl+F puts that word in the find box.
  editor->moveCursor(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
  QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
  auto* find = Child<QLineEdit>(window, "edtFind");
  ASSERT_TRUE(find->isVisible());
  EXPECT_TRUE(find->hasFocus());
  EXPECT_EQ(find->text(), "SELECT");
  QTest::keyClick(find, Qt::Key_Return);
  // The first line has 27 characters plus a newline, so the second line starts at 28. The S of
  // 'Select' is 14 characters in, at 42. The search ignores letter case here.
  EXPECT_EQ(editor->textCursor().selectionStart(), 42);  // 'Select', letter case ignored
  QTest::keyClick(find, Qt::Key_Return);
  // Searching onwards from 42 finds no later match, so it wraps to 0.
  EXPECT_EQ(editor->textCursor().selectionStart(), 0);
  QTest::keyClick(find, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(editor->textCursor().selectionStart(), 42);
  QTest::mouseClick(Child<QCheckBox>(window, "chkMatchCase"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>(window, "btnFindNext"), Qt::LeftButton);
  // With match case on, "SELECT" matches only at 0.
  EXPECT_EQ(editor->textCursor().selectionStart(), 0);
  find->selectAll();
  QTest::keyClicks(find, "nothing like it");
  EXPECT_TRUE(Status(window).contains("\"nothing like it\" not found.")) << Status(window).toStdString();
  // A search with no match sets a style sheet on the find box as well as the status text.
  EXPECT_FALSE(find->styleSheet().isEmpty());
  SaveScreenshot(Area.activeSubWindow(), QStringLiteral("sql_window_find"));
  QTest::keyClick(find, Qt::Key_Escape);
  // Escape hides the bar and gives focus back to the editor. Searching and highlighting do not
  // mark the text modified.
  EXPECT_FALSE(find->isVisible());
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_FALSE(window->IsModified());
}
