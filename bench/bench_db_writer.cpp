// Rows per second of an append load through the database writer, against the same prepared
// insert issued directly through the same client with the same settings, in one run: 1,000,000
// records into a SQLite file and 200,000 into PostgreSQL, ten columns each, a commit every 1000
// records on every route. SQLite runs both clients of the access layer side by side: the SQLite
// library itself (the default) and the SQLite3 ODBC driver.
//
// The writer gets the records as the JSON reader hands them over, as texts: "true", "9391.66",
// "2019-01-07 01:00:26", the day-first "15/01/2019", "null"; it converts every value (numbers,
// truth values, both date columns through the kind's date parser) and binds it. The direct route
// gets the values already converted and typed, bound once to fixed buffers: the ceiling of what
// the driver can take.
//
// Data: the first 10,000 records of $QUILLMARROW_BENCH_DATA/orders.jsonl (default
// /tmp/bench-data; python3 bench/gen_orders.py writes it), cycled with a new id each time.
// PostgreSQL: the server named by QM_PG_HOST, QM_PG_PORT, QM_PG_USER, QM_PG_PASSWORD and
// QM_PG_DATABASE, or else a throwaway one that scripts/pg-test-server.sh starts for the run.

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>

#include "access/UConnection.h"
#include "access/UUniProvider.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "typing/UTableStruct.h"
#include "writing/UDataWriter.h"

namespace {

// The rows cycle through at most this many distinct records. For example, row index 10000 reuses
// record 0 with id 10001.
constexpr int PoolSize = 10000;
constexpr int SqliteRows = 1000000;
constexpr int PostgresRows = 200000;
// Every route commits after each 1000th row and once more after the loop. For example, 1,000,000
// rows give 1000 commits in the loop and a final one with nothing left to write.
constexpr int CommitEvery = 1000;

// One source record held in both shapes. Texts follows the table's column order (id, customer,
// amount, qty, paid, created, ship_date, note, city, zip), and that order is also the writer's
// value index.
struct TOrder {
  QStringList Texts;  // what the writer receives
  // What the direct route binds.
  qint64 Qty = 0;
  double Amount = 0;
  bool Paid = false;
  QDateTime Created;
  QDate ShipDate;
};

QString DataFolder() {
  const QString folder = qEnvironmentVariable("QUILLMARROW_BENCH_DATA");
  return folder.isEmpty() ? QStringLiteral("/tmp/bench-data") : folder;
}

// Built once, on first use; main calls it before any benchmark, so the reading is untimed. It
// exits the process when orders.jsonl cannot be opened, and it stops after 10,000 lines or at the
// end of the file.
const std::vector<TOrder>& Pool() {
  static const std::vector<TOrder> pool = [] {
    std::vector<TOrder> orders;
    QFile file(DataFolder() + QStringLiteral("/orders.jsonl"));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "bench_db_writer: %s is missing; run python3 bench/gen_orders.py %s 1000000\n",
                   qPrintable(file.fileName()), qPrintable(DataFolder()));
      std::exit(1);
    }
    while (int(orders.size()) < PoolSize && !file.atEnd()) {
      // Each line is parsed on its own. A line that is not a JSON object yields an empty object,
      // whose fields then read as empty, zero or false.
      const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
      const QJsonObject addr = record.value(QStringLiteral("addr")).toObject();
      TOrder order;
      const QJsonValue note = record.value(QStringLiteral("note"));
      // The amount is written with two decimals, as in "9391.66". A JSON null note becomes the
      // text "null", the form the reader hands over.
      order.Texts = {QString(),  // the id, set per row
                     record.value(QStringLiteral("customer")).toString(),
                     QString::number(record.value(QStringLiteral("amount")).toDouble(), 'f', 2),
                     QString::number(record.value(QStringLiteral("qty")).toInt()),
                     record.value(QStringLiteral("paid")).toBool() ? QStringLiteral("true") : QStringLiteral("false"),
                     record.value(QStringLiteral("created")).toString(),
                     record.value(QStringLiteral("ship_date")).toString(),
                     note.isNull() ? QStringLiteral("null") : note.toString(),
                     addr.value(QStringLiteral("city")).toString(),
                     addr.value(QStringLiteral("zip")).toString()};
      order.Qty = record.value(QStringLiteral("qty")).toInt();
      order.Amount = record.value(QStringLiteral("amount")).toDouble();
      order.Paid = record.value(QStringLiteral("paid")).toBool();
      // The texts are parsed back for the direct route: "2019-01-07 01:00:26" becomes a QDateTime,
      // and the day-first "15/01/2019" becomes the date 2019-01-15. A text that does not fit the
      // pattern gives an invalid value.
      order.Created = QDateTime::fromString(order.Texts[5], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      order.ShipDate = QDate::fromString(order.Texts[6], QStringLiteral("dd/MM/yyyy"));
      orders.push_back(order);
    }
    return orders;
  }();
  return pool;
}

