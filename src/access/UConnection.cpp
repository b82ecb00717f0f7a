/*
 * Implements the connection: it keeps the settings, opens a session through the provider named at
 * construction, keeps its own transaction flag, and tells registered statement users before the
 * session goes. Connect masks the password in driver errors. Disconnect lets users free their
 * statements before it destroys the session. Transaction, exec and copy calls go through
 * RequireSession, which throws while closed. The default TDbSession members are defined here too.
 */
#include "access/UConnection.h"

#include <algorithm>

#include "access/UBackend.h"
#include "access/UUniQuery.h"
#include "access/UUniProvider.h"
#include "platform/UAppSettings.h"

namespace {

// Short passwords are not masked in driver messages: every occurrence of a one- or two-letter
// text would be starred out and make the message unreadable, and drivers do not echo passwords.
constexpr qsizetype MinMaskedPasswordLength = 3;

}  // namespace

TConnection::TConnection(QString providerName)
    : FProviderName(std::move(providerName)), FLoginTimeout(DeclaredSetting(TConfigKey::LoginTimeout).DefaultNumber()) {}

TConnection::~TConnection() {
  Disconnect();
  // Iterates over a copy, so a user that removes itself during the callback does not break the
  // loop.
  const std::vector<TUniStatementUser*> users = FStatementUsers;
  for (TUniStatementUser* user : users) user->ConnectionReleased();
}

const TUniProvider& TConnection::Provider() const { return TUniProvider::ForName(FProviderName); }

QString TConnection::SafeConnectionString() const {
  // An empty password stays empty, so the masked string still shows whether one was set.
  return Provider().ConnectionString(*this, FPassword.isEmpty() ? QString() : QStringLiteral("***"));
}

QString TConnection::Description() const {
  QString text;
  if (!FUsername.isEmpty()) text += FUsername + u'@';
  if (!FServer.isEmpty()) text += FServer + u':';
  if (FPort > 0) text += QString::number(FPort) + u':';
  if (!FDatabase.isEmpty()) text += FDatabase;
  // Server "db1" alone gives "db1:", chopped to "db1".
  if (text.endsWith(u':')) text.chop(1);
  return text;
}

QString TConnection::MaskPassword(const QString& text) const {
  // Passwords of one or two characters leave the text unchanged.
  if (FPassword.size() < MinMaskedPasswordLength) return text;
  QString masked = text;
  // Replaces every case-sensitive occurrence.
  return masked.replace(FPassword, QStringLiteral("***"));
}

// Neither the session, the transaction flag nor the statement users are copied, so the copy starts
// closed.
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
  if (FSession) return;
  try {
    FSession = Provider().OpenSession(*this);
  } catch (const EDatabaseError& error) {
    // Only EDatabaseError is rewrapped with the masked message; other exceptions pass through as
    // thrown.
    throw EDatabaseError(MaskPassword(error.Message()));
  }
  // A fresh session starts outside any transaction.
  FInTransaction = false;
}

void TConnection::ReleaseStatements() {
  const std::vector<TUniStatementUser*> users = FStatementUsers;
  for (TUniStatementUser* user : users) user->ReleaseStatement();
}

void TConnection::Disconnect() {
  if (!FSession) return;
  // Statements must be freed before the session that made them.
  ReleaseStatements();
  FInTransaction = false;
  FSession.reset();
}

bool TConnection::IsLinkLost() const { return FSession && FSession->IsLinkLost(); }

TTransactionStatus TConnection::TransactionStatus() const {
  return FSession ? FSession->TransactionStatus() : TTransactionStatus::Unknown;
}

QString TConnection::ServerVersion() const { return FSession ? FSession->ServerVersion() : QString(); }

TDbSession& TConnection::RequireSession() const {
  if (!FSession) throw Exception(QStringLiteral("Connection is not open: ") + FProviderName);
  return *FSession;
}

void TConnection::AddStatementUser(TUniStatementUser* user) { FStatementUsers.push_back(user); }

void TConnection::RemoveStatementUser(TUniStatementUser* user) {
  FStatementUsers.erase(std::remove(FStatementUsers.begin(), FStatementUsers.end(), user), FStatementUsers.end());
}

void TConnection::StartTransaction() {
  if (FInTransaction) return;
  RequireSession().StartTransaction();
  FInTransaction = true;
}

void TConnection::Commit() {
  TDbSession& session = RequireSession();
  // The session is required first, so Commit throws while closed even when no transaction is open.
  if (!FInTransaction) return;
  session.Commit();
  FInTransaction = false;
}

void TConnection::Rollback() {
  TDbSession& session = RequireSession();
  if (!FInTransaction) return;
  // The flag is cleared before the call, so a failing rollback still leaves the connection outside
  // a transaction; Commit clears it only after success.
  FInTransaction = false;
  session.Rollback();
}

qint64 TConnection::ExecSQL(const QString& sql) { return RequireSession().ExecSQL(sql); }

bool TConnection::CanCopyIn() const { return FSession && FSession->CanCopyIn(); }

void TConnection::AppendCopyRow(const std::vector<TParam>& row, QByteArray& data) const {
  RequireSession().AppendCopyRow(row, data);
}

qint64 TConnection::CopyIn(const QString& target, const QList<QByteArray>& rows, int* failedRow) {
  // Reset first, so 0 remains when the server names no row.
  if (failedRow) *failedRow = 0;
  return RequireSession().CopyIn(target, rows, failedRow);
}

Exception UnpairedSurrogateError(const TParam& param, const QString& text, qsizetype at) {
  // An unnamed parameter shows as "?"; a surrogate U+D800 at index 4 reports "U+D800 at character
  // 5".
  return Exception(QStringLiteral("The text of parameter %1 holds an unpaired UTF-16 surrogate (U+%2) at character %3, "
                                  "which has no UTF-8 form")
                       .arg(param.Name().isEmpty() ? QStringLiteral("?") : param.Name(),
                            QString::number(text.at(at).unicode(), 16).toUpper())
                       .arg(at + 1));
}

TTransactionStatus TDbSession::TransactionStatus() const { return TTransactionStatus::Unknown; }

void TDbSession::AppendCopyRow(const std::vector<TParam>&, QByteArray&) const {
  throw Exception(QStringLiteral("The client of this connection cannot load rows by copy"));
}

qint64 TDbSession::CopyIn(const QString&, const QList<QByteArray>&, int*) {
  throw Exception(QStringLiteral("The client of this connection cannot load rows by copy"));
}
