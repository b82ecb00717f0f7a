// The SQL script writer: SQL Server scripts as exact bytes, and SQLite and PostgreSQL scripts
// that their servers run to the same rows the database writer would write.

#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "WriterTestSupport.h"
#include "access/UUniScript.h"
#include "app/UQuillmarrow.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "platform/UTextCodec.h"
#include "typing/UTableStruct.h"
#include "writing/USqlWriter.h"

namespace {

// SetUp and TearDown both reset the RTTI registry, so each test registers the program classes into
// an empty registry and leaves none behind.
class SqlWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
  }
  void TearDown() override {
    // The logger is finalized before the registry is cleared, the reverse of SetUp's order.
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // [dbo].[orders] with id int, title nvarchar(50) and created datetime.
  std::unique_ptr<TDBTableStruct> Orders(const QString& loadType) {
    // Builds the structure by hand with no connection: it sets the MsSql type, the key id for
    // Upsert and one declared SQL type per field.
    auto table = std::make_unique<TDBTableStruct>();
    table->SetDBType("MsSql");
    table->Schema = "dbo";
    table->TableName = "orders";
    table->LoadType = loadType;
    table->UpdateKey = "id";
    table->FieldNames = {"id", "title", "created"};
    // Each declared type becomes the first argument of its literal's convert, e.g.
    // title=nvarchar(50) gives convert(nvarchar(50),'a').
    table->FieldDBTypes = TNameValueList(QStringList{"id=int", "title=nvarchar(50)", "created=datetime"});
    table->FieldTypes.Set("id", ftInteger);
    table->FieldTypes.Set("title", ftWideString);
    table->FieldTypes.Set("created", ftDateTime);
    return table;
  }

  // Writes the records into a script and returns its bytes.
  QByteArray Script(TDBTableStruct& table, const QString& encoding, const QList<QStringList>& rows,
                    TLoadResult* result = nullptr) {
    // The writer expands the #yyyy# in the name, so the bytes are read from ExpandedFileName
    // rather than from this name.
    const QString name = MakeTestFolder("script") + "/out_#yyyy#.sql";
    TSqlWriter writer;
    writer.SetFileName(name);
    writer.SetEncoding(encoding);
    writer.SetTableStruct(&table);
    const TLoadResult outcome = LoadRows(writer, rows);
    if (result) *result = outcome;
    return ReadBytes(writer.ExpandedFileName());
  }
};

}  // namespace

TEST_F(SqlWriterTest, AnAppendScriptHoldsOneLiteralStatementPerRecord) {
  auto table = Orders("Append");
  TLoadResult result;
  // Row 1 has "x" for the int column and fails. "null" as a title becomes SQL null, and an empty
  // created also becomes null.
  const QByteArray bytes = Script(*table, "", {{"7", "Bob's", ""}, {"x", "bad", ""}, {"8", "null", "2020-01-31"}}, &result);
  // UTF-16 little-endian without a byte order mark for an empty encoding name.
  const QString text = TTextCodec::Decode(bytes, TTextEncoding::Utf16LE);
  EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
  // The quote in Bob's is doubled, every value sits in a convert to its declared type, and each
  // statement ends " ;\r\n".
  EXPECT_EQ(text,
            "insert into [dbo].[orders] ([id],[title],[created]) \r\n  values (convert(int,7),convert(nvarchar(50),'Bob''s'),"
            "null) ;\r\n"
            "insert into [dbo].[orders] ([id],[title],[created]) \r\n  values (convert(int,8),convert(nvarchar(50),null),"
            "convert(datetime,'2020-01-31')) ;\r\n");
  // The record whose number cannot be read is reported and left out of the script.
  EXPECT_EQ(result.Failures.keys(), QList<int>({1}));

  // A fresh writer asks for the source structure and a sample, and its Description shows the file
  // name as set.
  TSqlWriter writer;
  EXPECT_TRUE(writer.NeedInitBySourceTableStruct());
  EXPECT_TRUE(writer.NeedReadSourceSample());
  writer.SetFileName("/tmp/a.sql");
  EXPECT_EQ(writer.Description(), "To File: /tmp/a.sql");
}

TEST_F(SqlWriterTest, ReplaceDeletesFirstAndUpsertWritesTheUpsertPerRecord) {
  auto replace = Orders("Replace");
  const QByteArray replaced = Script(*replace, "UTF-8 + BOM", {{"1", "a", ""}});
  // "UTF-8 + BOM" writes EF BB BF, then Replace empties the table before the first insert.
  EXPECT_TRUE(replaced.startsWith("\xEF\xBB\xBF" "delete from [dbo].[orders];\r\ninsert into [dbo].[orders] "));

  auto upsert = Orders("Upsert");
  const QString text = QString::fromUtf8(Script(*upsert, "UTF-8", {{"1", "a", ""}, {"2", "b", ""}}));
  // Each Upsert block tests the key, inserts when it is missing and otherwise updates every field,
  // the key included, where the key matches.
  const QString first =
      "if not exists (select 1 from [dbo].[orders] where [id]=convert(int,1))\r\n\tinsert into [dbo].[orders] "
      "([id],[title],[created]) values (convert(int,1),convert(nvarchar(50),'a'),null)\r\nelse\r\n\tupdate "
      "[dbo].[orders] set [id]=convert(int,1),[title]=convert(nvarchar(50),'a'),[created]=null where "
      "[id]=convert(int,1);\r\n";
  EXPECT_TRUE(text.startsWith(first)) << text.toStdString();
  // Two records give two blocks, and the last ends with the second key's where clause.
  EXPECT_EQ(text.count("if not exists (select 1 from "), 2);
  EXPECT_TRUE(text.endsWith("where [id]=convert(int,2);\r\n"));
}