// A name of its own: the benchmark may run on a server that holds real tables, and it drops its
// table before and after each run.
const QString TableName = QStringLiteral("qm_bench_orders");

// PostgreSQL gets timestamp and date columns. SQLite gets datetime for both dates, so its direct
// routes bind the dates as texts.
QString CreateTableSql(bool postgres) {
  return QStringLiteral("create table qm_bench_orders (id bigint primary key, customer varchar(100), amount numeric(10,2), "
                        "qty integer, paid boolean, created %1, ship_date %2, note varchar(200), city varchar(50), "
                        "zip varchar(20))")
      .arg(postgres ? QStringLiteral("timestamp") : QStringLiteral("datetime"),
           postgres ? QStringLiteral("date") : QStringLiteral("datetime"));
}

// ------------------------------------------------------------------------------------------------
// The destinations.

struct TPgServer {
  QString Host, User, Password, Database;
  int Port = 0;
};

// Runs a throwaway server through the script in a folder named by process id, which keeps
// concurrent runs apart. The destructor stops that server.
class TPgOwnServer {
 public:
  ~TPgOwnServer() {
    // FFolder is cleared when the start script fails, so stop runs only for a server that started.
    if (!FFolder.isEmpty()) QProcess::execute(Script(), {QStringLiteral("stop"), FFolder});
  }
  std::optional<TPgServer> Start() {
    FFolder = QDir::tempPath() + QStringLiteral("/qm-bench-pg-") + QString::number(QCoreApplication::applicationPid());
    if (QProcess::execute(Script(), {QStringLiteral("start"), FFolder}) != 0) {
      FFolder.clear();
      return std::nullopt;
    }
    QFile env(FFolder + QStringLiteral("/server.env"));
    // FFolder stays set here, so the destructor still stops a server whose env file cannot be
    // read.
    if (!env.open(QIODevice::ReadOnly)) return std::nullopt;
    TPgServer server;
    for (const QByteArray& line : env.readAll().split('\n')) {
      const QString text = QString::fromUtf8(line);
      // Only the first '=' splits the line, so a value may contain '='. For example,
      // "QM_PG_PASSWORD=a=b" gives a=b.
      const QString name = text.section(u'=', 0, 0), value = text.section(u'=', 1);
      if (name == QStringLiteral("QM_PG_HOST")) server.Host = value;
      if (name == QStringLiteral("QM_PG_PORT")) server.Port = value.toInt();
      if (name == QStringLiteral("QM_PG_USER")) server.User = value;
      if (name == QStringLiteral("QM_PG_PASSWORD")) server.Password = value;
      if (name == QStringLiteral("QM_PG_DATABASE")) server.Database = value;
    }
    return server;
  }

 private:
  // The script beside this source file: bench/../scripts/pg-test-server.sh.
  static QString Script() {
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../scripts/pg-test-server.sh");
  }
  QString FFolder;
};

// The answer is decided once per process. Because own is a function static, a server it started is
// stopped at program exit.
std::optional<TPgServer> PgServer() {
  static TPgOwnServer own;
  static const std::optional<TPgServer> server = []() -> std::optional<TPgServer> {
    // Only QM_PG_HOST chooses the external server. The other variables, when unset, give empty
    // texts and port 0.
    if (!qEnvironmentVariableIsEmpty("QM_PG_HOST"))
      return TPgServer{qEnvironmentVariable("QM_PG_HOST"), qEnvironmentVariable("QM_PG_USER"),
                       qEnvironmentVariable("QM_PG_PASSWORD"), qEnvironmentVariable("QM_PG_DATABASE"),
                       qEnvironmentVariableIntValue("QM_PG_PORT")};
    return own.Start();
  }();
  return server;
}

