/*
 * Reads the test server's settings from a file of name=value lines and opens PostgreSQL or SQLite
 * connections for the tests; the names it makes for shared objects carry the process id and a
 * counter.
 */
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <atomic>

#include "TestSupport.h"
#include "access/UConnection.h"

std::optional<TPgTestServer> PgTestServer() {
  QFile file(QStringLiteral(QUILLMARROW_PG_TEST_ENV_FILE));
  // When the file cannot be opened there is no server, and PgTestServer returns empty.
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  TPgTestServer server;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype equals = line.indexOf('=');
    // Lines without '=' are skipped, unknown names are ignored, and a name given twice keeps its
    // last value.
    if (equals < 0) continue;
    const QString name = QString::fromUtf8(line.left(equals)).trimmed();
    const QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
    if (name == QStringLiteral("QM_PG_HOST")) server.Host = value;
    // A port that is not a number reads as 0.
    if (name == QStringLiteral("QM_PG_PORT")) server.Port = value.toInt();
    if (name == QStringLiteral("QM_PG_USER")) server.User = value;
    if (name == QStringLiteral("QM_PG_PASSWORD")) server.Password = value;
    if (name == QStringLiteral("QM_PG_DATABASE")) server.Database = value;
  }
  return server;
}

std::unique_ptr<TConnection> ConnectPgTestServer(const QString& driver) {
  const std::optional<TPgTestServer> server = PgTestServer();
  auto connection = std::make_unique<TConnection>(QStringLiteral("PostgreSQL"));
  connection->SetServer(server->Host);
  connection->SetPort(server->Port);
  connection->SetUsername(server->User);
  connection->SetPassword(server->Password);
  connection->SetDatabase(server->Database);
  connection->SetDriver(driver);
  connection->Connect();
  return connection;
}

std::unique_ptr<TConnection> ConnectSqliteFile(const QString& fileName, const QString& driver) {
  auto connection = std::make_unique<TConnection>(QStringLiteral("SQLite"));
  connection->SetDatabase(fileName);
  connection->SetDriver(driver);
  connection->Connect();
  return connection;
}

QString UniqueName(const QString& prefix) {
  static std::atomic<int> counter{0};
  // The counter is shared by every thread of the process and starts at 1, so the first
  // UniqueName("Tab") gives "tab_<pid>_1".
  return QStringLiteral("%1_%2_%3").arg(prefix.toLower()).arg(QCoreApplication::applicationPid()).arg(++counter);
}