TEST_F(SqlWriterTest, TheSamplesSettleOnlyAutoDetectFormatsAsForALoad) {
  // A day-first format chosen for the column reads an ambiguous date as a load reads it, whatever
  // the samples suggest; an "auto detect" format is settled from them.
  const struct {
    const char* Chosen;
    const char* Settled;
    const char* Literal;
  } cases[] = {{"dd/mm/yyyy", "dd/mm/yyyy", "convert(datetime,'2020-02-01')"},
               // SQL Server reads month-first dates as they are.
               {"auto detect", "mm/dd/yyyy", "convert(datetime,'01/02/2020')"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Chosen);
    auto table = Orders("Append");
    table->DateFormats.AddPair("created", c.Chosen);
    const QString name = MakeTestFolder("script") + "/samples.sql";
    TSqlWriter writer;
    writer.SetFileName(name);
    writer.SetEncoding("UTF-8");
    writer.SetTableStruct(table.get());
    // 02/13/2020 can only be month-first, since 13 is no month, so "auto detect" settles on
    // mm/dd/yyyy; the chosen dd/mm/yyyy stays.
    writer.ReadSourceSample({{"1", "a", "02/13/2020"}, {"2", "b", "02/01/2020"}});
    EXPECT_EQ(table->DateFormats.Value("created"), c.Settled);
    // Read day-first, "01/02/2020" is 1 February and is written as 2020-02-01; read month-first,
    // it is written unchanged.
    LoadRows(writer, {{"2", "b", "01/02/2020"}});
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(name)).contains(c.Literal)) << ReadBytes(name).toStdString();
  }
}

// SQLite and PostgreSQL run the scripts written for them, and the rows match the values.
class ScriptRunTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    // Only the Postgres case needs the test server, and it checks for it before a destination is
    // built.
    if (QString(GetParam()) == "Postgres") {
      REQUIRE_PG_TEST_SERVER();
    }
    Destination = std::make_unique<TWriterDestination>(GetParam());
  }
  void TearDown() override {
    // The destination goes first; its destructor drops the PostgreSQL schema while the logger and
    // registry still stand.
    Destination.reset();
    TLog::Finalize();
    TRttiUtil::Reset();
  }
  std::unique_ptr<TWriterDestination> Destination;
};

TEST_P(ScriptRunTest, TheServerRunsTheScriptToTheRowsOfTheValues) {
  TWriterDestination& db = *Destination;
  const bool postgres = db.IsPostgres();
  db.Exec("create table " + db.Table("scripted") + " (id integer primary key, title varchar(20), amount numeric(10,2), " +
          "flag boolean, created " + (postgres ? "timestamp" : "datetime") + ")");
  // Row 1 already exists as 'old', so the Upsert script must update it rather than insert it.
  db.Exec("insert into " + db.Table("scripted") + " (id, title) values (1, 'old')");
  auto table = db.Structure("scripted", "Upsert", "id");
  const QString name = MakeTestFolder("script") + "/run.sql";
  TSqlWriter writer;
  writer.SetFileName(name);
  writer.SetEncoding("UTF-8");
  writer.SetTableStruct(table.get());
  // "1.234,5" reads as 1234.5, "yes" as true, "31/01/2020" as midnight on 31 January, "12,5-" as
  // -12.5, and "null" or empty as NULL.
  const TLoadResult result = LoadRows(writer, {{"1", "it's new", "1.234,5", "yes", "31/01/2020"},
                                               {"2", "two", "", "false", "2020-01-31T10:11:12.250Z"},
                                               {"3", "null", "12,5-", "", ""}});
  EXPECT_TRUE(result.Failures.isEmpty());

  TUniScript script(&db.Connection());
  script.SetSQL(QString::fromUtf8(ReadBytes(name)));
  script.Execute();
  // On SQLite, concatenating with '' turns the stored date into text, so it comes back as the
  // script wrote it.
  const QString created = postgres ? "created" : "created || ''";
  // PostgreSQL shows numeric(10,2) with two decimals, as in 1234.50, while SQLite keeps 1234.5.
  EXPECT_EQ(db.Rows("select id, title, amount, flag, " + created + " from " + db.Table("scripted") + " order by id"),
            QStringList({"1|it's new|" + QString(postgres ? "1234.50" : "1234.5") + "|True|2020-01-31 00:00:00",
                         "2|two|<null>|False|2020-01-31 10:11:12.250",
                         "3|<null>|" + QString(postgres ? "-12.50" : "-12.5") + "|<null>|<null>"}));
}

// The parameter names the instances, so the tests read Kinds/…/Sqlite and Kinds/…/Postgres.
INSTANTIATE_TEST_SUITE_P(Kinds, ScriptRunTest, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return std::string(info.param); });
