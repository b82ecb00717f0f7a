/*
 * Checks TDorvaneFieldTypeMap, which turns field-type keys such as ftInteger into column types for
 * the kind picked by SelectDBType. Tests map a small worked example and one column per key, and
 * read the default string type from config.ini through TAppSettings. For SQLite and PostgreSQL
 * they also create a real table from the mapped types and compare it with what each catalogue
 * reports. The fixture restores default settings and resets the log and class registry after each
 * test.
 */
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "catalogue/UDorvaneFieldTypeMap.h"
#include "catalogue/UPostgresDBDictionary.h"
#include "catalogue/USqliteDBDictionary.h"
#include "platform/UAppSettings.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"

namespace {

// Name=key pairs; MapFieldTypes keeps each name and replaces its key with the selected kind's
// column type.
const TNameValueList WorkedExample(
    QStringList{"id=ftInteger", "price=ftFloat", "note=ftMemo", "created=ftDateTime", "name=ftString"});

// One column per type-map key.
const TNameValueList EveryKey(QStringList{"c_integer=ftInteger", "c_largeint=ftLargeint", "c_bytes=ftBytes",
                                          "c_boolean=ftBoolean", "c_string=ftString", "c_datetime=ftDateTime",
                                          "c_date=ftDate", "c_time=ftTime", "c_float=ftFloat", "c_blob=ftBlob",
                                          "c_widestring=ftWideString", "c_memo=ftMemo", "c_unknown=ftUnknown",
                                          "c_timestamp=ftTimeStamp", "c_guid=ftGuid"});

class FieldTypeMapTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TAppSettings::Current() = TAppSettings();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // Builds the statement from name=type pairs in list order, e.g. name "t" with {"a=int","b=text"}
  // gives "create table t (a int, b text)".
  static QString CreateTable(const QString& name, const TNameValueList& columns) {
    QStringList definitions;
    for (qsizetype i = 0; i < columns.Count(); ++i) definitions.append(columns.Name(i) + " " + columns.ValueFromIndex(i));
    return "create table " + name + " (" + definitions.join(", ") + ")";
  }
};

}  // namespace

TEST_F(FieldTypeMapTest, SqlServerTypesAndTheDefaultFieldType) {
  TDorvaneFieldTypeMap map;
  // With no kind selected every key maps to empty.
  EXPECT_EQ(map.GetDBFieldType("ftInteger"), "");  // no kind chosen yet
  map.SelectDBType("SQL Server");
  EXPECT_EQ(map.MapFieldTypes(WorkedExample).Lines(),
            QStringList({"id=int", "price=float", "note=varchar(MAX)", "created=datetime", "name=varchar(255)"}));
  // Keys with no SQL Server entry of their own, such as ftSmallint, ftBCD and ftTimeStampOffset,
  // give varchar(255), the same as ftString.
  const struct {
    const char* Type;
    const char* SqlType;
  } cases[] = {{"ftLargeint", "bigint"},         {"ftBoolean", "bit"},           {"ftBytes", "binary"},
               {"ftBlob", "varbinary(MAX)"},     {"ftWideString", "nvarchar(255)"}, {"ftGuid", "uniqueidentifier"},
               {"ftTimeStamp", "datetime"},      {"ftSmallint", "varchar(255)"}, {"ftBCD", "varchar(255)"},
               {"ftTimeStampOffset", "varchar(255)"}};
  for (const auto& c : cases) EXPECT_EQ(map.GetDBFieldType(c.Type), c.SqlType) << c.Type;

  // Setting DefaultFieldType changes the ftString result, while ftWideString keeps its own
  // nvarchar(255).
  map.DefaultFieldType = "nvarchar(255)";
  EXPECT_EQ(map.MapFieldTypes(WorkedExample).Lines(),
            QStringList({"id=int", "price=float", "note=varchar(MAX)", "created=datetime", "name=nvarchar(255)"}));
  EXPECT_EQ(map.GetDBFieldType("ftWideString"), "nvarchar(255)");
  // An unsupported kind gives empty again.
  map.SelectDBType("Oracle");
  EXPECT_EQ(map.GetDBFieldType("ftString"), "");
}

TEST_F(FieldTypeMapTest, TheDefaultFieldTypeComesFromConfigIni) {
  EXPECT_EQ(TDorvaneFieldTypeMap().DefaultFieldType, "");
  // The value sits under [DBImport]; Load reads it into the settings, and a map created afterwards
  // picks it up.
  WriteBytes(TAppSettings::ConfigFileName(), "[DBImport]\r\nDefaultFieldType=nvarchar(100)\r\n");
  TAppSettings::Load();
  TDorvaneFieldTypeMap map;
  map.SelectDBType("MsSql");
  EXPECT_EQ(map.GetDBFieldType("ftString"), "nvarchar(100)");
}

TEST_F(FieldTypeMapTest, EveryMappedTypeCreatesAColumnTheCatalogueNamesTheSame) {
  TRttiUtil::Reset();
  RegisterProgramClasses();
  TDorvaneFieldTypeMap map;

  map.SelectDBType("Sqlite");
  const TNameValueList sqliteTypes = map.MapFieldTypes(EveryKey);
  EXPECT_EQ(map.MapFieldTypes(WorkedExample).Lines(),
            QStringList({"id=INTEGER", "price=REAL", "note=TEXT", "created=DATETIME", "name=TEXT"}));
  const auto sqlite = ConnectSqliteFile(MakeTestFolder("types") + "/t.db");
  sqlite->ExecSQL(CreateTable("every_key", sqliteTypes));
  TSqliteDBDictionary sqliteDictionary;
  sqliteDictionary.SetConnection(sqlite.get());
  // SQLite's catalogue reports the types in lower case, so the mapped list is lower-cased before
  // comparing.
  EXPECT_EQ(sqliteDictionary.GetDBFieldTypes("", "every_key").Lines(), QStringList(sqliteTypes.Text().toLower().split("\r\n", Qt::SkipEmptyParts)));

  // The PostgreSQL half is skipped without a test server, and the SQLite checks above still count.
  REQUIRE_PG_TEST_SERVER();
  map.SelectDBType("PostgreSQL");
  const TNameValueList postgresTypes = map.MapFieldTypes(EveryKey);
  EXPECT_EQ(map.MapFieldTypes(WorkedExample).Lines(),
            QStringList({"id=integer", "price=double precision", "note=text", "created=timestamp", "name=varchar(255)"}));
  const auto postgres = ConnectPgTestServer();
  const QString schema = UniqueName("types");
  postgres->ExecSQL("create schema " + schema);
  postgres->ExecSQL(CreateTable(schema + ".every_key", postgresTypes));
  TPostgresDBDictionary postgresDictionary;
  postgresDictionary.SetConnection(postgres.get());
  EXPECT_EQ(postgresDictionary.GetDBFieldTypes(schema, "every_key").Lines(), postgresTypes.Lines());
  postgres->ExecSQL("drop schema " + schema + " cascade");
}