// Every SQLite file sits in one temporary folder that lasts for the whole process. Removing the
// earlier file makes each iteration start on a new database.
QString SqliteFile(const char* name) {
  static QTemporaryDir folder;
  const QString file = folder.path() + u'/' + QString::fromLatin1(name);
  QFile::remove(file);
  return file;
}

// Settings of a connection of the kind, as the logon sets them; the caller connects.
void Configure(TConnection& connection, bool postgres, const QString& sqliteFile) {
  if (!postgres) {
    connection.SetDatabase(sqliteFile);
    return;
  }
  // This is dereferenced unchecked, so callers must have checked PgServer() first, as the
  // PostgreSQL benchmarks do.
  const TPgServer server = *PgServer();
  connection.SetServer(server.Host);
  connection.SetPort(server.Port);
  connection.SetUsername(server.User);
  connection.SetPassword(server.Password);
  connection.SetDatabase(server.Database);
}

// ------------------------------------------------------------------------------------------------
// The direct route: one prepared insert, parameters bound once to buffers refilled per row.

void Check(SQLRETURN result, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  // On failure it prints the first diagnostic record's SQLSTATE and message, then exits the
  // process.
  if (SQL_SUCCEEDED(result)) return;
  SQLCHAR state[6] = {}, message[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRecA(type, handle, 1, state, &native, message, sizeof(message), &length);
  std::fprintf(stderr, "%s: %s %s\n", what, state, message);
  std::exit(1);
}

// A UTF-16 buffer bound once as a parameter. Length is in bytes, and texts are cut to 255 units: a
// 300-character name gives Length 510.
struct TTextBuffer {
  SQLWCHAR Data[256] = {};
  SQLLEN Length = 0;
  void Set(const QString& text) {
    const qsizetype size = std::min<qsizetype>(text.size(), 255);
    std::copy_n(reinterpret_cast<const SQLWCHAR*>(text.utf16()), size, Data);
    Length = SQLLEN(size * sizeof(SQLWCHAR));
  }
};

void LoadDirect(bool postgres, int rows, const QString& sqliteFile, const QString& driver = QString()) {
  TConnection settings(postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
  Configure(settings, postgres, sqliteFile);
  settings.SetDriver(driver);
  // The connection string comes from the same provider that the access layer uses, so both routes
  // connect with identical settings.
  const QByteArray connectionString =
      TUniProvider::ForName(settings.ProviderName()).ConnectionString(settings, settings.Password()).toUtf8();
  SQLHENV env = nullptr;
  SQLHDBC dbc = nullptr;
  SQLHSTMT stmt = nullptr;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  Check(SQLDriverConnectA(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.constData())),
                          SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, dbc, "connect");
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  const auto run = [&](const QString& sql, const char* what) {
    const QByteArray text = sql.toUtf8();
    Check(SQLExecDirectA(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData())), SQL_NTS),
          SQL_HANDLE_STMT, stmt, what);
  };
  // Dropping first lets a table left by an aborted run not fail the create.
  run(QStringLiteral("drop table if exists ") + TableName, "drop");
  run(CreateTableSql(postgres), "create");
  // Autocommit goes off only after the DDL, so the rows run in explicit transactions ended by
  // SQLEndTran.
  SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  const char* insert = "insert into qm_bench_orders (id, customer, amount, qty, paid, created, ship_date, note, city, zip) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  Check(SQLPrepareA(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(insert)), SQL_NTS), SQL_HANDLE_STMT, stmt,
        "prepare");

  SQLBIGINT id = 0, qty = 0;
  double amount = 0;
  unsigned char paid = 0;
  TTextBuffer customer, note, city, zip, createdText, shipText;
  SQL_TIMESTAMP_STRUCT created{};
  SQL_DATE_STRUCT ship{};
  // A single indicator serves every fixed-size parameter. It stays 0, never SQL_NULL_DATA, so
  // those parameters are never null.
  SQLLEN fixed = 0;
  const auto bind = [&](SQLUSMALLINT n, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                        SQLPOINTER data, SQLLEN* length) {
    Check(SQLBindParameter(stmt, n, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, 0, length), SQL_HANDLE_STMT,
          stmt, "bind");
  };
  bind(1, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &id, &fixed);
  bind(2, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, customer.Data, &customer.Length);
  bind(3, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &amount, &fixed);
  bind(4, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &qty, &fixed);
  bind(5, SQL_C_BIT, SQL_BIT, 1, 0, &paid, &fixed);
  // PostgreSQL takes typed timestamp and date structs. The SQLite datetime columns get texts
  // instead.
  if (postgres) {
    bind(6, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &created, &fixed);
    bind(7, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &ship, &fixed);
  } else {
    bind(6, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, createdText.Data, &createdText.Length);
    bind(7, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, shipText.Data, &shipText.Length);
  }
  bind(8, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, note.Data, &note.Length);
  bind(9, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, city.Data, &city.Length);
  bind(10, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, zip.Data, &zip.Length);

  const std::vector<TOrder>& pool = Pool();
  for (int row = 0; row < rows; ++row) {
    const TOrder& order = pool[size_t(row) % pool.size()];
    id = row + 1;
    customer.Set(order.Texts[1]);
    amount = order.Amount;
    qty = order.Qty;
    paid = order.Paid ? 1 : 0;
    if (postgres) {
      // The fraction is 0 because the source texts carry whole seconds.
      created = {SQLSMALLINT(order.Created.date().year()), SQLUSMALLINT(order.Created.date().month()),
                 SQLUSMALLINT(order.Created.date().day()), SQLUSMALLINT(order.Created.time().hour()),
                 SQLUSMALLINT(order.Created.time().minute()), SQLUSMALLINT(order.Created.time().second()), 0};
      ship = {SQLSMALLINT(order.ShipDate.year()), SQLUSMALLINT(order.ShipDate.month()), SQLUSMALLINT(order.ShipDate.day())};
    } else {
      createdText.Set(order.Texts[5]);
      // The date is rewritten in the SQLite form: "15/01/2019" becomes "2019-01-15 00:00:00".
      shipText.Set(order.ShipDate.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    }
    // The text "null" becomes SQL NULL through the indicator. Set resets Length on the next
    // non-null note, so the NULL does not carry over.
    if (order.Texts[7] == QStringLiteral("null"))
      note.Length = SQL_NULL_DATA;
    else
      note.Set(order.Texts[7]);
    city.Set(order.Texts[8]);
    zip.Set(order.Texts[9]);
    Check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "execute");
    // Commits follow rows 1000, 2000 and so on. The commit after the loop covers any remainder,
    // such as the last 500 of 200,500 rows.
    if ((row + 1) % CommitEvery == 0) Check(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_HANDLE_DBC, dbc, "commit");
  }
  Check(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_HANDLE_DBC, dbc, "commit");
  // Autocommit goes back on so the drop takes effect without a separate commit.
  SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  run(QStringLiteral("drop table ") + TableName, "drop");
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// The same through the SQLite library: one prepared insert, texts bound as UTF-8 without a copy.
void LoadDirectSqlite(int rows, const QString& sqliteFile) {
  sqlite3* db = nullptr;
  // SQLITE_DONE counts as success because sqlite3_step returns it for a finished insert.
  const auto check = [&](int result, const char* what) {
    if (result == SQLITE_OK || result == SQLITE_DONE) return;
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  };
  check(sqlite3_open(sqliteFile.toUtf8().constData(), &db), "open");
  // As the access layer opens the file: synced at commits only.
  check(sqlite3_exec(db, "pragma synchronous = normal", nullptr, nullptr, nullptr), "pragma");
  // The drop and create run in autocommit, before the explicit transaction begins.
  check(sqlite3_exec(db, ("drop table if exists " + TableName).toUtf8().constData(), nullptr, nullptr, nullptr), "drop");
  check(sqlite3_exec(db, CreateTableSql(false).toUtf8().constData(), nullptr, nullptr, nullptr), "create");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db,
                           "insert into qm_bench_orders (id, customer, amount, qty, paid, created, ship_date, note, "
                           "city, zip) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr),
        "prepare");
  // The texts, converted once: the ceiling leaves out what the records cost before the insert.
  struct TTexts {
    QByteArray Customer, Created, Ship, Note, City, Zip;
  };
  // The texts are converted once per pool record, at most 10,000, rather than once per row. The
  // conversion still falls inside the timed iteration.
  std::vector<TTexts> texts;
  for (const TOrder& order : Pool())
    texts.push_back({order.Texts[1].toUtf8(), order.Texts[5].toUtf8(),
                     order.ShipDate.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8(),
                     order.Texts[7] == QStringLiteral("null") ? QByteArray() : order.Texts[7].toUtf8(),
                     order.Texts[8].toUtf8(), order.Texts[9].toUtf8()});
  const auto text = [&](int n, const QByteArray& value) {
    if (value.isNull())
      sqlite3_bind_null(insert, n);
    else
      sqlite3_bind_text(insert, n, value.constData(), int(value.size()), SQLITE_STATIC);
  };
  // Without an explicit begin, SQLite would commit each insert on its own.
  check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), "begin");
  const std::vector<TOrder>& pool = Pool();
  for (int row = 0; row < rows; ++row) {
    const TOrder& order = pool[size_t(row) % pool.size()];
    const TTexts& values = texts[size_t(row) % pool.size()];
    sqlite3_bind_int64(insert, 1, row + 1);
    text(2, values.Customer);
    sqlite3_bind_double(insert, 3, order.Amount);
    sqlite3_bind_int64(insert, 4, order.Qty);
    sqlite3_bind_int(insert, 5, order.Paid ? 1 : 0);
    text(6, values.Created);
    text(7, values.Ship);
    text(8, values.Note);
    text(9, values.City);
    text(10, values.Zip);
    check(sqlite3_step(insert), "insert");
    // The reset lets the statement run again. Every parameter is bound anew for each row anyway.
    sqlite3_reset(insert);
    if ((row + 1) % CommitEvery == 0) {
      check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), "commit");
      // Each commit is followed at once by a begin. After the last full batch, this leaves an
      // empty transaction that the final commit closes.
      check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), "begin");
    }
  }
  check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), "commit");
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, ("drop table " + TableName).toUtf8().constData(), nullptr, nullptr, nullptr), "drop");
  sqlite3_close(db);
}

