// The statement builder: SQL Server's statements as exact texts, parameter names, and the
// literal forms that FillValue puts into scripts.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/UQuillmarrow.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URegionalSettings.h"
#include "platform/URttiUtil.h"
#include "typing/UTableStruct.h"
#include "writing/USqlCreator.h"

namespace {

class SqlCreatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
  }
  void TearDown() override {
    TRegionalSettings::ResetCurrent();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // dbo.orders as SQL Server's catalogue describes it: id int, title nvarchar(50), note without a
  // known type, created datetime, body nvarchar(MAX) (a large object), price decimal(10,2), paid
  // bit; rv is a column the map does not use.
  std::unique_ptr<TDBTableStruct> Orders(const QString& loadType = "Append", const QString& key = QString()) {
    auto table = std::make_unique<TDBTableStruct>();
    table->SetDBType("MsSql");
    table->Schema = "dbo";
    table->TableName = "orders";
    table->LoadType = loadType;
    table->UpdateKey = key;
    table->FieldNames = {"id", "title", "note", "created", "body", "price", "paid"};
    table->FieldDBTypes = TNameValueList(QStringList{"id=int", "title=nvarchar(50)", "created=datetime",
                                                     "body=nvarchar(MAX)", "price=decimal(10,2)", "paid=bit", "rv=int"});
    const TFieldType types[] = {ftInteger, ftWideString, ftWideString, ftDateTime, ftWideMemo, ftBCD, ftBoolean};
    for (int i = 0; i < 7; ++i) table->FieldTypes.Set(table->FieldNames[i], types[i]);
    return table;
  }
};

const QString Values = "(convert(int,:p_id_0),convert(nvarchar(50),:p_title_0),:p_note_0,convert(datetime,:p_created_0),"
                       "convert(nvarchar(MAX),:p_body_0),convert(decimal(10,2),:p_price_0),convert(bit,:p_paid_0))";

}  // namespace

TEST(SqlCreatorNames, ParameterNamesAreSafeUniqueAndShort) {
  const QStringList names = TSqlCreator::MakeParamNames(
      {"price", "order date", "a b", "a_b", "a.b", "x/y", "line\r\nbreak", "a,b=c", "abcdefghijklmnopqrstuvwxyz0123",
       "abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz0123", "Größe"});
  EXPECT_EQ(names, QStringList({"p_price_0", "p_order_date_0", "p_a_b_0", "p_a_b_0_001", "p_a_b_0_001_001", "p_x_0",
                                "p_linebreak_0", "p_a_b_c_0", "p_abcdefghijklmnopqrstuvwxyz_0",
                                "p_abcdefghijklmnopqrstuvwx_001", "p_abcdefghijklmnopqrstuvwx_002", "p_Größe_0"}));
}

TEST_F(SqlCreatorTest, SqlServerStatementsByLoadTypeAreExactTexts) {
  const struct {
    const char* LoadType;
    QString Sql;
  } cases[] = {
      {"Append", "insert into [dbo].[orders] ([id],[title],[note],[created],[body],[price],[paid]) \r\n  values " + Values + " "},
      {"replace", "insert into [dbo].[orders] ([id],[title],[note],[created],[body],[price],[paid]) \r\n  values " + Values + " "},
      {"", "insert into [dbo].[orders] ([id],[title],[note],[created],[body],[price],[paid]) \r\n  values " + Values + " "},
      {"UPDATE",
       "update [dbo].[orders] set [title]=convert(nvarchar(50),:p_title_0),[note]=:p_note_0,[created]=convert(datetime,"
       ":p_created_0),[body]=convert(nvarchar(MAX),:p_body_0),[price]=convert(decimal(10,2),:p_price_0),[paid]=convert("
       "bit,:p_paid_0)\r\nwhere [id]=convert(int,:p_id_0) "},
      {"Upsert",
       "if not exists (select 1 from [dbo].[orders] where [id]=convert(int,:p_id_0))\r\n\tinsert into [dbo].[orders] "
       "([id],[title],[note],[created],[body],[price],[paid]) values " + Values + "\r\nelse\r\n\tupdate [dbo].[orders] "
       "set [id]=convert(int,:p_id_0),[title]=convert(nvarchar(50),:p_title_0),[note]=:p_note_0,[created]=convert("
       "datetime,:p_created_0),[body]=convert(nvarchar(MAX),:p_body_0),[price]=convert(decimal(10,2),:p_price_0),"
       "[paid]=convert(bit,:p_paid_0) where [id]=convert(int,:p_id_0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LoadType);
    auto table = Orders(c.LoadType, "ID");
    TSqlCreator creator;
    creator.SetTableStruct(table.get());
    EXPECT_EQ(creator.CreateSql(), c.Sql);
    EXPECT_EQ(creator.TruncateSql(), "truncate table [dbo].[orders]");
    EXPECT_EQ(creator.DeleteSql(), "delete from [dbo].[orders]");
    EXPECT_EQ(creator.DateFields(), QStringList({"created"}));
    EXPECT_EQ(creator.NumericFields(), QStringList({"id", "price"}));
    EXPECT_EQ(creator.LobFields(), QStringList({"body"}));
    EXPECT_TRUE(creator.HasLobFields());
  }
  auto table = Orders();
  TSqlCreator creator;
  creator.SetTableStruct(table.get());
  EXPECT_EQ(creator.CreateParamInsertSql(),
            "insert into [dbo].[orders] ([id],[title],[note],[created],[body],[price],[paid]) \r\n  values "
            "(:id,:title,:note,:created,:body,:price,:paid) ");
  EXPECT_TRUE(creator.HasFieldOfDBType("int"));
  EXPECT_FALSE(creator.HasFieldOfDBType("INT"));
  table->Schema = " ";
  EXPECT_EQ(creator.QualifiedTableName(), "[orders]");
}

TEST_F(SqlCreatorTest, UpdateAndUpsertRefuseAKeyThatIsNotAmongTheFields) {
  for (const char* loadType : {"Update", "Upsert"}) {
    auto table = Orders(loadType, "rv");
    TSqlCreator creator;
    creator.SetTableStruct(table.get());
    try {
      creator.CreateSql();
      FAIL() << loadType;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "The update key \"rv\" is not among the destination fields of [dbo].[orders]");
    }
  }
}

