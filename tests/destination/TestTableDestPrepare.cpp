// Table destination options on real databases: the structure filled from the catalogue, the field
// list applied to it, the writer chosen, for a SQLite file and for the PostgreSQL test server.

#include <gtest/gtest.h>

#include <memory>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UTableDestOptions.h"
#include "model/UDestSchemaOptions.h"
#include "model/UDestTableOptions.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "typing/UTableStruct.h"
#include "writing/UDataWriter.h"
#include "writing/USqlWriter.h"

namespace {

// The destination factories of one database kind, as the application holds them.
struct TDestDatabase {
  // The conversion factory is handed the connection the object factory holds, so both work on one
  // database, and Connection() dereferences that same pointer.
  explicit TDestDatabase(const QString& kind) : Factory(kind) { Convert.SetConnection(Factory.GetConnection()); }
  TConnection& Connection() const { return *Factory.GetConnection(); }

  TDBObjectFactory Factory;
  TDBConvertObjectFactory Convert;
};

class TableDestPrepareTest : public ::testing::Test {
 protected:
  // The RTTI registry is reset and the program classes are registered again for each test, so the
  // writer class names checked below come from a fresh registration.
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
  }
  void TearDown() override {
    // Only the PostgreSQL test sets Postgres and Schema, so SQLite tests skip the drop. Cascade
    // removes the schema's tables with it, and the database objects are released before the log is
    // finalized and the registry reset.
    if (Postgres && !Schema.isEmpty()) Postgres->Connection().ExecSQL("drop schema " + Schema + " cascade");
    Postgres.reset();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // Each caller passes its own folder name, so tests do not share a dest.db file.
  std::unique_ptr<TDestDatabase> OpenSqlite(const QString& name) {
    auto db = std::make_unique<TDestDatabase>("Sqlite");
    db->Connection().SetDatabase(MakeTestFolder(name) + "/dest.db");
    db->Connection().Connect();
    return db;
  }

  // The connection details come from PgTestServer. The object is kept in the fixture, not
  // returned, so TearDown can still reach it to drop the test schema.
  void OpenPostgres() {
    const auto server = PgTestServer();
    Postgres = std::make_unique<TDestDatabase>("Postgres");
    Postgres->Connection().SetServer(server->Host);
    Postgres->Connection().SetPort(server->Port);
    Postgres->Connection().SetUsername(server->User);
    Postgres->Connection().SetPassword(server->Password);
    Postgres->Connection().SetDatabase(server->Database);
    Postgres->Connection().Connect();
  }

  std::unique_ptr<TDestDatabase> Postgres;
  QString Schema;
};

// Returns the text after the 11 characters of "DestFields=" on the first line that starts with it,
// or an empty string when no line does. The split is on '\n' only.
QString DestFieldsLine(const QString& file) {
  for (const QByteArray& line : ReadBytes(file).split('\n'))
    if (line.startsWith("DestFields=")) return QString::fromUtf8(line.mid(11));
  return QString();
}

}  // namespace

