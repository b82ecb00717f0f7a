#include "connection/USSHForwarder.h"

#include <libssh/libssh.h>

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bytes moved per read; matches libssh's own channel window steps closely enough.
constexpr int ChunkSize = 32768;
// How long the thread sleeps in poll() when nothing moved. Data libssh has already taken off the
// SSH socket does not wake poll(), so a quiet loop looks again at least this often.
constexpr int IdlePollMs = 20;

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

}  // namespace

struct TSSHForwarder::TPipe {
  int Socket = -1;                  // the database client's end, non-blocking
  ssh_channel Channel = nullptr;    // its forwarding channel
  std::string ToClient;             // read from the channel, not yet taken by the client
  bool ClientEof = false;           // the client stopped sending; EOF went on over the channel
};

TSSHForwarder::TSSHForwarder(ssh_session_struct* session, int listenSocket, QString destHost, int destPort,
                             QString serverName)
    : FSession(session),
      FListenSocket(listenSocket),
      FDestHost(std::move(destHost)),
      FDestPort(destPort),
      FServerName(std::move(serverName)) {}

TSSHForwarder::~TSSHForwarder() { Stop(); }

void TSSHForwarder::Start() {
  FStopping = false;
  FRunning = true;
  FThread = std::thread([this] { Run(); });
}

void TSSHForwarder::Stop() {
  FStopping = true;
  if (FThread.joinable()) FThread.join();
  if (FListenSocket >= 0) {
    ::close(FListenSocket);
    FListenSocket = -1;
  }
  FRunning = false;
}

QString TSSHForwarder::LastError() const {
  std::lock_guard<std::mutex> lock(FErrorLock);
  return FLastError;
}

void TSSHForwarder::SetError(const QString& message) {
  std::lock_guard<std::mutex> lock(FErrorLock);
  FLastError = message;
}

void TSSHForwarder::Run() {
  std::vector<TPipe> pipes;
  bool busy = false;
  while (!FStopping && ssh_is_connected(FSession)) {
    std::vector<pollfd> fds{{FListenSocket, POLLIN, 0}, {ssh_get_fd(FSession), POLLIN, 0}};
    for (const TPipe& pipe : pipes)
      fds.push_back({pipe.Socket, static_cast<short>((pipe.ClientEof ? 0 : POLLIN) | (pipe.ToClient.empty() ? 0 : POLLOUT)), 0});
    ::poll(fds.data(), fds.size(), busy ? 0 : IdlePollMs);
    if (fds[0].revents & POLLIN) AcceptClients(pipes);
    busy = false;
    for (auto it = pipes.begin(); it != pipes.end();) {
      if (Pump(*it, busy)) {
        ++it;
        continue;
      }
      ::close(it->Socket);
      ssh_channel_close(it->Channel);
      ssh_channel_free(it->Channel);
      it = pipes.erase(it);
    }
  }
  for (TPipe& pipe : pipes) {
    ::close(pipe.Socket);
    ssh_channel_close(pipe.Channel);
    ssh_channel_free(pipe.Channel);
  }
  FRunning = false;
}

void TSSHForwarder::AcceptClients(std::vector<TPipe>& pipes) {
  for (;;) {
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    const int client = ::accept4(FListenSocket, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) return;
    // The client's small protocol messages would otherwise wait for Nagle's timer on our sends.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ssh_channel channel = ssh_channel_new(FSession);
    if (!channel || ssh_channel_open_forward(channel, FDestHost.toUtf8().constData(), FDestPort, "127.0.0.1",
                                             ntohs(peer.sin_port)) != SSH_OK) {
      SetError(QStringLiteral("The SSH server %1 refused to forward to %2:%3: %4")
                   .arg(FServerName, FDestHost)
                   .arg(FDestPort)
                   .arg(QString::fromUtf8(ssh_get_error(FSession))));
      if (channel) ssh_channel_free(channel);
      ::close(client);
      continue;
    }
    pipes.push_back(TPipe{client, channel, {}, false});
  }
}

bool TSSHForwarder::Pump(TPipe& pipe, bool& moved) {
  char buffer[ChunkSize];
  if (!pipe.ClientEof) {
    const ssize_t got = ::recv(pipe.Socket, buffer, sizeof buffer, 0);
    if (got > 0) {
      moved = true;
      for (ssize_t written = 0; written < got;) {
        const int n = ssh_channel_write(pipe.Channel, buffer + written, static_cast<uint32_t>(got - written));
        if (n < 0) return false;
        written += n;
      }
    } else if (got == 0) {
      moved = true;
      pipe.ClientEof = true;
      ssh_channel_send_eof(pipe.Channel);
    } else if (!WouldBlock()) {
      return false;
    }
  }
  // The client's socket buffer is the only limit on what waits for it: a client busy sending
  // (a bulk load) is not read from the channel again until it has taken what is pending.
  if (pipe.ToClient.empty()) {
    const int got = ssh_channel_read_nonblocking(pipe.Channel, buffer, sizeof buffer, 0);
    if (got > 0) {
      moved = true;
      pipe.ToClient.assign(buffer, static_cast<size_t>(got));
    } else if (got < 0 || ssh_channel_is_eof(pipe.Channel) || ssh_channel_is_closed(pipe.Channel)) {
      return false;
    }
  }
  if (!pipe.ToClient.empty()) {
    const ssize_t sent = ::send(pipe.Socket, pipe.ToClient.data(), pipe.ToClient.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      moved = true;
      pipe.ToClient.erase(0, static_cast<size_t>(sent));
    } else if (sent < 0 && !WouldBlock()) {
      return false;
    }
  }
  return true;
}