// ------------------------------------------------------------------------------------------------
// The writer route, driven as the conversion loop drives it.

// driver: the kind's client ("native" or an ODBC driver name); empty for the kind's default.
void LoadThroughWriter(bool postgres, int rows, const QString& sqliteFile, benchmark::State& state,
                       const QString& driver = QString()) {
  // The factory, connection, create and table struct stay outside the measured time.
  state.PauseTiming();
  // The factory's kind names ("Postgres", "Sqlite") differ from the provider names that LoadDirect
  // uses.
  TDBObjectFactory factory(postgres ? QStringLiteral("Postgres") : QStringLiteral("Sqlite"));
  TConnection& connection = *factory.GetConnection();
  Configure(connection, postgres, sqliteFile);
  if (!driver.isEmpty()) connection.SetDriver(driver);
  connection.Connect();
  connection.ExecSQL(QStringLiteral("drop table if exists ") + TableName);
  connection.ExecSQL(CreateTableSql(postgres));
  TDBTableStruct table;
  table.SetFactory(&factory);
  table.TableName = TableName;
  table.LoadType = QStringLiteral("Append");
  table.FillStruct();
  // These formats use the writer's notation (yyyy-mm-dd hh24:mi:ss), not the Qt patterns that Pool
  // parses with.
  table.DateFormats.AddPair(QStringLiteral("created"), QStringLiteral("yyyy-mm-dd hh24:mi:ss"));
  table.DateFormats.AddPair(QStringLiteral("ship_date"), QStringLiteral("dd/mm/yyyy"));
  TDBConvertObjectFactory convert;
  convert.SetConnection(&connection);
  std::unique_ptr<TDBWriter> writer = convert.CreateWriter();
  writer->SetTableStruct(&table);
  const std::vector<TOrder>& pool = Pool();
  state.ResumeTiming();

  // The measured span runs from BeforeWork through AfterWork.
  writer->BeforeWork();
  int failures = 0;
  for (int row = 0; row < rows; ++row) {
    const TOrder& order = pool[size_t(row) % pool.size()];
    writer->StartRecord();
    // A failing record is counted and the load goes on. Only the first message is printed, so one
    // systematic failure does not flood stderr.
    try {
      // Index 0 is the id, row + 1 as on the direct routes. Texts[0] itself stays empty.
      writer->SetValue(0, QString::number(row + 1));
      for (int i = 1; i < order.Texts.size(); ++i) writer->SetValue(i, order.Texts[i]);
      writer->Write();
    } catch (const std::exception& error) {
      if (failures++ == 0) std::fprintf(stderr, "bench_db_writer: %s\n", error.what());
    }
  }
  writer->AfterWork();
  // Releasing the writer and dropping the table are left out of the time.
  state.PauseTiming();
  writer.reset();
  connection.ExecSQL(QStringLiteral("drop table ") + TableName);
  state.ResumeTiming();
  // Any failure marks the run as an error, so a partial load is not reported as a rate.
  if (failures > 0) state.SkipWithError("records failed");
}

