// Tables from the data and the import of one command, through the real executable: a JSON Lines
// file, a document whose records sit under one member, and a folder, into SQLite and PostgreSQL
// tables that the run makes; columns mapped by name onto a table that exists; a saved session
// that runs again; and the command line as a new user first meets it.

#include <QProcess>

#include "CommandLineFixture.h"
#include "app/UQuillmarrow.h"
#include "catalogue/UDBDictionary.h"
#include "connection/UDBObjectFactory.h"

namespace {

class ImportAtOnceTest : public CommandLineTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The table's columns as the catalogue reads them: "name type" (lower case), in table order.
  static QStringList Columns(const TDestination& db, const QString& table) {
    RegisterProgramClasses();
    auto dictionary = TDBObjectFactory::CreateDictionary(db.Connection.get());
    const auto info = dictionary->GetTableInfo(db.Schema.isEmpty() ? QString() : db.Schema, table);
    QStringList columns;
    for (const QString& name : info->FieldNames) columns.append(name + ' ' + info->FieldTypes.Value(name).toLower());
    return columns;
  }
};

}  // namespace

TEST_P(ImportAtOnceTest, AFileADocumentAndAFolderGoIntoTablesMadeFromTheirData) {
  const bool postgres = GetParam();
  if (postgres) REQUIRE_PG_TEST_SERVER();
  const auto db = Destination(postgres);
  const QStringList schema = postgres ? QStringList{"schema=" + db->Schema} : QStringList{};
  const QString lines = Write("orders.jsonl",
                              "{\"id\":1,\"name\":\"Anna\",\"amount\":12.5,\"created\":\"2020-01-31 10:11:12\",\"tags\":[\"a\"]}\n"
                              "{\"id\":2,\"name\":\"José\",\"amount\":null,\"created\":\"2020-02-01 08:00:00\",\"tags\":[]}\n");
  const QString document = Write("export.json",
                                 "{\"rows\":[{\"sku\":\"A-1\",\"qty\":3,\"dims\":{\"w\":2}},{\"sku\":\"B-2\",\"qty\":5,\"dims\":{\"w\":4}}]}");
  Write("in/2020-01.json", "{\"day\":\"2020-01-01\",\"total\":10}\n{\"day\":\"2020-01-02\",\"total\":11}\n");
  Write("in/2020-02.json", "{\"day\":\"2020-02-01\",\"total\":20}\n{\"day\":\"2020-02-02\",\"total\":21}\n");
  Write("in/notes.txt", "not part of it");

  const struct {
    QStringList Arguments;
    const char* Table;
    QStringList Sqlite;    // columns of the made table
    QStringList Postgres;
    const char* Select;
    QStringList Rows;
  } cases[] = {
      {{"source=" + lines, "table=orders"},
       "orders",
       {"id integer", "name text", "amount real", "created datetime", "tags text"},
       {"id integer", "name varchar(255)", "amount double precision", "created timestamp", "tags varchar(255)"},
       "select id, name, amount, tags from T order by id",
       {"1|Anna|12.5|[\"a\"]", "2|José|NULL|[]"}},
      // The one member of the document holds the records; sub-level 2 opens "dims".
      {{"source=" + document, "table=stock", "sublevel=2"},
       "stock",
       {"sku text", "qty integer", "dims_w integer"},
       {"sku varchar(255)", "qty integer", "dims_w integer"},
       "select sku, qty, dims_w from T order by sku",
       {"A-1|3|2", "B-2|5|4"}},
      {{"source=" + Folder + "/in", "table=daily"},
       "daily",
       {"day datetime", "total integer"},
       {"day timestamp", "total integer"},
       "select total from T order by total",
       {"10", "11", "20", "21"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Table);
    QFile::remove(Log);
    const TProcessResult result = Run(c.Arguments + schema + db->Logon);
    const QString log = LogLines().join('\n');
    EXPECT_EQ(result.ExitCode, 0) << log.toStdString();
    EXPECT_EQ(Columns(*db, c.Table), postgres ? c.Postgres : c.Sqlite);
    EXPECT_EQ(ReadRows(db->Connection.get(), QString(c.Select).replace("T", db->Table(c.Table))), c.Rows);
    // The statement that made the table is in the log, before the first record.
    EXPECT_TRUE(log.contains("[info]\tCreate table: create table ")) << log.toStdString();
  }
}

TEST_P(ImportAtOnceTest, ColumnsMapByNameOntoATableThatExistsAndASavedSessionRunsAgain) {
  const bool postgres = GetParam();
  if (postgres) REQUIRE_PG_TEST_SERVER();
  const auto db = Destination(postgres);
  const QString table = db->Table("people");
  db->Exec("create table " + table + " (born timestamp, full_name varchar(40), id integer primary key, note varchar(10))");
  const QString data = Write("people.jsonl",
                             "{\"id\":1,\"Full_Name\":\"Anna\",\"born\":\"31/01/1990\",\"extra\":\"x\"}\n"
                             "{\"id\":2,\"Full_Name\":\"Zoë\",\"born\":\"13/02/1991\",\"extra\":\"y\"}\n");
  const QString saved = Folder + "/people.jif";
  QStringList arguments{"source=" + data, "table=people", "loadtype=upsert", "updatekey=id", "save_session=" + saved};
  if (postgres) arguments.append("schema=" + db->Schema);
  TProcessResult result = Run(arguments + db->Logon);
  QString log = LogLines().join('\n');
  EXPECT_EQ(result.ExitCode, 0) << log.toStdString();
  // By name whatever the order and letter case; a day-first date read as such; "extra" has no column.
  const QString select = "select id, full_name, to_char(born, 'YYYY-MM-DD'), note from " + table + " order by id";
  const QString sqliteSelect = "select id, full_name, substr(born, 1, 10), note from " + table + " order by id";
  EXPECT_EQ(ReadRows(db->Connection.get(), postgres ? select : sqliteSelect),
            (QStringList{"1|Anna|1990-01-31|NULL", "2|Zoë|1991-02-13|NULL"}));
  EXPECT_TRUE(log.contains("[info]\tNot imported, no column of that name in the table: extra")) << log.toStdString();
  EXPECT_FALSE(log.contains("Create table")) << log.toStdString();

  // The saved session logs on by itself and runs again: an upsert changes nothing.
  db->Exec("update " + table + " set full_name = 'changed' where id = 2");
  QFile::remove(Log);
  result = Run({"session=" + saved});
  EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  EXPECT_EQ(ReadRows(db->Connection.get(), "select id, full_name from " + table + " order by id"), (QStringList{"1|Anna", "2|Zoë"}));
  // The password is kept enciphered.
  if (postgres) {
    EXPECT_FALSE(QString::fromUtf8(ReadBytes(saved)).contains(PgTestServer()->Password));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImportAtOnceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

TEST_F(CommandLineTest, ASessionMakesItsMissingTableOnlyWhenAskedAndNeverChangesOneThatExists) {
  const QString data = Write("keyed.jsonl", "{\"id\":1,\"name\":\"a\",\"qty\":3}\n{\"id\":2,\"name\":\"b\",\"qty\":4}\n");
  const QString session = Session("keyed.jif", {{"SourceFile", data}, {"DestTable", "keyed"}, {"LoadType", "3"}, {"UpdateKey", "id"}});
  TProcessResult result = Run({"session=" + session});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_TRUE(LogLines().join('\n').contains("keyed")) << LogLines().join('\n').toStdString();

  QFile::remove(Log);
  result = Run({"session=" + session, "create_table=1"});
  EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  // The update key is the primary key of the table made for it.
  EXPECT_EQ(Rows("select name, pk from pragma_table_info('keyed') order by cid"), (QStringList{"id|1", "name|0", "qty|0"}));
  EXPECT_EQ(Rows("select id, name, qty from keyed order by id"), (QStringList{"1|a|3", "2|b|4"}));

  // A table that exists is written into, never changed.
  Exec("alter table keyed add column note text");
  QFile::remove(Log);
  result = Run({"session=" + session, "create_table=1"});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_FALSE(LogLines().join('\n').contains("Create table"));
  EXPECT_EQ(Rows("select count(*) from pragma_table_info('keyed')"), QStringList{"4"});
}

TEST_F(CommandLineTest, TheCommandLineAsANewUserMeetsIt) {
  // Help and version, on standard output, with exit code 0.
  for (const QString help : {"--help", "-h", "help=1"}) {
    const TProcessResult result = RunQuillmarrow({help});
    EXPECT_EQ(result.ExitCode, 0) << help.toStdString();
    EXPECT_TRUE(result.Out.contains("source=<file|folder> table=<name>")) << result.Out.toStdString();
    EXPECT_TRUE(result.Out.contains("quillmarrow source=orders.jsonl table=orders dbtype=SQLite database=shop.db"));
  }
  TProcessResult result = RunQuillmarrow({"--version"});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_TRUE(result.Out.startsWith("quillmarrow ")) << result.Out.toStdString();

  // A parameter the import does not know is named, with the usage, and nothing runs.
  const QString data = Write("a.jsonl", "{\"id\":1}\n{\"id\":2}\n");
  result = RunQuillmarrow({"source=" + data, "table=a", "tabel=b", "dbtype=SQLite", "database=" + Db});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_TRUE(result.Err.contains("Unknown parameter: tabel")) << result.Err.toStdString();
  EXPECT_TRUE(result.Err.contains("Usage:"));
  EXPECT_FALSE(QFile::exists(Db));

  // Without logfile the log goes to standard error.
  result = RunQuillmarrow({"source=" + data, "table=a", "dbtype=SQLite", "database=" + Db});
  EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
  EXPECT_TRUE(result.Err.contains("Total Convert Records: 2")) << result.Err.toStdString();
  EXPECT_EQ(Rows("select id from a order by id"), (QStringList{"1", "2"}));

  // A session file that is not there is said so, before any logon is tried.
  result = RunQuillmarrow({"session=" + Folder + "/none.jif"});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_TRUE(QString::fromUtf8(result.Err).contains("session file: " + Folder + "/none.jif not exists.")) << result.Err.toStdString();
  EXPECT_FALSE(result.Err.contains("Can not logon"));

  // A kind that does not exist names the three that do.
  result = RunQuillmarrow({"source=" + data, "table=a", "dbtype=MySQL", "database=x"});
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_TRUE(result.Err.contains("Unknown database kind \"MySQL\": dbtype is one of \"SQL Server\", \"SQLite\", \"PostgreSQL\"."))
      << result.Err.toStdString();
}

TEST_F(CommandLineTest, ATableThatCannotBeMadeIsNamedWithItsStatementAndNothingIsWritten) {
  const QString data = Write("rows.jsonl", "{\"id\":1,\"name\":\"a\"}\n{\"id\":2,\"name\":\"b\"}\n");
  const QString empty = Write("empty-records.jsonl", "{}\n{}\n");
  const struct {
    QStringList Arguments;
    QByteArray Config;  // config.ini of the run
    const char* Message;
  } cases[] = {
      {{"source=" + data, "table=()"}, "", "Cannot create table \"()\": the name holds nothing a table name can keep."},
      {{"source=" + empty, "table=nothing"}, "", "Cannot create table \"nothing\": the source " },
      // The server refuses the type the settings give text columns.
      {{"source=" + data, "table=refused"}, "[DBImport]\nDefaultFieldType=varchar(\n",
       "Cannot create table \"refused\": "},
  };
  const QString config = TestHome() + "/data/Quillmarrow/config.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    QFile::remove(Log);
    QFile::remove(config);
    if (!c.Config.isEmpty()) {
      QDir().mkpath(QFileInfo(config).absolutePath());
      WriteBytes(config, c.Config);
    }
    const TProcessResult result = Run(c.Arguments + QStringList{"dbtype=SQLite", "database=" + Db});
    const QString log = LogLines().join('\n');
    EXPECT_EQ(result.ExitCode, 1) << log.toStdString();
    EXPECT_TRUE(log.contains(c.Message)) << log.toStdString();
    EXPECT_EQ(Rows("select count(*) from sqlite_master where type = 'table'"), QStringList{"0"});
  }
  QFile::remove(config);
  // The statement the server refused is in the message.
  EXPECT_TRUE(LogLines().join('\n').contains("create table \"refused\" (\n\"id\" INTEGER,\n\"name\" varchar(")) << LogLines().join('\n').toStdString();
}
