/*
 * Reads the SSH test server's settings from a KEY=VALUE file whose path is fixed at build time,
 * and prepares the test home for key tests. InstallUserKey copies the server's user key into
 * $HOME/.ssh, and RemoveUserKeys deletes that folder. ChangedHostKeyLine builds a known-hosts
 * entry from the other host key. SshTestServer reads the file again on every call.
 */
#include "TestSshServer.h"

#include <QDir>
#include <QFile>

std::optional<TSshTestServer> SshTestServer() {
  QFile file(QStringLiteral(QUILLMARROW_SSH_TEST_ENV_FILE));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  TSshTestServer server;
  // Lines without '=' are skipped and unknown names are ignored. A later line with the same name
  // overwrites an earlier one. A missing or non-numeric port stays 0.
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    const QString name = QString::fromUtf8(line.left(equals)).trimmed();
    const QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
    if (name == QStringLiteral("QM_SSH_HOST")) server.Host = value;
    if (name == QStringLiteral("QM_SSH_PORT")) server.Port = value.toInt();
    if (name == QStringLiteral("QM_SSH_USER")) server.User = value;
    if (name == QStringLiteral("QM_SSH_PASSWORD")) server.Password = value;
    if (name == QStringLiteral("QM_SSH_KEY")) server.KeyFile = value;
    if (name == QStringLiteral("QM_SSH_HOSTKEY_FINGERPRINT")) server.HostKeyFingerprint = value;
    if (name == QStringLiteral("QM_SSH_OTHER_HOSTKEY")) server.OtherHostKeyFile = value;
    if (name == QStringLiteral("QM_SSH_OTHER_HOSTKEY_FINGERPRINT")) server.OtherHostKeyFingerprint = value;
  }
  return server;
}

QByteArray ChangedHostKeyLine(const TSshTestServer& server) {
  QFile file(server.OtherHostKeyFile);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
  return QStringLiteral("[%1]:%2 ").arg(server.Host).arg(server.Port).toUtf8() + fields.value(0) + ' ' + fields.value(1) + '\n';
}

void InstallUserKey(const TSshTestServer& server) {
  const QString folder = QDir::homePath() + QStringLiteral("/.ssh");
  QDir().mkpath(folder);
  // Removed first because QFile::copy does not overwrite an existing file.
  QFile::remove(folder + QStringLiteral("/id_ed25519"));
  QFile::copy(server.KeyFile, folder + QStringLiteral("/id_ed25519"));
  // Owner-only access, since OpenSSH refuses a private key that others can read.
  QFile::setPermissions(folder + QStringLiteral("/id_ed25519"), QFile::ReadOwner | QFile::WriteOwner);
}

void RemoveUserKeys() { QDir(QDir::homePath() + QStringLiteral("/.ssh")).removeRecursively(); }
