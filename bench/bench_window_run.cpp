// The same session into SQLite, side by side in one run: once through the command line (the
// quillmarrow executable with session=...) and twice through the window run's convert step (the
// execute controller drawing its progress on the real convert page, offscreen, with the window's
// feedback): handling pending window events at most every 20 ms, and, for comparison, after
// every record. Prints the seconds, records/s and the ratio to the command line of each route.
//
//   bench_window_run [records] [data folder]   (defaults 1000000, $QUILLMARROW_BENCH_DATA or /tmp/bench-data)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "app/UQuillmarrow.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "access/UUniSqlExecutor.h"
#include "platform/UAppSettings.h"
#include "platform/ULogger.h"
#include "platform/UNameValueList.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionExecuteController.h"
#include "session/UConvertSessionObjectFactory.h"
#include "ui/UOutputDlg.h"
#include "ui/UWindowClasses.h"
#include "ui/UWindowFeedback.h"

namespace {

// Column list for the orders table. Both databases get the same schema from it before any route
// writes, so the command line and the window run load into identical tables.
const char* Columns =
    "id integer, customer text, amount numeric, qty integer, paid integer, created timestamp, ship_date timestamp, "
    "note text, addr text, tags text";

// Runs the sqlite3 tool on one database with one statement, waits with no time limit, and returns
// its standard output trimmed. It creates the tables and counts the rows after each route.
QString Sqlite(const QString& db, const QString& sql) {
  QProcess process;
  process.start(QStringLiteral("sqlite3"), {db, sql});
  process.waitForFinished(-1);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// With a positive baseline the row adds the difference as a percentage: 12 s against a 10 s
// command line prints +20.0 %. The command line's own row passes 0, so it gets no ratio. Flushing
// shows each row while later routes still run.
void Report(const char* route, double seconds, int records, double baseline) {
  std::printf("%-58s %8.2f s %10.0f records/s", route, seconds, records / seconds);
  if (baseline > 0) std::printf("  %+6.1f %% against the command line", (seconds / baseline - 1) * 100);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // A platform the caller already chose is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/qm-window-bench-XXXXXX"));
  // The run's own user folders: the real user's registry and logs stay untouched.
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
  QApplication application(argc, argv);
  // A count that does not convert to a number becomes 0, so no line is copied.
  const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
  const QString data = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                : qEnvironmentVariable("QUILLMARROW_BENCH_DATA", QStringLiteral("/tmp/bench-data"));
  const QString work = home.path();
  const QString source = work + "/orders.jsonl";
  {
    QFile in(data + "/orders.jsonl");
    QFile out(source);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
      std::fprintf(stderr, "bench_window_run: cannot read %s (bench/gen_orders.py writes it)\n", qPrintable(in.fileName()));
      return 1;
    }
    // Copies whole lines, at most `records` of them, and stops early at the end of a shorter file.
    for (int i = 0; i < records && !in.atEnd(); ++i) out.write(in.readLine());
  }
  const QString session = work + "/orders.jif";
  QFile file(session);
  file.open(QIODevice::WriteOnly);
  // Both routes run this session file: the copied source, the orders table and a log file in the
  // work folder.
  file.write(("[Load]\nConvertType=JsonToTable\nSourceType=Json\nDestType=Table\nSourceStoreType=File\nSourceFile=" + source +
              "\nDataItem=[]\nSublevel=1\nDestTable=orders\nLoadType=0\nLoadRowsType=All\nErrorsToAllow=0\nLogFile=" + work +
              "/window.log\n")
                 .toUtf8());
  file.close();
  std::printf("== %d records of bench/gen_orders.py into SQLite\n", records);

  // The command line.
  const QString cmdDb = work + "/cmdline.db";
  // The table is created before the timer starts, so the command line's time excludes this setup
  // but includes the child process's own start-up and exit.
  Sqlite(cmdDb, QStringLiteral("create table orders (%1)").arg(QLatin1String(Columns)));
  QElapsedTimer timer;
  timer.start();
  const int exitCode = QProcess::execute(QStringLiteral(QUILLMARROW_EXE),
                                         {"session=" + session, "dbtype=SQLite", "database=" + cmdDb, "logfile=" + work + "/cmd.log"});
  const double cmdSeconds = timer.elapsed() / 1000.0;
  std::printf("rows: command line %s (exit %d)\n", qPrintable(Sqlite(cmdDb, "select count(*) from orders")), exitCode);
  Report("command line: quillmarrow session=...", cmdSeconds, records, 0);

  // The window run, twice over one database.
  const QString windowDb = work + "/window.db";
  Sqlite(windowDb, QStringLiteral("create table orders (%1)").arg(QLatin1String(Columns)));
  // The program's and the window's class registrations and the settings come before the
  // application instance is made.
  RegisterProgramClasses();
  RegisterWindowClasses();
  TAppSettings::Load();
  TApp::SetProcessArguments({QStringLiteral("quillmarrow")});
  TWindowFeedback feedback;
  TQuillmarrow* app = TQuillmarrow::Instance(&feedback);
  if (!app) return 1;
  app->SetWindowRunner([&] {
    app->SetDestDBType(QStringLiteral("Sqlite"));
    TNameValueList params(QStringList{QStringLiteral("dbtype=SQLite"), "database=" + windowDb});
    // If the logon from the parameters fails, the runner returns without printing any window row.
    if (!app->DestDBObjectFactory()->GetLogon()->LogonFromParams(params)) return;
    auto& factory = static_cast<TConvertSessionObjectFactory&>(*app->SessionObjectFactory());
    // The first pass handles events at the feedback's interval, and 0 makes the second pass handle
    // them after every record. Each pass first empties the table, so both insert into an empty
    // table of the same database.
    for (const int interval : {TWindowFeedback::ProcessIntervalMs, 0}) {
      app->DestDBObjectFactory()->GetSqlExecutor()->Execute(QStringLiteral("delete from orders"));
      feedback.SetProcessInterval(interval);
      auto loaded = factory.LoadSession(session);
      TOutputDlg page;
      page.resize(900, 600);
      page.show();
      // The package is attached to the shown page before the controller's Init, so progress is
      // drawn on a real, visible page.
      auto package = TRttiUtil::CreateObjectAs<TUIPackage>(QStringLiteral("UConvertExecuteUIPackage.TConvertExecuteUIPackage"));
      package->Attach(&page);
      auto controller = factory.NewExcuteController(loaded->ConvertTypeOptions());
      auto& execute = dynamic_cast<TConvertSessionExecuteController&>(*controller);
      execute.SetSession(loaded.get());
      execute.Init(package.get());
      QElapsedTimer run;
      run.start();
      execute.Convert();
      // Only Convert is timed. Loading the session and building the page fall outside the
      // measurement, which the ratio against the command line does not account for.
      const double seconds = run.elapsed() / 1000.0;
      std::printf("rows: window %s\n", qPrintable(Sqlite(windowDb, "select count(*) from orders")));
      Report(interval ? "window: convert step, events at most every 20 ms" : "window: convert step, events after every record",
             seconds, records, cmdSeconds);
    }
  });
  app->Run();
  // The log is finalised only after Run returns.
  TLog::Finalize();
  return 0;
}