// Runs PrepareConvert against a real SQLite table, then checks the structure, the chosen writer,
// the saved field list and the switch to a script writer.
TEST_F(TableDestPrepareTest, SqliteStructureFieldListAndWriters) {
  const auto db = OpenSqlite("prepare-sqlite");
  db->Connection().ExecSQL(
      "create table orders (id integer primary key, created datetime, note text, amount decimal(10,2), code varchar(20))");
  TTableDestOptions options(&db->Factory, &db->Convert);
  EXPECT_EQ(options.GetSchema(), "");  // SQLite has no schemas
  options.TableOptions().DestTable = "orders";
  options.TableOptions().LoadType = "Update";
  options.TableOptions().UpdateKey = "id";
  // Each item is a name, a date format, a null-if value and a flag. As the checks show, non-empty
  // formats go to DateFormats and non-empty null-if values go to NullIfs.
  options.AddDestItem({"id", "", "0", false});
  options.AddDestItem({"created", "yyyy-mm-dd", "", false});
  options.AddDestItem({"note", "", "NULL", false});

  // PrepareConvert fills the structure from the catalogue and the items. The structure holds only
  // the three chosen fields, in the order they were added, while GetAllFieldNames still gives all
  // five columns.
  options.PrepareConvert();
  const TDBTableStruct& table = *options.TableStruct();
  EXPECT_EQ(table.DBType(), "Sqlite");
  EXPECT_EQ(table.Schema, "");
  EXPECT_EQ(table.TableName, "orders");
  EXPECT_EQ(table.LoadType, "Update");
  EXPECT_EQ(table.UpdateKey, "id");
  EXPECT_EQ(table.FieldNames, QStringList({"id", "created", "note"}));
  EXPECT_EQ(table.DateFormats.Lines(), QStringList({"created=yyyy-mm-dd"}));
  EXPECT_EQ(table.NullIfs.Lines(), QStringList({"id=0", "note=NULL"}));
  EXPECT_EQ(options.GetAllFieldNames(), QStringList({"id", "created", "note", "amount", "code"}));
  // Types keep their declared spelling and precision, such as decimal(10,2).
  EXPECT_EQ(options.GetAllFieldTypes().Lines(),
            QStringList({"id=integer", "created=datetime", "note=text", "amount=decimal(10,2)", "code=varchar(20)"}));
  // The date check follows the column's catalogue type: created is datetime and note is text.
  EXPECT_TRUE(table.IsDateTimeField("created"));
  EXPECT_FALSE(table.IsDateTimeField("note"));

  // For a SQLite factory the writer is a TSqliteWriter. It uses the very structure object of the
  // options and the factory's connection, since the pointers compare equal.
  auto* writer = dynamic_cast<TDBWriter*>(options.DataWriter());
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(TRttiUtil::ClassName(typeid(*writer)), "TSqliteWriter");
  EXPECT_EQ(writer->TableStruct(), options.TableStruct());
  EXPECT_EQ(writer->Connection(), &db->Connection());
  EXPECT_EQ(writer->FieldNames(), QStringList({"id", "created", "note"}));

  // The saved field list carries the table's SQL types; a field the table lacks gets none.
  options.AddDestItem({"gone", "", "", false});
  // gone is added after PrepareConvert, so only the saved list sees it.
  const QString file = MakeTestFolder("prepare-sqlite-save") + "/s.jif";
  options.SaveToFile(file, "Load");
  // Each field is saved as name*type*format*null-if, joined with '|'. gone has no catalogue type,
  // format or null-if, so it becomes "gone***".
  EXPECT_EQ(DestFieldsLine(file), "id*integer**0|created*datetime*yyyy-mm-dd*|note*text**NULL|gone***");

  // Description lines are joined with CRLF. The selected fields come first and the catalogue types
  // of every column close the text.
  EXPECT_TRUE(options.GetDescription().startsWith(
      "DataConvertModel class TTableDestOptions\r\nDest Selected Field Dorvane Type:\r\nid="));
  EXPECT_TRUE(options.GetDescription().endsWith(
      "\r\nDest All Field DB Type:\r\nid=integer\r\ncreated=datetime\r\nnote=text\r\namount=decimal(10,2)\r\ncode=varchar(20)"));

  // A script file takes the place of the database.
  options.TableOptions().SaveToSqlFile = "/tmp/orders_#yyyy#.sql";
  options.TableOptions().SqlToSqlEncoding = "UTF-8";
  // With SaveToSqlFile set, SelectWriter puts a TSqlWriter in place of the database writer. It
  // keeps the file name with its #yyyy# pattern as given and still uses the options' structure.
  options.SelectWriter();
  auto* script = dynamic_cast<TSqlWriter*>(options.DataWriter());
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->FileName(), "/tmp/orders_#yyyy#.sql");
  EXPECT_EQ(script->Encoding(), "UTF-8");
  EXPECT_EQ(script->TableStruct(), options.TableStruct());
}

TEST_F(TableDestPrepareTest, SqliteWithoutFieldListWritesEveryColumn) {
  const auto db = OpenSqlite("prepare-all");
  db->Connection().ExecSQL("create table t (a int, b timestamp, c varchar(5))");
  TTableDestOptions options(&db->Factory, &db->Convert);
  // The name has surrounding spaces, yet Prepare still finds table t, as the field list below
  // shows.
  options.TableOptions().DestTable = " t ";
  // With no items added, Prepare puts every catalogue column into the structure.
  options.Prepare();
  EXPECT_EQ(options.TableStruct()->FieldNames, QStringList({"a", "b", "c"}));
  EXPECT_EQ(options.TableStruct()->LoadType, "Replace");  // an empty load type runs as it is saved
  EXPECT_TRUE(options.TableStruct()->DateFormats.IsEmpty());

  // Every column becomes an item, and only the timestamp column b gets the "auto detect" format.
  options.AddAllFieldsAutoDetect();
  EXPECT_EQ(options.FieldNames, QStringList({"a", "b", "c"}));
  EXPECT_EQ(options.Formats.Lines(), QStringList({"b=auto detect"}));

  // Each Prepare rebuilds the structure; without a table it stays empty.
  options.TableOptions().DestTable = "";
  // An empty table name clears both the catalogue list and the structure rather than keeping the
  // previous table's.
  options.Prepare();
  EXPECT_TRUE(options.GetAllFieldNames().isEmpty());
  EXPECT_TRUE(options.TableStruct()->FieldNames.isEmpty());
  EXPECT_TRUE(options.TableStruct()->TableName.isEmpty());

  // A table that does not exist fails the preparation with the database's error.
  options.TableOptions().DestTable = "missing";
  // The failure reaches the caller as the platform Exception type.
  EXPECT_THROW(options.Prepare(), Exception);
}

