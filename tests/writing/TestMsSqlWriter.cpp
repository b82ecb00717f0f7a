// The SQL Server writer. SQL Server cannot run here: its statements are recorded instead of sent,
// its catalogue query for identity columns runs on a SQLite file with attached databases named
// sys that hold SQL Server's rows, and the executor is a recorder of the calls it receives.

#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "typing/UTableStruct.h"
#include "writing/UMsSqlWriter.h"

namespace {

// Keeps every line the logger hands it, so a test can count the messages of one kind.
class TRecordingAppender : public TLogAppender {
 public:
  void Append(const QString& text) override { Texts.append(text); }
  QStringList Texts;
};

// Replaces the writer's executor. Each call it receives is appended as text to the list it was
// given, which is the writer's own Calls, so statements and executor calls interleave in one
// record.
class TRecordingExecutor : public TDBWriteExecutor {
 public:
  // The list is not owned and must outlive the executor.
  explicit TRecordingExecutor(QStringList* calls) : FCalls(calls) {}
  void Start() override { FCalls->append("Start"); }
  void Finish() override { FCalls->append("Finish"); }
  void Write(int n) override {
    FCalls->append(QString("Write(%1)").arg(n));
    // A "bad" value arms a single failure: the next Write throws and clears the flag, so later
    // records are written again.
    if (FFail) {
      FFail = false;
      throw Exception("refused");
    }
  }
  void SetValue(int n, int i, const QString& v) override {
    FCalls->append(QString("SetValue(%1,%2,%3)").arg(n).arg(i).arg(v));
    if (v == "bad") FFail = true;
  }

 private:
  QStringList* FCalls;
  bool FFail = false;
};

// Records its own statements instead of sending them, and drives a recording executor.
class TRecordedMsSqlWriter : public TMsSqlWriter {
 public:
  QStringList Calls;
  bool FailTruncate = false;

 protected:
  // Statements are recorded instead of run; with FailTruncate set, a truncate throws, and the
  // record then shows whether the writer falls back to delete.
  void RunSql(const QString& sql) override {
    Calls.append(sql);
    if (FailTruncate && sql.startsWith("truncate")) throw Exception("Cannot truncate table");
  }
  // CreateExecutor is const, yet recording changes Calls, hence the casts; the executor writes
  // into the same list.
  std::unique_ptr<TDBWriteExecutor> CreateExecutor(const QString& strategy) const override {
    const_cast<TRecordedMsSqlWriter*>(this)->Calls.append("Executor " + strategy);
    return std::make_unique<TRecordingExecutor>(const_cast<QStringList*>(&Calls));
  }
};

// SQL Server's identity rows for dbo.orders (identity column id) and sales.orders (other).
const char* const FakeCatalogue = R"(
attach database ':memory:' as sys;
create table sys.schemas (schema_id, name);
insert into sys.schemas values (1, 'dbo'), (5, 'sales');
create table sys.objects (object_id, schema_id, name);
insert into sys.objects values (100, 1, 'orders'), (200, 5, 'orders');
create table sys.identity_columns (object_id, name);
insert into sys.identity_columns values (100, 'id'), (200, 'other');
)";

class MsSqlWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    TLog::GetLogger().AddAppender(&Log);
    Connection = ConnectSqliteFile(MakeTestFolder("fake-sql-server") + "/catalogue.db");
    // Splitting on ";\n" leaves a leading newline on the first statement and whitespace-only
    // parts, which the trimmed check skips.
    for (const QString& statement : QString(FakeCatalogue).split(";\n", Qt::SkipEmptyParts))
      if (!statement.trimmed().isEmpty()) Connection->ExecSQL(statement);
    Table.SetDBType("MsSql");
    Table.Schema = "dbo";
    Table.TableName = "orders";
    // The field is "ID" in capitals while the catalogue row says "id"; the first test still
    // expects the identity column to be found.
    Table.FieldNames = {"ID", "title"};
    Table.FieldDBTypes = TNameValueList(QStringList{"id=int", "title=nvarchar(50)"});
    Writer.SetConnection(Connection.get());
    Writer.SetTableStruct(&Table);
  }
  void TearDown() override {
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // Drives the writer as a load does: BeforeWork once, then for each row StartRecord, SetValue for
  // every column and Write. A refused row is recorded as "failed" and the loop goes on, and
  // AfterWork ends the run.
  void Run(const QList<QStringList>& rows) {
    Writer.BeforeWork();
    for (const QStringList& row : rows) {
      Writer.StartRecord();
      try {
        for (int i = 0; i < row.size(); ++i) Writer.SetValue(i, row[i]);
        Writer.Write();
      } catch (const Exception&) {
        Writer.Calls.append("failed");
      }
    }
    Writer.AfterWork();
  }

  TRecordingAppender Log;
  std::unique_ptr<TConnection> Connection;
  TDBTableStruct Table;
  TRecordedMsSqlWriter Writer;
};

}  // namespace

