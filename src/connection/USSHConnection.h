#pragma once
// The SSH tunnel of a logon: logs on to an SSH server, listens on a free loopback port from
// LocalPort upwards and forwards every connection made there to DestPort on the SSH server's
// host, as that host sees it. The logon (TDBLogon) then points its database connection at
// 127.0.0.1 and LocalPort. Owned by the logon; the pump that moves the bytes runs on a thread of
// its own while the tunnel is open (USSHForwarder.h).
//
// Authentication: the user's key files ($HOME/.ssh/id_ed25519, id_ecdsa, id_rsa, and an SSH agent
// when one runs) first, then the password (as the "password" method, or answering a
// keyboard-interactive prompt). The key files are our addition to the password logon.
//
// Server keys live in "known_hosts" (OpenSSH's format, so ssh-keygen -R can edit it) in the
// per-user data folder. A key never seen before is accepted only after a yes: from the question
// handler in a window run, or because it has the fingerprint named in AcceptedFingerprint
// (the command line's ssh_hostkey). Without either the connect fails and says how to accept the
// key. A key that differs from the stored one always fails, naming both fingerprints. An accepted
// key goes into the file only once the whole logon has succeeded (SaveAcceptedHostKey), so a
// failed logon writes nothing; until then this object remembers it and does not ask again.
//
// The forwarded port listens on 127.0.0.1 only: a tunnel that other hosts could reach would open
// the database to the whole network. Nothing here logs or reports the password.

#include <QString>
#include <functional>
#include <memory>

struct ssh_session_struct;
class TSSHForwarder;

class TSSHConnection {
 public:
  // Asks the user a yes-or-no question; true accepts.
  using THostKeyQuestion = std::function<bool(const QString& question)>;

  // The first local port tried, and how many ports from it (this one and 19 more).
  static constexpr int FirstLocalPort = 4217;
  static constexpr int LocalPortTries = 20;

  // Makes the per-user data folder that holds the known-hosts file; throws "Cannot create
  // \"<folder>\"" when it cannot be made.
  TSSHConnection();
  TSSHConnection(const TSSHConnection&) = delete;
  TSSHConnection& operator=(const TSSHConnection&) = delete;
  ~TSSHConnection();  // Disconnect

  QString HostName;                      // SSH server
  int Port = 0;                          // SSH server port
  QString UserName;
  // "Password": the user's keys, then Password; anything else: the user's keys alone.
  QString AuthKind = QStringLiteral("Password");
  QString Password;                      // plain text in memory only
  int LocalPort = FirstLocalPort;        // the tunnel's local end; moves upwards across connects
  int DestPort = 0;                      // the database port on the SSH server's host
  // "SHA256:..." (the prefix may be left off): a server key not known yet is accepted and stored
  // when it has this fingerprint.
  QString AcceptedFingerprint;

  // The version of the SSH library the program runs with ("0.10.6/openssl/zlib").
  static QString LibraryVersion();

  // Where a window run asks about a server key not known yet; none in a command-line run.
  void SetHostKeyQuestion(THostKeyQuestion question) { FHostKeyQuestion = std::move(question); }
  // The known-hosts file.
  const QString& KnownHostsFile() const { return FKnownHostsFile; }
  // The name a server's key is stored under: the host, or "[host]:port" when the port is not 22.
  QString HostKeyName() const;

  // Disconnects, then logs on to the SSH server, checks its key, finds a free local port and
  // starts forwarding. Throws Exception with a message that names the server and what failed:
  // the server cannot be reached, its key is new and not accepted or has changed, the logon is
  // refused, or "Can not use SSH tunneling: bing listen port error." when the 20 local ports
  // from LocalPort are all in use (LocalPort then keeps the last one tried).
  void Connect();
  // Stores the server key accepted by the last Connect in the known-hosts file; nothing when the
  // key was known already. Throws Exception naming the file when it cannot be written.
  void SaveAcceptedHostKey();
  // Stops forwarding and closes the SSH session. Never throws; safe when nothing is connected.
  void Disconnect();
  // Whether the tunnel is open and its SSH session still connected.
  bool ChannelConnected() const;
  // Why the SSH server refused to forward a connection of the database client; empty when it
  // never did during this tunnel.
  QString ForwardError() const;

 private:
  void CheckHostKey();
  void Authenticate();
  int ListenOnFreePort();
  QString ServerName() const;  // "host:port" for messages

  QString FKnownHostsFile;
  THostKeyQuestion FHostKeyQuestion;
  QByteArray FPendingLine;    // the known-hosts line of a key accepted by the last Connect
  QByteArray FAcceptedLines;  // keys accepted during this object's life, stored or not
  ssh_session_struct* FSession = nullptr;  // owned; ssh_free at Disconnect
  std::unique_ptr<TSSHForwarder> FForwarder;
};