TEST_F(SqlCreatorTest, FillValuePutsLiteralsOfEachColumnKind) {
  auto table = Orders();
  table->NullIfs.AddPair("title", "0");
  table->NullIfs.AddPair("price", "0");
  table->NullIfs.AddPair("paid", "0");
  TSqlCreator creator;
  creator.SetTableStruct(table.get());
  const QString sql = creator.CreateSql();
  const auto fill = [&](int index, const QString& value) {
    const QString filled = creator.FillValue(sql, index, value);
    const QString tail = filled.mid(filled.indexOf("values ("));
    return tail;
  };
  const struct {
    int Index;
    const char* Value;
    const char* Part;  // the text that must appear in the values part
  } cases[] = {
      {0, "7", "values (convert(int,7),"},
      {0, "", "values (convert(int,null),"},
      {1, "Bob's", ",convert(nvarchar(50),'Bob''s'),"},
      {1, "", ",convert(nvarchar(50),''),"},
      {1, "null", ",convert(nvarchar(50),null),"},
      {1, "NULL", ",convert(nvarchar(50),'NULL'),"},
      {1, "0", ",convert(nvarchar(50),null),"},
      {1, "a'&b", ",convert(nvarchar(50),'a''&b'),"},  // as a load stores it
      {2, "line\r\nbreak", ",'line\r\nbreak',"},
      {3, "0000-00-00 00:00:00.0", ",null,convert(nvarchar(MAX)"},
      {3, "N/A", ",null,convert(nvarchar(MAX)"},
      {3, "31/01/2020", ",convert(datetime,'2020-01-31'),"},
      {3, "2020-01-31 10:11:12", ",convert(datetime,'2020-01-31 10:11:12'),"},
      {5, "(12.50)", ",convert(decimal(10,2),-12.50),"},  // the accounting form of a negative number
      {5, "-(12.50)", ",convert(decimal(10,2),-12.50),"},
      {5, "(-12.50)", ",convert(decimal(10,2),-12.50),"},
      {0, "NumberLong(42)", "values (convert(int,42),"},
      {5, "n/a", ",convert(decimal(10,2),null),"},
      {5, "0", ",convert(decimal(10,2),null),"},
      {6, "0", ",convert(bit,null))"},  // its NULLIF value, as for a load
      {6, "yes", ",convert(bit,1))"},
      {6, "", ",convert(bit,null))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    // A format chosen for the date column: day-first values are rewritten for SQL Server. Values
    // are read with the formats the statement was prepared with, as in a load.
    table->DateFormats.SetValue("created", QString(c.Value) == "31/01/2020" ? "dd/mm/yyyy" : "");
    creator.PrepareFields();
    EXPECT_TRUE(fill(c.Index, c.Value).contains(c.Part)) << fill(c.Index, c.Value).toStdString();
  }
  // Signed twice: neither reading is safe.
  EXPECT_THROW(fill(5, "-(-12.50)"), EConvertError);
}

// A date that names an offset keeps it only for a column that keeps one (SQL Server's
// datetimeoffset, PostgreSQL's timestamptz): there it names the moment; every other column gets
// the wall-clock time as written, without any offset, which SQL Server's datetime would refuse.
TEST_F(SqlCreatorTest, ADateKeepsItsOffsetOnlyForAColumnThatKeepsOne) {
  auto table = std::make_unique<TDBTableStruct>();
  table->SetDBType("MsSql");
  table->Schema = "dbo";
  table->TableName = "events";
  table->FieldNames = {"dto", "d2", "dt", "d"};
  table->FieldDBTypes = TNameValueList(QStringList{"dto=datetimeoffset(7)", "d2=datetime2(7)", "dt=datetime", "d=date"});
  const TFieldType types[] = {ftTimeStampOffset, ftDateTime, ftDateTime, ftDate};
  for (int i = 0; i < 4; ++i) {
    table->FieldTypes.Set(table->FieldNames[i], types[i]);
    table->DateFormats.AddPair(table->FieldNames[i], "detect per record");
  }
  TSqlCreator creator;
  creator.SetTableStruct(table.get());
  const QString sql = creator.CreateSql();
  EXPECT_EQ(creator.OffsetFields(), QStringList{"dto"});
  const struct {
    const char* Value;
    const char* WithOffset;     // datetimeoffset
    const char* WithoutOffset;  // datetime2, datetime, date
  } cases[] = {
      {"2020-01-31T10:11:12+01:00", "2020-01-31T10:11:12+01:00", "2020-01-31T10:11:12"},
      {"2020-01-31 10:11:12.123456-05:30", "2020-01-31T10:11:12.123456-05:30", "2020-01-31 10:11:12.123456"},
      {"2020-01-31T10:11:12.5Z", "2020-01-31T10:11:12.5Z", "2020-01-31T10:11:12.5Z"},  // no such format: as it is
      {"2020-01-31T10:11:12.123Z", "2020-01-31T10:11:12.123+00:00", "2020-01-31T10:11:12.123"},
      {"2020-01-31 10:11:12 UTC", "2020-01-31T10:11:12+00:00", "2020-01-31 10:11:12 "},
      {"Sun, 05 Jan 2020 10:11:12 +0100", "2020-01-05T10:11:12+01:00", "2020-1-05 10:11:12"},
      {"ISODate(\"2020-01-31T10:11:12.123+01:00\")", "2020-01-31T10:11:12.123+01:00", "2020-01-31T10:11:12.123"},
      // Nothing to keep: the server's zone applies to a datetimeoffset, as before.
      {"31/01/2020", "2020-01-31", "2020-01-31"},
      {"2020-01-31 10:11:12", "2020-01-31 10:11:12", "2020-01-31 10:11:12"},
      // An impossible date goes as the text without offset, for the server to refuse.
      {"2020-02-30T10:11:12+01:00", "2020-02-30T10:11:12", "2020-02-30T10:11:12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(creator.FormatDateText(0, c.Value), c.WithOffset);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(creator.FormatDateText(i, c.Value), c.WithoutOffset) << i;
  }
  // Scripts carry the same texts as literals.
  EXPECT_TRUE(creator.FillValue(sql, 0, "2020-01-31T10:11:12+01:00").contains("convert(datetimeoffset(7),'2020-01-31T10:11:12+01:00')"));
  EXPECT_TRUE(creator.FillValue(sql, 1, "2020-01-31T10:11:12+01:00").contains("convert(datetime2(7),'2020-01-31T10:11:12')"));

  // PostgreSQL's ODBC driver reports timestamptz as a plain timestamp: the catalogue type tells.
  // Its parameters carry the timestamp itself, its scripts the ISO text; SQLite has no type that
  // keeps an offset and stores the wall-clock time.
  const struct {
    const char* Kind;
    const char* Types;
    const char* Literals;
  } kinds[] = {{"Postgres", "tz=timestamptz|ts=timestamp(3)",
                "cast('2020-01-31 10:11:12.123456+01:00' as timestamptz),cast('2020-01-31 10:11:12.123456' as timestamp(3))"},
               {"Sqlite", "tz=timestamptz|ts=datetime", "'2020-01-31 10:11:12.123456','2020-01-31 10:11:12.123456'"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Kind);
    auto kindTable = std::make_unique<TDBTableStruct>();
    kindTable->SetDBType(k.Kind);
    kindTable->TableName = "events";
    kindTable->FieldNames = {"tz", "ts"};
    kindTable->FieldDBTypes = TNameValueList(QString(k.Types).split('|'));
    kindTable->FieldTypes.Set("tz", ftDateTime);
    kindTable->FieldTypes.Set("ts", ftDateTime);
    auto kindCreator = TSqlCreator::CreateForKind(k.Kind);
    kindCreator->SetTableStruct(kindTable.get());
    const QString insert = kindCreator->CreateSql();
    const QString value = "2020-01-31 10:11:12.123456+01:00";
    const QString filled = kindCreator->FillValue(kindCreator->FillValue(insert, 0, value), 1, value);
    EXPECT_TRUE(filled.contains(QString("values (") + k.Literals + ")")) << filled.toStdString();
    const bool postgres = QString(k.Kind) == "Postgres";
    EXPECT_EQ(kindCreator->ParseDateTime(0, value).HasOffset(), postgres);
    EXPECT_FALSE(kindCreator->ParseDateTime(1, value).HasOffset());
    EXPECT_EQ(kindCreator->ParseDateTime(1, value).IsoText(), "2020-01-31 10:11:12.123456");
  }
}

TEST_F(SqlCreatorTest, FillValueNeverLetsAValueChangeTheStatement) {
  auto table = Orders();
  TSqlCreator creator;
  creator.SetTableStruct(table.get());
  const QString sql = creator.CreateSql();
  // A number goes in bare, so whatever is not a number is refused.
  for (const char* value : {"1; drop table orders", "abc", "1)--"}) {
    try {
      creator.FillValue(sql, 5, value);
      ADD_FAILURE() << value;
    } catch (const EConvertError&) {
    }
  }
  // A text holding another field's placeholder stays text when that field is filled later.
  QString filled = creator.FillValue(sql, 1, ":p_note_0 ' :p_id_0");
  filled = creator.FillValue(filled, 2, "n");
  filled = creator.FillValue(filled, 0, "5");
  EXPECT_TRUE(filled.contains("convert(int,5),convert(nvarchar(50),':p_note_0 '' :p_id_0'),'n',")) << filled.toStdString();

  // Fields whose parameter names share a beginning keep their own placeholders.
  table->FieldNames = {"a b", "a_b"};
  table->FieldTypes.Clear();
  table->FieldDBTypes.Clear();
  const QString pair = creator.CreateSql();
  EXPECT_EQ(creator.FillValue(creator.FillValue(pair, 0, "x"), 1, "y"),
            "insert into [dbo].[orders] ([a b],[a_b]) \r\n  values ('x','y') ");

  // A quoted name is skipped like a literal: a name holding another field's placeholder never
  // gets a value inside its quotes, and a quote in a name hides no placeholder after it.
  table->FieldNames = {"it's", "note:p_x_0", "x"};
  const struct {
    const char* Kind;
    const char* Filled;
  } kinds[] = {{"MsSql", "insert into [dbo].[orders] ([it's],[note:p_x_0],[x]) \r\n  values ('a','b','c]\"; --') "},
               {"Sqlite",
                "insert into \"dbo\".\"orders\" (\"it's\",\"note:p_x_0\",\"x\") \r\n  values ('a','b','c]\"; --') "}};
  for (const auto& c : kinds) {
    table->SetDBType(c.Kind);
    creator.SetTableStruct(table.get());
    const QString named = creator.CreateSql();
    EXPECT_EQ(creator.FillValue(creator.FillValue(creator.FillValue(named, 2, "c]\"; --"), 0, "a"), 1, "b"),
              QString(c.Filled))
        << c.Kind;
  }
}

TEST_F(SqlCreatorTest, LiteralNumbersCarryAPointWhateverTheRegionalSeparator) {
  TRegionalSettings::SetCurrent(TRegionalSettings::FromLocale(QLocale(QStringLiteral("de_DE"))));
  auto table = Orders();
  TSqlCreator creator;
  creator.SetTableStruct(table.get());
  const QString sql = creator.CreateSql();
  EXPECT_TRUE(creator.FillValue(sql, 5, "1.234,5").contains("convert(decimal(10,2),1234.5)"));
  // The regional form, which would break the statement: 1.234,5 stays as it is.
  EXPECT_EQ(creator.ParseNumber(5, "1.234,5", "SQL"), "1.234,5");
}

TEST(SqlCreatorNulls, NullTextsAndBooleans) {
  for (const char* text : {"", "-", "--", "null", "n/a", "N/A", "1899-12-31", "1899-12-31 00:00:00", "1900-01-01",
                           "1900-01-01 00:00:00", "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"})
    EXPECT_TRUE(TSqlCreator::IsNullValue(text)) << text;
  for (const char* text : {"NULL", "0", "1900-01-02", " "}) EXPECT_FALSE(TSqlCreator::IsNullValue(text)) << text;
  for (const char* text : {"true", " YES ", "y", "1", "-1", "是"}) EXPECT_TRUE(ReadBooleanValue(QString::fromUtf8(text))) << text;
  for (const char* text : {"False", "no", "N", "0", "否"}) EXPECT_FALSE(ReadBooleanValue(QString::fromUtf8(text))) << text;
  EXPECT_THROW(ReadBooleanValue("maybe"), EConvertError);
}