TEST_F(MsSqlWriterTest, IdentityInsertIsOnAroundARunIntoAnIdentityColumn) {
  Table.LoadType = "Replace";
  Writer.FailTruncate = true;
  Run({{"1", "a"}, {"2", "bad"}, {"3", "c"}});
  // IDENTITY_INSERT comes before the executor exists and is switched off after Finish. Replace
  // runs truncate on the first record, after its values are set and before its Write; truncate
  // fails here, so delete follows. The third row is again executor record 1 because the refused
  // second row did not advance it.
  EXPECT_EQ(Writer.Calls,
            QStringList({"SET IDENTITY_INSERT [dbo].[orders] ON", "Executor one_by_one", "Start", "SetValue(0,0,1)",
                         "SetValue(0,1,a)", "truncate table [dbo].[orders]", "delete from [dbo].[orders]", "Write(0)", "SetValue(1,0,2)", "SetValue(1,1,bad)", "Write(1)", "failed",
                         "SetValue(1,0,3)", "SetValue(1,1,c)", "Write(1)", "Finish",
                         "SET IDENTITY_INSERT [dbo].[orders] OFF"}));
  EXPECT_TRUE(Writer.IdentityInsert());
  // Only rows 1 and 3 were written, so two.
  EXPECT_EQ(Writer.RecordNumber(), 2);
  // The second catalogue statement uses SQL Server's functions; where they are missing it only
  // leaves a debug line.
  EXPECT_EQ(Log.Texts.filter("DetectIdentifyField: ").size(), 1);
  EXPECT_EQ(Writer.Description(), "To Table: [dbo].[orders]");
}

// The identity column id is not mapped, so no SET statement is issued; Append issues neither
// truncate nor delete.
TEST_F(MsSqlWriterTest, NoIdentityStatementWhenNoMappedFieldIsAnIdentityColumn) {
  Table.FieldNames = {"title"};
  Table.LoadType = "Append";
  Run({{"a"}});
  EXPECT_EQ(Writer.Calls, QStringList({"Executor one_by_one", "Start", "SetValue(0,0,a)", "Write(0)", "Finish"}));
  EXPECT_FALSE(Writer.IdentityInsert());
}

TEST_F(MsSqlWriterTest, ATableWithATimestampColumnIsRefusedBeforeAnyStatement) {
  // A timestamp column anywhere in the table refuses the run, even when it is unmapped, before any
  // statement is recorded.
  Table.FieldDBTypes.Add("rv=timestamp");  // not among the mapped fields
  try {
    Writer.BeforeWork();
    FAIL() << "timestamp table accepted";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Cannot insert an explicit value into a timestamp column.");
  }
  EXPECT_TRUE(Writer.Calls.isEmpty());
  // An empty field list is refused by BeforeWork too.
  Table.FieldNames.clear();
  try {
    Writer.BeforeWork();
    FAIL() << "no fields accepted";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "FieldNames is not init.");
  }
}

TEST_F(MsSqlWriterTest, IdentityCatalogueStatementsAreSqlServersWithEscapedNames) {
  EXPECT_EQ(Writer.IdentityColumnsSql(),
            "select c.name as column_name from sys.objects o inner join SYS.IDENTITY_COLUMNS c on o.object_id = "
            "c.object_id join sys.schemas s on s.schema_id = o.schema_id and s.name='dbo' and o.name='orders'");
  EXPECT_EQ(Writer.IdentityPropertySql(),
            "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = 'dbo' and TABLE_NAME='orders' and "
            "COLUMNPROPERTY(object_id(QUOTENAME(TABLE_SCHEMA) + '.' + QUOTENAME(TABLE_NAME)), COLUMN_NAME, "
            "'IsIdentity') = 1 ");
  // In a quoted literal the quote is doubled ('O''Brien]'); in the bracketed name the closing
  // bracket is doubled ([O'Brien]]]).
  Table.TableName = "O'Brien]";
  EXPECT_TRUE(Writer.IdentityColumnsSql().endsWith("and o.name='O''Brien]'"));
  EXPECT_EQ(Writer.IdentityInsertSql(false), "SET IDENTITY_INSERT [dbo].[O'Brien]]] OFF");
}
