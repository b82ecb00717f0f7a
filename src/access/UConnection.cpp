#include "access/UConnection.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

#include "access/UOdbcSupport.h"
#include "access/UUniProvider.h"
#include "platform/UAppSettings.h"

namespace {

// Short passwords are not masked in driver messages: every occurrence of a one- or two-letter
// text would be starred out and make the message unreadable, and drivers do not echo passwords.
constexpr qsizetype MinMaskedPasswordLength = 3;

const SQLWCHAR* Wide(const QString& text) { return reinterpret_cast<const SQLWCHAR*>(text.utf16()); }

}  // namespace

TConnection::TConnection(QString providerName)
    : FProviderName(std::move(providerName)), FLoginTimeout(DeclaredSetting(TConfigKey::LoginTimeout).DefaultNumber()) {}

TConnection::~TConnection() {
  Disconnect();
  const std::vector<TUniStatementUser*> users = FStatementUsers;
  for (TUniStatementUser* user : users) user->ConnectionReleased();
}

const TUniProvider& TConnection::Provider() const { return TUniProvider::ForName(FProviderName); }

QString TConnection::SafeConnectionString() const {
  return Provider().ConnectionString(*this, FPassword.isEmpty() ? QString() : QStringLiteral("***"));
}

QString TConnection::Description() const {
  QString text;
  if (!FUsername.isEmpty()) text += FUsername + u'@';
  if (!FServer.isEmpty()) text += FServer + u':';
  if (FPort > 0) text += QString::number(FPort) + u':';
  if (!FDatabase.isEmpty()) text += FDatabase;
  if (text.endsWith(u':')) text.chop(1);
  return text;
}

QString TConnection::MaskPassword(const QString& text) const {
  if (FPassword.size() < MinMaskedPasswordLength) return text;
  QString masked = text;
  return masked.replace(FPassword, QStringLiteral("***"));
}

std::unique_ptr<TConnection> TConnection::Clone() const {
  auto copy = std::make_unique<TConnection>(FProviderName);
  copy->FLoginPrompt = FLoginPrompt;
  copy->FServer = FServer;
  copy->FPort = FPort;
  copy->FDatabase = FDatabase;
  copy->FUsername = FUsername;
  copy->FPassword = FPassword;
  copy->FDriver = FDriver;
  copy->FDriverOptions = FDriverOptions;
  copy->FLoginTimeout = FLoginTimeout;
  copy->FSpecificOptions = FSpecificOptions;
  return copy;
}

void TConnection::Connect() {
  if (FHandle) return;
  const QString connectionString = Provider().ConnectionString(*this, FPassword);
  SQLHDBC handle = SQL_NULL_HDBC;
  Odbc::Check(SQLAllocHandle(SQL_HANDLE_DBC, Odbc::Environment(), &handle), SQL_HANDLE_ENV, Odbc::Environment(),
              QStringLiteral("SQLAllocHandle"));
  SQLSetConnectAttr(handle, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(FLoginTimeout)), 0);
  SQLSMALLINT outLength = 0;
  // A SQLite database is a file whose name is in the connection string: it goes as UTF-8 too.
  const bool utf8 = Provider().UsesUtf8Calls();
  SQLRETURN result = SQL_ERROR;
  if (utf8) {
    QByteArray text = connectionString.toUtf8();
    result = SQLDriverConnect(handle, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, &outLength,
                              SQL_DRIVER_NOPROMPT);
  } else {
    result = SQLDriverConnectW(handle, nullptr, const_cast<SQLWCHAR*>(Wide(connectionString)), SQL_NTS, nullptr, 0,
                               &outLength, SQL_DRIVER_NOPROMPT);
  }
  if (!Odbc::Succeeded(result)) {
    QString message = Odbc::Diagnostics(SQL_HANDLE_DBC, handle, utf8);
    SQLFreeHandle(SQL_HANDLE_DBC, handle);
    if (message.isEmpty()) message = QStringLiteral("Cannot connect to ") + FProviderName;
    throw EDatabaseError(MaskPassword(message));
  }
  FHandle = handle;
  FInTransaction = false;
}