void Report(benchmark::State& state, int rows) {
  // With Iterations(1), items are simply rows, giving rows per second. The rows counter records
  // the load size.
  state.SetItemsProcessed(int64_t(state.iterations()) * rows);
  state.counters["rows"] = rows;
}

// The direct ODBC route names the ODBC driver: the kind's default is the library.
void BM_SqliteOdbcDirectPreparedInsert(benchmark::State& state) {
  // The ODBC driver is named explicitly, because the SQLite kind's default client is the library.
  for (auto _ : state) LoadDirect(false, SqliteRows, SqliteFile("direct.db"), QStringLiteral("SQLite3"));
  Report(state, SqliteRows);
}

void BM_SqliteOdbcWriterAppend(benchmark::State& state) {
  for (auto _ : state) LoadThroughWriter(false, SqliteRows, SqliteFile("writer-odbc.db"), state, QStringLiteral("SQLite3"));
  Report(state, SqliteRows);
}

void BM_SqliteNativeDirectPreparedInsert(benchmark::State& state) {
  for (auto _ : state) LoadDirectSqlite(SqliteRows, SqliteFile("direct-native.db"));
  Report(state, SqliteRows);
}

void BM_SqliteNativeWriterAppend(benchmark::State& state) {
  // "native" selects the SQLite library client through the writer.
  for (auto _ : state) LoadThroughWriter(false, SqliteRows, SqliteFile("writer-native.db"), state, QStringLiteral("native"));
  Report(state, SqliteRows);
}

