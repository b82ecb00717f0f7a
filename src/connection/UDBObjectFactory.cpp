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

QString DBKindOfProvider(const QString& name) {
  const QString lower = name.toLower();
  if (lower.contains(QStringLiteral("postgres"))) return QStringLiteral("Postgres");
  if (lower.contains(QStringLiteral("sql server"))) return QStringLiteral("MsSql");
  if (lower.contains(QStringLiteral("mysql"))) return QStringLiteral("Mysql");
  if (lower.contains(QStringLiteral("sqlite"))) return QStringLiteral("Sqlite");
  if (lower.contains(QStringLiteral("dbf"))) return QStringLiteral("DBF");
  return name;
}

QString ProviderNameOfKind(const QString& kind) {
  if (kind == QStringLiteral("MsSql")) return QStringLiteral("SQL Server");
  if (kind == QStringLiteral("Mysql")) return QStringLiteral("MySQL");
  if (kind == QStringLiteral("Postgres")) return QStringLiteral("PostgreSQL");
  if (kind == QStringLiteral("Sqlite")) return QStringLiteral("SQLite");
  return kind;
}

QString KindQualifiedName(const QString& kind, const QString& role) {
  const QString k = DBKindOfProvider(kind);
  return u'U' + k + role + QStringLiteral(".T") + k + role;
}

QString ProviderClassNameOfKind(const QString& kind) {
  QString p = DBKindOfProvider(kind);
  if (p == QStringLiteral("Postgres")) p = QStringLiteral("PostgreSQL");
  else if (p == QStringLiteral("Mysql")) p = QStringLiteral("MySQL");
  else if (p == QStringLiteral("MsSql")) p = QStringLiteral("SQLServer");
  else if (p == QStringLiteral("Sqlite")) p = QStringLiteral("SQLite");
  else if (p == QStringLiteral("Dbf")) p = QStringLiteral("DBF");
  return p + QStringLiteral("UniProvider.T") + p + QStringLiteral("UniProvider");
}

TDBObjectFactory::TDBObjectFactory(const QString& dbType) : FDBType(dbType) {
  FLogon = CreateLogon(dbType);
  FDictionary = CreateDictionary(GetConnection());
  FSqlExecutor = CreateSqlExecutor(GetConnection());
}

TDBObjectFactory::~TDBObjectFactory() {
  FSqlExecutor.reset();
  FDictionary.reset();
  FLogon.reset();
}

TConnection* TDBObjectFactory::GetConnection() const { return FLogon ? FLogon->Connection() : nullptr; }

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TConnection* connection) {
  const QString kind = DBKindOfProvider(connection ? connection->ProviderName() : QString());
  auto dictionary = TRttiUtil::CreateObjectAs<TDBDictionary>(KindQualifiedName(kind, QStringLiteral("DBDictionary")));
  dictionary->SetConnection(connection);
  return dictionary;
}

std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TConnection* connection) {
  auto executor = std::make_unique<TUniSqlExecutor>();
  executor->SetConnection(connection);
  return executor;
}

std::unique_ptr<TConnection> TDBObjectFactory::CreateConnection(const QString& kind) {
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
  return TRttiUtil::CreateObjectAs<TDBHelper>(KindQualifiedName(kind, QStringLiteral("DBHelper")));
}

std::unique_ptr<TObject> TDBObjectFactory::CreateLogonForm(const QString& kind) {
  return TRttiUtil::CreateComponent(KindQualifiedName(kind, QStringLiteral("LogonForm")), nullptr);
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateDBLogonOption(const QString& kind) {
  return TRttiUtil::CreateObjectAs<TDBLogonOption>(KindQualifiedName(kind, QStringLiteral("DBLogonOption")));
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const QString& kind) {
  return std::make_unique<TDBLogon>(kind);
}

std::unique_ptr<TTableCreator> TDBObjectFactory::CreateTableCreator(const QString& kind) {
  return TRttiUtil::CreateObjectAs<TTableCreator>(KindQualifiedName(kind, QStringLiteral("TableCreator")));
}

QString TDBConvertObjectFactory::GetDBType() const {
  return FConnection ? DBKindOfProvider(FConnection->ProviderName()) : QString();
}

std::unique_ptr<TDBWriter> TDBConvertObjectFactory::CreateWriter() const {
  auto writer = TRttiUtil::CreateObjectAs<TDBWriter>(KindQualifiedName(GetDBType(), QStringLiteral("Writer")));
  writer->SetConnection(FConnection);
  return writer;
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateReader() const {
  const QString kind = GetDBType();
  auto reader = kind == QStringLiteral("DB2")
                    ? std::make_unique<TDBReader>()
                    : TRttiUtil::CreateObjectAs<TDBReader>(KindQualifiedName(kind, QStringLiteral("Reader")));
  reader->SetConnection(FConnection);
  reader->FetchSize = TAppSettings::Current().ReadBuffer;
  return reader;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(const QString& kind) {
  return TRttiUtil::CreateObjectAs<TDateFormatParser>(KindQualifiedName(kind, QStringLiteral("DateFormatParser")));
}
