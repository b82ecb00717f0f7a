#pragma once
// The real databases of the database tests: the throwaway PostgreSQL server that CTest starts
// for the test run (scripts/pg-test-server.sh, fixture pg_test_server) and SQLite files in the
// test's home. Linked into the test programs of folders marked DATABASE in tests/CMakeLists.txt.

#include <QString>
#include <memory>
#include <optional>

class TConnection;

struct TPgTestServer {
  QString Host;
  int Port = 0;
  QString User;
  QString Password;
  QString Database;
};

// The server of this test run, read from the file the fixture wrote; empty when the program
// runs outside CTest and no server was started.
std::optional<TPgTestServer> PgTestServer();

// Skips the current test when no server runs (a test program started by hand).
#define REQUIRE_PG_TEST_SERVER()                                                           \
  if (!PgTestServer()) GTEST_SKIP() << "no PostgreSQL test server; run the tests through ctest"

// A new, open PostgreSQL connection to the test server (the "PostgreSQL" provider), through the
// configured client or the named one ("native" for libpq, "PostgreSQL Unicode" for psqlODBC).
std::unique_ptr<TConnection> ConnectPgTestServer(const QString& driver = QString());
// A new, open SQLite connection to the file (created when missing), through the SQLite library or
// the named ODBC driver ("SQLite3").
std::unique_ptr<TConnection> ConnectSqliteFile(const QString& fileName, const QString& driver = QString());

// A name no other test process uses at the same time ("prefix_<pid>_<n>", lower case), for
// schemas and tables on the shared server.
QString UniqueName(const QString& prefix);
