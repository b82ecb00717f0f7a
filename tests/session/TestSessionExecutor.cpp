// The session executor inside a window run: the copy of the last run session, the batch display
// of item results, and a stop request in the middle of a folder.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "TestFeedback.h"
#include "TestSupport.h"
#include "access/UUniSqlExecutor.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "engine/UConvertOutputer.h"
#include "json/UJsonNodeCache.h"
#include "platform/ULogger.h"
#include "platform/UNameValueList.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionExecutor.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

class TGrid : public TBatchGridView {
 public:
  // Each row starts as its name and two empty cells. Cells are stored row first, then column.
  explicit TGrid(QStringList names) {
    for (const QString& name : names) Cells.append({name, "", ""});
  }
  int RowCount() const override { return static_cast<int>(Cells.size()); }
  QString CellText(int column, int row) const override { return Cells[row][column]; }
  void SetCellText(int column, int row, const QString& text) override { Cells[row][column] = text; }
  TGridColumnKind ColumnKind(int) const override { return TGridColumnKind::Text; }
  QStringList ColumnChoices(int) const override { return {}; }
  void AddColumnChoice(int, const QString&) override {}
  void SetCellColor(int, int, TCellColor) override {}
  QList<QStringList> Cells;
};

struct TLines : TOutputer {
  void Attach() override {}
  void Output(const QString& text) override { Lines.append(text); }
  QStringList Lines;
};

class SessionExecutorTest : public ::testing::Test {
 protected:
  // Class registration and the process arguments are reset for each test. TearDown clears the
  // caches and the log so that no state is carried into the next test.
  void SetUp() override {
    Folder = MakeTestFolder("executor");
    TRttiUtil::Reset();
    RegisterProgramClasses();
    TApp::SetProcessArguments({"quillmarrow"});
  }
  void TearDown() override {
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TRttiUtil::Reset();
    TLog::Finalize();
  }

  // Runs body inside a window run of the application, logged on to a SQLite file.
  void InWindowRun(const std::function<void(TDBConvertApp&)>& body) {
    // The application takes the test's feedback, so stop and cancel requests reach the run through
    // Window.
    TQuillmarrow* app = TQuillmarrow::Instance(&Window);
    ASSERT_NE(app, nullptr);
    app->SetWindowRunner([&] {
      app->SetDestDBType("Sqlite");
      TNameValueList params(QStringList{"dbtype=SQLite", "database=" + Folder + "/out.db"});
      // An ASSERT inside the lambda returns only from the lambda, so body is not run when the
      // logon fails.
      ASSERT_TRUE(app->DestDBObjectFactory()->GetLogon()->LogonFromParams(params));
      body(*app);
    });
    app->Run();
  }

  // Writes three files of four JSON lines each, 12 records in all, with f as the file number and n
  // from 0 to 3. The session converts the folder's *.json files into table t.
  QString FolderSession() {
    QDir().mkpath(Folder + "/in");
    for (int file = 1; file <= 3; ++file) {
      QByteArray lines;
      for (int i = 0; i < 4; ++i) lines += QString("{\"f\":%1,\"n\":%2}\n").arg(file).arg(i).toUtf8();
      WriteBytes(Folder + QString("/in/%1.json").arg(file), lines);
    }
    const QString session = Folder + "/folder.jin";
    WriteBytes(session, ("[Load]\nConvertType=JsonSetToTable\nSourceType=JsonSet\nDestType=Table\nDataFolder=" + Folder +
                         "/in\nFilter=*.json\nDataItem=[]\nDestTable=t\nLoadType=0\nErrorsToAllow=50\n")
                            .toUtf8());
    return session;
  }

  QString Folder;
  TTestFeedback Window{true};  // the window run's feedback, which the test hands its executors
};

}  // namespace