TEST_F(TableDestPrepareTest, PostgresSchemaStructureAndWriter) {
  // The test is skipped when no PostgreSQL test server is available.
  REQUIRE_PG_TEST_SERVER();
  OpenPostgres();
  // A unique schema name keeps runs apart. Storing it in the fixture lets TearDown drop it even if
  // a check below fails.
  Schema = UniqueName("dest");
  Postgres->Connection().ExecSQL("create schema " + Schema);
  Postgres->Connection().ExecSQL("create table " + Schema +
                                 ".orders (id serial primary key, created timestamp, note text, price numeric(8,2))");

  TTableDestOptions options(&Postgres->Factory, &Postgres->Convert);
  // A connected PostgreSQL factory reports "public" before any schema is set. The last test shows
  // this is empty without a logon.
  EXPECT_EQ(options.GetSchema(), "public");
  options.SchemaOptions().DestSchema = Schema;
  options.TableOptions().DestTable = "orders";
  options.TableOptions().LoadType = "Append";
  options.AddDestItem({"note", "", "n/a", false});
  options.AddDestItem({"created", "dd.mm.yyyy", "", false});
  options.PrepareConvert();

  const TDBTableStruct& table = *options.TableStruct();
  EXPECT_EQ(table.DBType(), "Postgres");
  EXPECT_EQ(table.Schema, Schema);
  EXPECT_EQ(options.GetAllFieldNames(), QStringList({"id", "created", "note", "price"}));
  // The serial column is reported as integer, and numeric keeps its (8,2).
  EXPECT_EQ(options.GetAllFieldTypes().Lines(),
            QStringList({"id=integer", "created=timestamp", "note=text", "price=numeric(8,2)"}));
  // The structure follows the order of the items (note, then created), not the table's column
  // order.
  EXPECT_EQ(table.FieldNames, QStringList({"note", "created"}));
  EXPECT_EQ(table.DateFormats.Lines(), QStringList({"created=dd.mm.yyyy"}));
  EXPECT_EQ(table.NullIfs.Lines(), QStringList({"note=n/a"}));
  EXPECT_TRUE(table.IsDateTimeField("created"));
  ASSERT_NE(options.DataWriter(), nullptr);
  EXPECT_EQ(TRttiUtil::ClassName(typeid(*options.DataWriter())), "TPostgresWriter");
  // The location joins the logon's connection description with the schema-qualified table name.
  EXPECT_EQ(options.GetLocation(),
            "DB: " + Postgres->Factory.GetLogon()->GetConnectionDescription() + ", Table: " + Schema + ".orders");

  // The session's round trip keeps everything the comparison looks at.
  const QString file = MakeTestFolder("prepare-pg-save") + "/s.jif";
  options.SaveToFile(file, "Load");
  // Saved types come from the catalogue, so created is written as timestamp even though only a
  // format was given.
  EXPECT_EQ(DestFieldsLine(file), "note*text**n/a|created*timestamp*dd.mm.yyyy*");
  // A second options object on the same factories reads the file back, and IsSameAs compares it
  // with the original.
  TTableDestOptions back(&Postgres->Factory, &Postgres->Convert);
  back.LoadFromFile(file, "Load");
  EXPECT_TRUE(back.IsSameAs(options));
}

TEST_F(TableDestPrepareTest, ADefaultSchemaThatNeedsTheServerIsEmptyBeforeLogon) {
  // The factory here is never connected, so the default schema that needs the server comes back
  // empty in both places.
  TDestDatabase closed("Postgres");
  TTableDestOptions options(&closed.Factory, &closed.Convert);
  EXPECT_EQ(options.GetSchema(), "");
  EXPECT_EQ(options.TableOptions().Schema, "");
}
