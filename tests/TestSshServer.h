#pragma once
// The real OpenSSH server of the tunnel tests, started by CTest for the test run
// (scripts/ssh-test-server.sh, fixture ssh_test_server) on a loopback port with its own host key.
// Linked into the test programs of folders marked SSH in tests/CMakeLists.txt.

#include <QString>
#include <optional>

struct TSshTestServer {
  QString Host;
  int Port = 0;
  QString User;
  QString Password;
  QString KeyFile;               // the user's private key (ed25519, no passphrase)
  QString HostKeyFingerprint;    // "SHA256:..." of the server's host key
  QString OtherHostKeyFile;      // a public key the server does not have
  QString OtherHostKeyFingerprint;
};

// The server of this test run; empty when the program runs outside CTest.
std::optional<TSshTestServer> SshTestServer();

#define REQUIRE_SSH_TEST_SERVER()                                                          \
  if (!SshTestServer()) GTEST_SKIP() << "no SSH test server; run the tests through ctest"

// Puts the user's key where the tunnel looks for it ($HOME/.ssh/id_ed25519), or removes it.
void InstallUserKey(const TSshTestServer& server);
void RemoveUserKeys();

// A known-hosts line that gives the test server's name a key it does not have: the server's key
// then reads as changed.
QByteArray ChangedHostKeyLine(const TSshTestServer& server);
