/*
 * Creates the objects tied to one database kind. TDBObjectFactory builds a logon first, then a
 * catalogue dictionary and an SQL executor that both work on the logon's connection, and releases
 * them in reverse order. Its static creators build kind-specific roles through the kind-class
 * registry, and the logon form through the component registry. TDBConvertObjectFactory derives the
 * kind from a bound connection's provider name and hands that connection to each writer and reader
 * it makes.
 */
#include "connection/UDBObjectFactory.h"

#include "access/UConnection.h"
#include "access/UUniSqlExecutor.h"
#include "catalogue/UDBDictionary.h"
#include "catalogue/UDBHelper.h"
#include "catalogue/UTableCreator.h"
#include "connection/UDBLogon.h"
#include "connection/ULogonOption.h"
#include "platform/UAppSettings.h"
#include "platform/URttiUtil.h"
#include "reading/UDBReader.h"
#include "typing/UDateFormatParser.h"
#include "writing/UDataWriter.h"

TDBObjectFactory::TDBObjectFactory(const QString& dbType) : FDBType(dbType) {
  // The logon has to come first: GetConnection reads it, so if this order changed, the dictionary
  // and executor below would be given a null connection.
  FLogon = CreateLogon(dbType);
  FDictionary = CreateDictionary(GetConnection());
  FSqlExecutor = CreateSqlExecutor(GetConnection());
}

TDBObjectFactory::~TDBObjectFactory() {
  // The executor and dictionary are released before the logon, which holds the connection both
  // were given.
  FSqlExecutor.reset();
  FDictionary.reset();
  FLogon.reset();
}

TConnection* TDBObjectFactory::GetConnection() const { return FLogon ? FLogon->Connection() : nullptr; }

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TConnection* connection) {
  return TDBDictionary::CreateOfConnection(connection);
}

std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TConnection* connection) {
  auto executor = std::make_unique<TUniSqlExecutor>();
  executor->SetConnection(connection);
  return executor;
}

std::unique_ptr<TConnection> TDBObjectFactory::CreateConnection(const QString& kind) {
  // The kind is taken through DBKindOfProvider. Only MsSql, Postgres and Sqlite get a driver and
  // driver options below; any other kind keeps the connection's defaults.
  const QString dbKind = DBKindOfProvider(kind);
  auto connection = std::make_unique<TConnection>(ProviderNameOfKind(dbKind));
  connection->SetLoginPrompt(false);
  const TAppSettings& settings = TAppSettings::Current();
  connection->SetLoginTimeout(settings.LoginTimeout);
  if (dbKind == QStringLiteral("MsSql")) {
    connection->SetDriver(settings.MsSqlDriver);
    connection->SetDriverOptions(settings.MsSqlDriverOptions);
  } else if (dbKind == QStringLiteral("Postgres")) {
    connection->SetDriver(settings.PostgresDriver);
    connection->SetDriverOptions(settings.PostgresDriverOptions);
  } else if (dbKind == QStringLiteral("Sqlite")) {
    connection->SetDriver(settings.SqliteDriver);
    connection->SetDriverOptions(settings.SqliteDriverOptions);
  }
  return connection;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(const QString& kind) {
  return CreateOfKind<TDBHelper>(kind, QStringLiteral("DBHelper"));
}

std::unique_ptr<TObject> TDBObjectFactory::CreateLogonForm(const QString& kind) {
  return TRttiUtil::CreateComponent(KindQualifiedName(kind, QStringLiteral("LogonForm")), nullptr);
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateDBLogonOption(const QString& kind) {
  return CreateOfKind<TDBLogonOption>(kind, QStringLiteral("DBLogonOption"));
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const QString& kind) {
  return std::make_unique<TDBLogon>(kind);
}

std::unique_ptr<TTableCreator> TDBObjectFactory::CreateTableCreator(const QString& kind) {
  return CreateOfKind<TTableCreator>(kind, QStringLiteral("TableCreator"));
}

QString TDBConvertObjectFactory::GetDBType() const {
  return FConnection ? DBKindOfProvider(FConnection->ProviderName()) : QString();
}

std::unique_ptr<TDBWriter> TDBConvertObjectFactory::CreateWriter() const {
  auto writer = CreateOfKind<TDBWriter>(GetDBType(), QStringLiteral("Writer"));
  writer->SetConnection(FConnection);
  return writer;
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateReader() const {
  const QString kind = GetDBType();
  // DB2 is the one kind that gets the plain reader instead of one looked up by kind.
  auto reader = kind == QStringLiteral("DB2")
                    ? std::make_unique<TDBReader>()
                    : CreateOfKind<TDBReader>(kind, QStringLiteral("Reader"));
  reader->SetConnection(FConnection);
  // The fetch size is read from the application settings each time a reader is created.
  reader->FetchSize = TAppSettings::Current().ReadBuffer;
  return reader;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(const QString& kind) {
  return CreateOfKind<TDateFormatParser>(kind, QStringLiteral("DateFormatParser"));
}
