#pragma once
// The pump behind an SSH tunnel: accepts the database client's connections on a listening
// loopback socket and carries each one through its own forwarding channel of the SSH session.
//
// It runs on a thread of its own for the tunnel's lifetime, because the database client blocks
// the main thread in its own calls (connect, query) while the bytes must keep moving. From Start
// to Stop the thread is the only one that touches the SSH session: libssh sessions are not safe
// to share between threads. Everything else here may be called from the main thread.

#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

struct ssh_session_struct;

class TSSHForwarder {
 public:
  // Borrows the connected, authenticated session; takes over the listening socket and closes it.
  // Forwards every accepted connection to destHost:destPort as the SSH server sees them.
  TSSHForwarder(ssh_session_struct* session, int listenSocket, QString destHost, int destPort, QString serverName);
  TSSHForwarder(const TSSHForwarder&) = delete;
  TSSHForwarder& operator=(const TSSHForwarder&) = delete;
  ~TSSHForwarder();  // Stop

  void Start();
  // Ends the thread, closes every channel and client socket and the listening socket. After it
  // the caller may use the session again. Safe to call twice.
  void Stop();
  // Whether the thread still runs with the SSH session connected.
  bool IsRunning() const { return FRunning.load(); }
  // Why the SSH server last refused to open a forward (empty when it never did). Set before the
  // refused client's socket is closed, so a client that sees its connection end finds it here.
  QString LastError() const;

 private:
  struct TPipe;
  void Run();
  void AcceptClients(std::vector<TPipe>& pipes);
  // Moves what is ready in both directions; false when the pipe has ended.
  bool Pump(TPipe& pipe, bool& moved);
  void SetError(const QString& message);

  ssh_session_struct* FSession;  // not owned
  int FListenSocket;
  const QString FDestHost;
  const int FDestPort;
  const QString FServerName;  // "host:port" of the SSH server, for messages
  std::thread FThread;
  std::atomic<bool> FStopping{false};
  std::atomic<bool> FRunning{false};
  mutable std::mutex FErrorLock;
  QString FLastError;  // guarded by FErrorLock
};
