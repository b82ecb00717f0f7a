/*
 * Checks how database kind names, provider names and qualified class names map onto each other,
 * and how factories build their objects through the name registry. Every test starts from an empty
 * registry and registers only the classes it needs, so a class left out shows up as "Can not find
 * class type: <unit>.<class>". TDBObjectFactory builds a connection, logon, dictionary and
 * executor for one kind. TDBConvertObjectFactory takes its kind from a given connection and
 * creates writers, readers and date parsers under names built from that kind.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "access/SQLServerUniProvider.h"
#include "access/UConnection.h"
#include "access/UUniSqlExecutor.h"
#include "catalogue/UMsSqlDBDictionary.h"
#include "catalogue/UMsSqlDBHelper.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "connection/UMsSqlDBLogonOption.h"
#include "platform/UAppSettings.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "reading/UDBReader.h"
#include "typing/UDateFormatParser.h"
#include "writing/UDataWriter.h"

namespace {

// Empty subclasses registered under the MsSql writer and date parser names, so dynamic_cast shows
// the factory created exactly the class registered under that name.
class TMsSqlWriter : public TDBWriter {};
class TMsSqlDateFormatParser : public TDateFormatParser {};

class DBObjectFactoryTest : public ::testing::Test {
 protected:
  // Registers the provider, logon option and helper, but not the dictionary, so building an MsSql
  // factory fails at the dictionary unless a test registers it.
  void SetUp() override {
    TRttiUtil::Reset();
    TRttiUtil::RegisterComponent<TSQLServerUniProvider>("SQLServerUniProvider.TSQLServerUniProvider");
    TRttiUtil::RegisterClass<TMsSqlDBLogonOption>("UMsSqlDBLogonOption.TMsSqlDBLogonOption");
    TRttiUtil::RegisterClass<TMsSqlDBHelper>("UMsSqlDBHelper.TMsSqlDBHelper");
  }
  void TearDown() override {
    TRttiUtil::Reset();
    TLog::Finalize();
  }
};

}  // namespace

TEST(DBKindNames, ProviderNamesKindsAndQualifiedNames) {
  const struct {
    const char* Text;
    const char* Kind;
  } kinds[] = {{"SQL Server", "MsSql"},   {"Microsoft SQL Server", "MsSql"}, {"MsSql", "MsSql"},
               {"Oracle", "Oracle"},      {"PostgreSQL", "Postgres"},       {"my postgres sql server", "Postgres"},
               {"MySQL", "Mysql"},        {"SQLite", "Sqlite"},             {"dBase DBF", "DBF"},
               {"", ""}};
  // Kinds are found from words anywhere in the text, such as "my postgres sql server" giving
  // Postgres; empty text gives an empty kind.
  for (const auto& c : kinds) EXPECT_EQ(DBKindOfProvider(c.Text), c.Kind) << c.Text;

  EXPECT_EQ(ProviderNameOfKind("MsSql"), "SQL Server");
  EXPECT_EQ(ProviderNameOfKind("Postgres"), "PostgreSQL");
  EXPECT_EQ(ProviderNameOfKind("Sqlite"), "SQLite");
  EXPECT_EQ(ProviderNameOfKind("Mysql"), "MySQL");
  // Kind names match exactly: "mssql" is not MsSql and comes back unchanged.
  EXPECT_EQ(ProviderNameOfKind("mssql"), "mssql");

  // Names follow U<kind><role>.T<kind><role>: MsSql with DateFormatParser gives
  // UMsSqlDateFormatParser.TMsSqlDateFormatParser. Provider names such as "SQL Server" are first
  // turned into their kind.
  EXPECT_EQ(KindQualifiedName("MsSql", "DateFormatParser"), "UMsSqlDateFormatParser.TMsSqlDateFormatParser");
  EXPECT_EQ(KindQualifiedName("SQL Server", "TableCreator"), "UMsSqlTableCreator.TMsSqlTableCreator");
  EXPECT_EQ(KindQualifiedName("SQLite", "Writer"), "USqliteWriter.TSqliteWriter");

  EXPECT_EQ(ProviderClassNameOfKind("MsSql"), "SQLServerUniProvider.TSQLServerUniProvider");
  EXPECT_EQ(ProviderClassNameOfKind("PostgreSQL"), "PostgreSQLUniProvider.TPostgreSQLUniProvider");
  EXPECT_EQ(ProviderClassNameOfKind("Sqlite"), "SQLiteUniProvider.TSQLiteUniProvider");
  EXPECT_EQ(ProviderClassNameOfKind("Oracle"), "OracleUniProvider.TOracleUniProvider");
}

TEST_F(DBObjectFactoryTest, AFactoryOwnsALogonWithAConnectionAndBindsItsDictionaryAndExecutor) {
  TRttiUtil::RegisterClass<TMsSqlDBDictionary>("UMsSqlDBDictionary.TMsSqlDBDictionary");
  TDBObjectFactory factory("MsSql");
  EXPECT_EQ(factory.GetDBType(), "MsSql");
  ASSERT_NE(factory.GetConnection(), nullptr);
  EXPECT_EQ(factory.GetConnection()->ProviderName(), "SQL Server");
  EXPECT_FALSE(factory.GetConnection()->LoginPrompt());
  EXPECT_EQ(factory.GetLogon()->DBType(), "MsSql");
  EXPECT_NE(dynamic_cast<TMsSqlDBDictionary*>(factory.GetDictionary()), nullptr);
  EXPECT_EQ(factory.GetDictionary()->Connection(), factory.GetConnection());
  EXPECT_EQ(factory.GetSqlExecutor()->Connection(), factory.GetConnection());
}

TEST_F(DBObjectFactoryTest, AKindWithoutItsClassesCannotMakeAFactory) {
  try {
    TDBObjectFactory factory("MsSql");
    FAIL() << "no error";
  } catch (const Exception& error) {
    // Oracle has neither provider nor dictionary registered, yet the error names the provider, so
    // the provider is looked up before the dictionary.
    EXPECT_EQ(error.Message(), "Can not find class type: UMsSqlDBDictionary.TMsSqlDBDictionary");
  }
  try {
    TDBObjectFactory factory("Oracle");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Can not find class type: OracleUniProvider.TOracleUniProvider");
  }
}

TEST_F(DBObjectFactoryTest, ConvertFactoryCreatesTheObjectsOfItsConnectionsKind) {
  TRttiUtil::RegisterClass<TMsSqlWriter>("UMsSqlWriter.TMsSqlWriter");
  TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser.TMsSqlDateFormatParser");
  const auto connection = TDBObjectFactory::CreateConnection("MsSql");
  TDBConvertObjectFactory factory;
  factory.SetConnection(connection.get());
  EXPECT_EQ(factory.GetDBType(), "MsSql");

  const auto writer = factory.CreateWriter();
  EXPECT_NE(dynamic_cast<TMsSqlWriter*>(writer.get()), nullptr);
  // The writer is bound to the factory's connection.
  EXPECT_EQ(writer->Connection(), connection.get());
  EXPECT_NE(dynamic_cast<TMsSqlDateFormatParser*>(TDBConvertObjectFactory::CreateDateFormatParser("MsSql").get()), nullptr);

  try {
    factory.CreateReader();
    FAIL() << "no error";
  } catch (const Exception& error) {
    // No MsSql reader is registered, and the error names the class the kind asked for.
    EXPECT_EQ(error.Message(), "Can not find class type: UMsSqlReader.TMsSqlReader");
  }
}

TEST_F(DBObjectFactoryTest, TheDB2ReaderIsThePlainOneWithTheConfiguredFetchSize) {
  TConnection db2("DB2");
  TDBConvertObjectFactory factory;
  factory.SetConnection(&db2);
  TAppSettings::Current().ReadBuffer = 500;
  const auto reader = factory.CreateReader();
  // DB2 gets the plain reader class, with its fetch size taken from the ReadBuffer setting.
  EXPECT_EQ(typeid(*reader), typeid(TDBReader));
  EXPECT_EQ(reader->Connection(), &db2);
  EXPECT_EQ(reader->FetchSize, 500);
  // The settings object is shared by all tests, so the changed buffer size is undone here.
  TAppSettings::Current() = TAppSettings();
}