TEST_F(SessionExecutorTest, AWindowRunKeepsACopyOfTheSessionAndShowsEachItemsResult) {
  const QString session = FolderSession();
  InWindowRun([&](TDBConvertApp& app) {
    app.DestDBObjectFactory()->GetSqlExecutor()->Execute("create table t(f integer, n integer)");
    auto& factory = static_cast<TConvertSessionObjectFactory&>(*app.SessionObjectFactory());
    auto loaded = factory.LoadSession(session);
    TGrid grid({"1.json", "2.JSON", "3.json"});
    // The item name is in grid column 0. The expected cells show the result in column 1 and the
    // record count in column 2.
    TGridBatchOutputer batch(&grid, 0, 1, 2, -1);
    TLines lines;
    TConvertSessionExecutor executor;
    executor.SetFeedback(&Window);
    executor.SetSession(loaded.get());
    executor.SetOutputer(&lines);
    executor.SetBatchOutputer(&batch);
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ(grid.Cells[0], (QStringList{"1.json", "Success", "4"}));
    // The row named "2.JSON" gets the result for 2.json, so names are matched without regard to
    // case.
    EXPECT_EQ(grid.Cells[1], (QStringList{"2.JSON", "Success", "4"}));
    EXPECT_EQ(executor.TotalRecords(), 12);
    EXPECT_TRUE(lines.Lines.contains("Succeeded 3 files"));
    EXPECT_EQ(Window.FinishedRecords, (QList<int>{4, 4, 4}));
    EXPECT_EQ(Window.RunErrorTitles, QStringList{"Convert Has Exception."});
  });
  // After the run, a copy of the session is kept in the home data folder.
  const QString copy = TestHome() + "/data/Quillmarrow/recent.jin";
  ASSERT_TRUE(QFile::exists(copy));
  EXPECT_TRUE(ReadBytes(copy).contains("ConvertType=JsonSetToTable"));
  EXPECT_TRUE(ReadBytes(copy).contains("DataFolder=" + Folder.toUtf8() + "/in"));
}

TEST_F(SessionExecutorTest, AStopInTheSecondItemEndsItPartlyAndStartsNoOther) {
  const QString session = FolderSession();
  InWindowRun([&](TDBConvertApp& app) {
    app.DestDBObjectFactory()->GetSqlExecutor()->Execute("create table t(f integer, n integer)");
    auto& factory = static_cast<TConvertSessionObjectFactory&>(*app.SessionObjectFactory());
    // The window's event processing between records is where a Stop arrives: a call of the
    // executor's Stop, or the feedback's cancel that the run asks for.
    for (const bool byCancel : {false, true}) {
      SCOPED_TRACE(byCancel ? "cancel" : "Stop");
      app.DestDBObjectFactory()->GetSqlExecutor()->Execute("delete from t");
      auto loaded = factory.LoadSession(session);
      TLines lines;
      TConvertSessionExecutor executor;
      executor.SetFeedback(&Window);
      executor.SetSession(loaded.get());
      executor.SetOutputer(&lines);
      int records = 0;
      // Window is shared by both passes, so the cancel flag from the first pass must be cleared.
      Window.Canceled = false;
      Window.OnProcessEvents = [&] {
        // Event processing is counted once per record here. With four records in the first file,
        // the sixth call falls on the second record of the second file, which matches the total of
        // 6.
        if (++records != 6) return;
        if (byCancel)
          Window.Canceled = true;
        else
          executor.Stop();
      };
      // A stopped run still returns true. The second file counts as failed, and the third never
      // starts.
      EXPECT_TRUE(executor.Execute());
      EXPECT_EQ(executor.SucceededItems(), QStringList{Folder + "/in/1.json"});
      EXPECT_EQ(executor.FailedItems(), QStringList{Folder + "/in/2.json"});
      EXPECT_TRUE(lines.Lines.contains("Converted 2 files")) << lines.Lines.join('\n').toStdString();
      EXPECT_TRUE(lines.Lines.contains("Stopped"));
      EXPECT_EQ(executor.TotalRecords(), 6);
    }
  });
}