void TConnection::ReleaseStatements() {
  const std::vector<TUniStatementUser*> users = FStatementUsers;
  for (TUniStatementUser* user : users) user->ReleaseStatement();
}

void TConnection::Disconnect() {
  if (!FHandle) return;
  ReleaseStatements();
  if (FInTransaction) SQLEndTran(SQL_HANDLE_DBC, FHandle, SQL_ROLLBACK);
  FInTransaction = false;
  SQLDisconnect(FHandle);
  SQLFreeHandle(SQL_HANDLE_DBC, FHandle);
  FHandle = nullptr;
}

bool TConnection::IsLinkLost() const {
  if (!FHandle) return false;
  SQLUINTEGER dead = SQL_CD_FALSE;
  const SQLRETURN result = SQLGetConnectAttr(FHandle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return Odbc::Succeeded(result) && dead == SQL_CD_TRUE;
}

QString TConnection::ServerVersion() const {
  if (!FHandle) return QString();
  SQLWCHAR text[256] = {};
  SQLSMALLINT length = 0;
  if (!Odbc::Succeeded(SQLGetInfoW(FHandle, SQL_DBMS_VER, text, sizeof(text), &length))) return QString();
  const qsizetype characters = std::min<qsizetype>(length / static_cast<qsizetype>(sizeof(SQLWCHAR)), 255);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), characters).trimmed();
}

void* TConnection::RequireHandle() const {
  if (!FHandle) throw Exception(QStringLiteral("Connection is not open: ") + FProviderName);
  return FHandle;
}

void TConnection::AddStatementUser(TUniStatementUser* user) { FStatementUsers.push_back(user); }

void TConnection::RemoveStatementUser(TUniStatementUser* user) {
  FStatementUsers.erase(std::remove(FStatementUsers.begin(), FStatementUsers.end(), user), FStatementUsers.end());
}

void TConnection::SetAutoCommit(bool on) {
  void* handle = RequireHandle();
  const SQLLEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
  Odbc::Check(SQLSetConnectAttr(handle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0), SQL_HANDLE_DBC,
              handle, QStringLiteral("SQLSetConnectAttr"));
}

void TConnection::StartTransaction() {
  if (FInTransaction) return;
  SetAutoCommit(false);
  FInTransaction = true;
}

void TConnection::Commit() {
  void* handle = RequireHandle();
  if (!FInTransaction) return;
  Odbc::Check(SQLEndTran(SQL_HANDLE_DBC, handle, SQL_COMMIT), SQL_HANDLE_DBC, handle, QStringLiteral("Commit"));
  FInTransaction = false;
  SetAutoCommit(true);
}

void TConnection::Rollback() {
  void* handle = RequireHandle();
  if (!FInTransaction) return;
  FInTransaction = false;
  const SQLRETURN result = SQLEndTran(SQL_HANDLE_DBC, handle, SQL_ROLLBACK);
  SetAutoCommit(true);
  Odbc::Check(result, SQL_HANDLE_DBC, handle, QStringLiteral("Rollback"));
}

qint64 TConnection::ExecSQL(const QString& sql) {
  void* statement = Odbc::AllocateStatement(RequireHandle());
  const bool utf8 = Provider().UsesUtf8Calls();
  try {
    Odbc::Check(Odbc::ExecDirect(statement, sql, utf8), SQL_HANDLE_STMT, statement, QStringLiteral("SQLExecDirect"), utf8);
    SQLLEN rows = -1;
    if (!Odbc::Succeeded(SQLRowCount(statement, &rows))) rows = -1;
    Odbc::DrainResults(statement, utf8);
    Odbc::FreeStatement(statement);
    return rows;
  } catch (...) {
    Odbc::FreeStatement(statement);
    throw;
  }
}
