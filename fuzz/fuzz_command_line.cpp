// The command line's parameters, one a line, taken as the processor takes them (name=value, names
// without regard to case, values trimmed), and everything that reads them short of a database:
// - the import at once: the unknown-name check, create_table, and the session it writes (table,
//   loadtype, sublevel, write_strategy, dataitem, mask, schema, save_session), loaded again;
// - every database kind's logon from the parameters;
// - the schedule texts of schedule=... at=<schedule>: the cron schedule, its words, its form and
//   its next run.
// Nothing logs on and nothing runs: source= names one of the run's own data files (a folder when
// its value ends with "/"), and logfile= and save_session= are files of the run's own folder, so
// nothing is read or written outside it. The crontab is never read or written.
//
// Exceptions (a parameter refused, with its message) are expected; anything else escaping, a
// sanitizer report, or one of these broken is a finding:
// - a session the import wrote loads, and its table is the one the command names;
// - a schedule that is accepted has words, is its own cron schedule, keeps its form, and its next
//   run lies after the time asked about.

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "cmdline/UImportCommand.h"
#include "cmdline/UScheduledRuns.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "connection/ULogonOption.h"
#include "destination/UTableDestOptions.h"
#include "model/UDestOptions.h"
#include "model/UDestSetOptions.h"
#include "platform/UException.h"
#include "platform/UNameValueList.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

using fuzz::Check;
using fuzz::HomeFile;

TJsonToDBSessionObjectFactory& Sessions() {
  static TJsonToDBSessionObjectFactory factory;
  return factory;
}

// Never logged on. Only the kinds whose default schema needs no query: PostgreSQL's asks the server.
TDBObjectFactory& Destination(const QString& kind) {
  static TDBObjectFactory msSql(QStringLiteral("MsSql"));
  static TDBObjectFactory sqlite(QStringLiteral("Sqlite"));
  return kind == u"MsSql" ? msSql : sqlite;
}

void WriteDataFiles() {
  fuzz::WriteFile(HomeFile(QStringLiteral("orders.json")), R"({"orders":[{"id":1,"name":"Ann","when":"2024-01-02"},{"id":2}]})");
  QDir().mkpath(HomeFile(QStringLiteral("folder")));
  fuzz::WriteFile(HomeFile(QStringLiteral("folder/a.json")), "{\"id\":1}\n{\"id\":2,\"x\":\"y\"}\n");
  fuzz::WriteFile(HomeFile(QStringLiteral("folder/b.data")), "[{\"id\":3}]");
}

// The parameters as the run may use them: paths pointed at the run's own folder.
TNameValueList Parameters(const QStringList& lines) {
  TNameValueList params;
  for (const QString& line : lines) {
    const qsizetype at = line.indexOf(u'=');
    const QString name = line.left(at).trimmed().toLower();
    const QString value = line.mid(at + 1).trimmed();
    QString path;
    if (at < 0 || value.isEmpty())
      ;
    else if (name == u"source")
      path = HomeFile(value.endsWith(u'/') ? QStringLiteral("folder") : QStringLiteral("orders.json"));
    else if (name == u"save_session")
      path = HomeFile(value.endsWith(QStringLiteral(".jin")) ? QStringLiteral("saved.jin") : QStringLiteral("saved.jif"));
    else if (name == u"logfile" || name.contains(QStringLiteral("database")))
      path = HomeFile(QStringLiteral("named-file"));
    params.Add(path.isEmpty() ? line : line.left(at) + u'=' + path);
  }
  return params;
}

void CheckLogons(const TNameValueList& params) {
  try {
    TDBLogon::KindOfParams(params);
  } catch (const Exception&) {
  }
  for (const QString& kind : {QStringLiteral("MsSql"), QStringLiteral("Sqlite"), QStringLiteral("Postgres")}) {
    const std::unique_ptr<TDBLogonOption> option = TDBObjectFactory::CreateDBLogonOption(kind);
    try {
      option->LoadFromParams(params);
      option->Validate();
      option->GetParamString();
      option->GetDescription();
    } catch (const Exception&) {
    }
  }
}

void CheckImport(const TNameValueList& params) {
  TImportCommand::UnknownNames(params);
  for (qsizetype i = 0; i < params.Count(); ++i) TImportCommand::IsLogonName(params.Name(i));
  QString kind;
  try {
    kind = TDBLogon::KindOfParams(params);
  } catch (const Exception&) {
  }
  TImportCommand command(params, Destination(kind), Sessions());
  TTableDestOptions::CreateMissingTables = command.CreatesTables();
  QString sessionFile;
  try {
    sessionFile = command.WriteSession();
  } catch (const Exception&) {
    command.Finish();
    return;
  }
  std::unique_ptr<TConvertSession> session;
  try {
    session = Sessions().LoadSession(sessionFile);
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
    Check(false, "a session the import wrote loads");
  }
  Check(session->DestSet().DestOptions().GetItemName() == params.Value(QStringLiteral("table")).trimmed(),
        "the session's table is the one the command names");
  command.Finish();
  TTableDestOptions::CreateMissingTables = false;
}

void CheckSchedule(const QString& at) {
  QString cron;
  try {
    cron = CronSchedule(at);
  } catch (const Exception&) {
    Check(ScheduleInWords(at) == QStringLiteral("Not a valid schedule"), "a refused schedule has no words");
    return;
  }
  Check(ScheduleInWords(cron) != QStringLiteral("Not a valid schedule"), "an accepted schedule has words");
  try {
    Check(CronSchedule(cron) == cron, "a cron schedule is its own schedule");
    // The form may spell the same schedule otherwise ("30 2 * * 1" is "weekly mon 02:30", which
    // reads as "30 2 * * mon"): its own text must come back.
    const TScheduleForm form = TScheduleForm::Of(cron);
    Check(TScheduleForm::Of(CronSchedule(form.Text())).Text() == form.Text(), "a schedule's form gives the schedule back");
    const QDateTime after(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC);
    const QDateTime next = NextRunTime(cron, after);
    Check(!next.isValid() || next > after, "the next run lies after the time asked about");
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
    Check(false, "an accepted schedule is accepted again");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartProcess(argc, argv);
  WriteDataFiles();
  Sessions();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  QStringList lines = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
  if (lines.size() > 32) lines.resize(32);
  const TNameValueList params = Parameters(lines);
  CheckLogons(params);
  if (!params.Value(QStringLiteral("at")).isEmpty() || !params.Value(QStringLiteral("schedule")).isEmpty())
    CheckSchedule(params.Value(QStringLiteral("at")));
  CheckImport(params);
  return 0;
}