void BM_PostgresDirectPreparedInsert(benchmark::State& state) {
  // The first call here may start the own server, before the state loop, so the start-up is not
  // timed.
  if (!PgServer()) {
    state.SkipWithError("no PostgreSQL server: set QM_PG_* or make scripts/pg-test-server.sh work");
    return;
  }
  for (auto _ : state) LoadDirect(true, PostgresRows, QString());
  Report(state, PostgresRows);
}

void BM_PostgresOdbcWriterAppend(benchmark::State& state) {
  if (!PgServer()) {
    state.SkipWithError("no PostgreSQL server: set QM_PG_* or make scripts/pg-test-server.sh work");
    return;
  }
  // This route goes through the "PostgreSQL Unicode" ODBC driver.
  for (auto _ : state) LoadThroughWriter(true, PostgresRows, QString(), state, QStringLiteral("PostgreSQL Unicode"));
  Report(state, PostgresRows);
}

void BM_PostgresNativeWriterAppend(benchmark::State& state) {
  if (!PgServer()) {
    state.SkipWithError("no PostgreSQL server: set QM_PG_* or make scripts/pg-test-server.sh work");
    return;
  }
  for (auto _ : state) LoadThroughWriter(true, PostgresRows, QString(), state, QStringLiteral("native"));
  Report(state, PostgresRows);
}

// Each benchmark makes one full load. Real time is used because most of the work is I/O and
// database calls.
BENCHMARK(BM_SqliteOdbcDirectPreparedInsert)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteOdbcWriterAppend)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteNativeDirectPreparedInsert)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteNativeWriterAppend)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostgresDirectPreparedInsert)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostgresOdbcWriterAppend)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostgresNativeWriterAppend)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The Qt application object exists before any program class, connection or process is created.
  QCoreApplication application(argc, argv);
  RegisterProgramClasses();
  // The pool is read before any benchmark, so the file read, or the exit on a missing file,
  // happens untimed.
  Pool();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
