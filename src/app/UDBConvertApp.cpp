/*
 * Derives the source and destination database kinds from ConversionName, creates a database object
 * factory per side and a convert object factory per side bound to those connections, and hands the
 * destination pair to the session object factory. With IsSameDB the destination uses the source's
 * factory. SetDestDBType replaces the destination later; the information methods read server
 * versions only from open connections.
 */
#include "app/UDBConvertApp.h"

#include "access/UConnection.h"
#include "connection/UDBObjectFactory.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/UStringUtils.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

// A conversion without a database on one side ("Json" as the source) has no factory there.
// Creating a factory never connects.
std::unique_ptr<TDBObjectFactory> CreateFactoryFor(const QString& kind) {
  // An empty kind gives a null factory, which every caller here checks.
  if (kind.isEmpty()) return nullptr;
  return std::make_unique<TDBObjectFactory>(kind);
}

QString DBInfo(const TDBObjectFactory* factory) {
  const TConnection* connection = factory ? factory->GetConnection() : nullptr;
  if (!connection || !connection->IsConnected()) return QString();
  // factory is non-null here, since a connection was found only through it.
  return QStringLiteral("DB Type: ") + factory->GetDBType() + QStringLiteral("\r\nVersion: ") + connection->ServerVersion();
}

QString ServerVersionLine(const QString& caption, const TDBObjectFactory* factory) {
  const TConnection* connection = factory ? factory->GetConnection() : nullptr;
  if (!connection || !connection->IsConnected()) return QString();
  return QStringLiteral("\r\n") + caption + connection->ServerVersion();
}

}  // namespace

TDBConvertApp::TDBConvertApp() = default;

TDBConvertApp::~TDBConvertApp() = default;

TDBConvertApp& TDBConvertApp::Instance() {
  auto* app = TApp::Exists() ? dynamic_cast<TDBConvertApp*>(&TApp::Instance()) : nullptr;
  if (!app) throw Exception(QStringLiteral("TDBConvertApp not create."));
  return *app;
}

QString TDBConvertApp::NormalizeDBKind(const QString& text) {
  // Exact, case-sensitive matches only: "my" or "PG2" come back unchanged.
  if (text == QStringLiteral("My")) return QStringLiteral("Mysql");
  if (text == QStringLiteral("Ora")) return QStringLiteral("Oracle");
  if (text == QStringLiteral("PG")) return QStringLiteral("Postgres");
  if (text == QStringLiteral("Sql")) return QStringLiteral("MsSql");
  if (text == QStringLiteral("Mdb")) return QStringLiteral("Access");
  return text;
}

void TDBConvertApp::InitSourceDBType() {
  const QString name = ConversionName();
  // "JsonToSql" has "To" at 4, so left(4) gives "Json"; without "To" indexOf gives -1 and left
  // returns the whole name.
  FSourceDBType = NormalizeDBKind(name.left(name.indexOf(QStringLiteral("To"))));
}

void TDBConvertApp::InitDestDBType() { FDestDBType = NormalizeDBKind(TextAfter(ConversionName(), QStringLiteral("To"))); }

TDBObjectFactory* TDBConvertApp::DestDBObjectFactory() const {
  // With IsSameDB the destination member stays empty, so the source's factory stands in.
  return IsSameDB() ? FSourceDBObjectFactory.get() : FDestDBObjectFactory.get();
}

void TDBConvertApp::CreateDBObjects() {
  InitSourceDBType();
  InitDestDBType();
  FSourceDBObjectFactory = CreateFactoryFor(FSourceDBType);
  if (!IsSameDB()) FDestDBObjectFactory = CreateFactoryFor(FDestDBType);
  // Both convert factories exist even when a side has no database factory; they are bound below
  // only where one exists.
  FSourceDBConvertObjectFactory = std::make_unique<TDBConvertObjectFactory>();
  FDestDBConvertObjectFactory = std::make_unique<TDBConvertObjectFactory>();
  if (FSourceDBObjectFactory) FSourceDBConvertObjectFactory->SetConnection(FSourceDBObjectFactory->GetConnection());
  // Through DestDBObjectFactory, so a same-database conversion binds the destination to the source
  // connection.
  if (TDBObjectFactory* dest = DestDBObjectFactory()) FDestDBConvertObjectFactory->SetConnection(dest->GetConnection());
  // After binding, so the session object factory receives the final pair.
  HandOverDestination();
}

void TDBConvertApp::HandOverDestination() {
  // Nothing is handed over when no session object factory exists.
  if (TSessionObjectFactory* sessions = SessionObjectFactory())
    sessions->SetDestDatabase(DestDBObjectFactory(), FDestDBConvertObjectFactory.get());
}

void TDBConvertApp::SetDestDBType(const QString& kind) {
  // Returns early only when the kind matches and a destination factory exists; a same-database
  // application gets a new one.
  if (kind == FDestDBType && FDestDBObjectFactory) return;
  // Built before any member changes, so a constructor that throws leaves the old kind and factory
  // in place.
  auto factory = std::make_unique<TDBObjectFactory>(kind);
  FDestDBType = kind;
  FDestDBObjectFactory = std::move(factory);
  FDestDBConvertObjectFactory->SetConnection(FDestDBObjectFactory->GetConnection());
  HandOverDestination();
}

void TDBConvertApp::FreeDBObjects() {
  FSourceDBObjectFactory.reset();
  FDestDBObjectFactory.reset();
  FSourceDBConvertObjectFactory.reset();
  FDestDBConvertObjectFactory.reset();
}

bool TDBConvertApp::RunCommandLine() {
  TDBConvertCmdLineProcessor processor(Parameters(), *this, SessionObjectFactory());
  // The exit code is stored only when Execute returns; when it throws the earlier code stays.
  const bool processed = processor.Execute();
  SetProcessExitCode(processor.ExitCode());
  return processed;
}

QString TDBConvertApp::GetSystemInfo() const {
  // Each version line is empty while its connection is closed.
  return TConvertApp::GetSystemInfo() + ServerVersionLine(QStringLiteral("Source DB Version: "), FSourceDBObjectFactory.get()) +
         ServerVersionLine(QStringLiteral("Dest DB Version: "), DestDBObjectFactory());
}

QString TDBConvertApp::GetSourceDBInfo() const { return DBInfo(FSourceDBObjectFactory.get()); }

QString TDBConvertApp::GetDestDBInfo() const { return DBInfo(DestDBObjectFactory()); }

QString TDBConvertApp::DatabaseInfoText(const QString& sourceInfo, const QString& destInfo) {
  const QString crLf = QStringLiteral("\r\n");
  QString text;
  // With an empty source and "X" as destination the text is "[Target DB]", CR LF, "X", CR LF, CR
  // LF.
  if (!sourceInfo.isEmpty()) text += QStringLiteral("[Source DB]") + crLf + sourceInfo + crLf + crLf;
  return text + QStringLiteral("[Target DB]") + crLf + destInfo + crLf + crLf;
}
