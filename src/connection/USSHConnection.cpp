/*
 * Opens the SSH tunnel in a fixed order. Connect starts a fresh libssh session that ignores the
 * user's SSH config files, checks the server's host key against the known-hosts file plus keys
 * this object accepted earlier, authenticates, binds a loopback listening port and hands the
 * session and socket to a TSSHForwarder thread. A newly accepted key waits in FPendingLine until
 * SaveAcceptedHostKey appends it to the file. Any failure inside Connect tears down the forwarder
 * and session before the exception passes on, so the object can connect again afterwards.
 */
#include "connection/USSHConnection.h"

#include <libssh/libssh.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "connection/USSHForwarder.h"
#include "platform/UException.h"
#include "platform/UUserFolders.h"

namespace {

using TKeyPtr = std::unique_ptr<ssh_key_struct, decltype(&ssh_key_free)>;

// Seconds the SSH server has to answer the connect and each step of the logon.
constexpr long SSHTimeoutSeconds = 15;

// Returns libssh's "SHA256:" base64 fingerprint text, or an empty string when the key's hash
// cannot be computed, in which case messages show an empty fingerprint.
QString FingerprintOf(ssh_key key) {
  unsigned char* hash = nullptr;
  size_t length = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK) return QString();
  char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
  ssh_clean_pubkey_hash(&hash);
  const QString fingerprint = QString::fromLatin1(text);
  ssh_string_free_char(text);
  return fingerprint;
}

// The base64 part of a fingerprint, so that "SHA256:abc" and "abc" (and a padded "abc=") match.
QString FingerprintBody(QString fingerprint) {
  fingerprint = fingerprint.trimmed();
  // The prefix is matched in any case but the body is compared exactly; for example " sha256:AbC==
  // " gives "AbC".
  if (fingerprint.startsWith(QStringLiteral("SHA256:"), Qt::CaseInsensitive)) fingerprint.remove(0, 7);
  while (fingerprint.endsWith(u'=')) fingerprint.chop(1);
  return fingerprint;
}

// The key's public blob in base64, as a known-hosts line stores it; empty when the export fails.
QByteArray PublicKeyBase64(ssh_key key) {
  char* text = nullptr;
  if (ssh_pki_export_pubkey_base64(key, &text) != SSH_OK) return QByteArray();
  const QByteArray base64(text);
  ssh_string_free_char(text);
  return base64;
}

// The modulus of an RSA key counts its bits; the other kinds have them in their type.
int RsaBits(ssh_key key) {
  const QByteArray blob = QByteArray::fromBase64(PublicKeyBase64(key));
  qsizetype at = 0;
  QByteArray field;
  // The blob is in SSH wire format, where each field is a 4-byte big-endian length followed by
  // that many bytes, so after three rounds field holds the modulus; a blob too short to hold a
  // length returns 0.
  for (int part = 0; part < 3; ++part) {  // key type, exponent, modulus
    if (at + 4 > blob.size()) return 0;
    const quint32 length = (quint8(blob[at]) << 24) | (quint8(blob[at + 1]) << 16) | (quint8(blob[at + 2]) << 8) | quint8(blob[at + 3]);
    field = blob.mid(at + 4, length);
    at += 4 + length;
  }
  while (!field.isEmpty() && field[0] == 0) field.remove(0, 1);
  if (field.isEmpty()) return 0;
  int bits = static_cast<int>(field.size()) * 8;
  // Leading zero bytes are stripped first. A 257-byte modulus 00 C5 ... becomes 256 bytes, or 2048
  // bits, and C5 already has its top bit set, so nothing is taken off; a top byte of 01 would take
  // off 7 bits, giving 2041.
  for (quint8 top = quint8(field[0]); !(top & 0x80); top <<= 1) --bits;
  return bits;
}

// Gives the bit count shown in the host-key question; any type not listed counts as 256.
int KeyBits(ssh_key key) {
  switch (ssh_key_type(key)) {
    case SSH_KEYTYPE_RSA: return RsaBits(key);
    case SSH_KEYTYPE_ECDSA_P384: return 384;
    case SSH_KEYTYPE_ECDSA_P521: return 521;
    default: return 256;  // ed25519, ecdsa-p256
  }
}

struct TKnownKey {
  TKeyPtr Key{nullptr, &ssh_key_free};
  QString Fingerprint;
};

// The keys known-hosts lines hold under the name (unhashed entries; markers skipped).
std::vector<TKnownKey> KnownKeys(const QByteArray& lines, const QString& name) {
  std::vector<TKnownKey> keys;
  for (const QByteArray& line : lines.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // Lines with fewer than three fields, comment lines and marker lines are skipped, and a hashed
    // host field never equals name, so it never matches.
    if (fields.size() < 3 || fields[0].startsWith('#') || fields[0].startsWith('@')) continue;
    // The first field may list several comma-separated names, and name must equal one of them
    // exactly, so "[dbhost]:2222" and "dbhost" are separate entries.
    if (!QString::fromUtf8(fields[0]).split(u',').contains(name)) continue;
    ssh_key key = nullptr;
    // A line whose key type or base64 libssh cannot import is skipped silently.
    if (ssh_pki_import_pubkey_base64(fields[2].constData(), ssh_key_type_from_name(fields[1].constData()), &key) != SSH_OK)
      continue;
    TKnownKey known;
    known.Key.reset(key);
    known.Fingerprint = FingerprintOf(key);
    keys.push_back(std::move(known));
  }
  return keys;
}

// Builds one known-hosts line, "name type base64", with a trailing newline; the newline lets lines
// be concatenated, and SaveAcceptedHostKey drops it with chopped(1) when comparing.
QByteArray KnownHostsLine(const QString& name, ssh_key key) {
  return name.toUtf8() + ' ' + ssh_key_type_to_char(ssh_key_type(key)) + ' ' + PublicKeyBase64(key) + '\n';
}

// A missing or unreadable file reads as empty, so a first connect finds no known keys.
QByteArray ReadKnownHosts(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens in append mode, so existing entries are never rewritten; a short write or a failed flush
// throws with the file name and Qt's error text.
void AppendKnownHostsLine(const QString& fileName, const QByteArray& line) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() || !file.flush())
    throw Exception(QStringLiteral("Cannot write the known-hosts file \"%1\": %2").arg(fileName, file.errorString()));
}

QString SessionError(ssh_session session) { return QString::fromUtf8(ssh_get_error(session)); }

}  // namespace

QString TSSHConnection::LibraryVersion() { return QString::fromLatin1(ssh_version(0)); }

// The file name is the data folder's path with "known_hosts" appended directly.
TSSHConnection::TSSHConnection()
    : FKnownHostsFile(GetUserDataFolder(QStringLiteral("Quillmarrow")) + QStringLiteral("known_hosts")) {}

TSSHConnection::~TSSHConnection() { Disconnect(); }

// Port 0 or less counts as 22. For example, host dbhost with Port 2222 gives "[dbhost]:2222",
// which is OpenSSH's naming, so entries written by either tool match.
QString TSSHConnection::HostKeyName() const {
  if (Port <= 0 || Port == 22) return HostName;
  return u'[' + HostName + QStringLiteral("]:") + QString::number(Port);
}

// A port of 0 or less shows as 22 here, the port libssh uses when no port option is set.
QString TSSHConnection::ServerName() const { return HostName + u':' + QString::number(Port > 0 ? Port : 22); }

// False before any Connect, and again once the forwarder thread has ended, for example after the
// SSH session drops.
bool TSSHConnection::ChannelConnected() const { return FForwarder && FForwarder->IsRunning(); }

QString TSSHConnection::ForwardError() const { return FForwarder ? FForwarder->LastError() : QString(); }

// The forwarder is stopped and joined first because its thread uses the session; only then is the
// session disconnected and freed.
void TSSHConnection::Disconnect() {
  if (FForwarder) {
    FForwarder->Stop();
    FForwarder.reset();
  }
  if (FSession) {
    ssh_disconnect(FSession);
    ssh_free(FSession);
    FSession = nullptr;
  }
}

void TSSHConnection::Connect() {
  // Any earlier session and tunnel go first, and FPendingLine is cleared so that a key accepted by
  // an earlier Connect is not saved on behalf of this one.
  Disconnect();
  FPendingLine.clear();
  FSession = ssh_new();
  if (!FSession) throw Exception(QStringLiteral("Can not start an SSH session."));
  try {
    const QByteArray host = HostName.toUtf8();
    const QByteArray user = UserName.toUtf8();
    const QByteArray sshDir = QDir::homePath().toUtf8() + "/.ssh";
    const QByteArray knownHosts = QFile::encodeName(FKnownHostsFile);
    const long timeout = SSHTimeoutSeconds;
    // The session's settings are the logon's own: ~/.ssh/config and /etc/ssh/ssh_config could
    // send it elsewhere or through a proxy command.
    const bool processConfig = false;
    ssh_options_set(FSession, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(FSession, SSH_OPTIONS_HOST, host.constData());
    // A port of 0 or less, or an empty user name, leaves libssh's own default in place.
    if (Port > 0) ssh_options_set(FSession, SSH_OPTIONS_PORT, &Port);
    if (!user.isEmpty()) ssh_options_set(FSession, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(FSession, SSH_OPTIONS_TIMEOUT, &timeout);
    ssh_options_set(FSession, SSH_OPTIONS_SSH_DIR, sshDir.constData());
    // libssh orders the host key kinds it asks for by what these files hold for the server.
    ssh_options_set(FSession, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    // The global list points at the same file, so only the known-hosts file kept here shapes the
    // key negotiation.
    ssh_options_set(FSession, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.constData());
    if (ssh_connect(FSession) != SSH_OK)
      throw Exception(QStringLiteral("Can not connect to SSH server %1: %2").arg(ServerName(), SessionError(FSession)));
    // The host key is checked before authentication, so no password goes to an unverified server,
    // and the local port is claimed only after the logon has succeeded.
    CheckHostKey();
    Authenticate();
    const int listenSocket = ListenOnFreePort();
    // HostName is passed as the forward's destination, so the SSH server resolves it from its own
    // side; the forwarder takes over listenSocket from here on.
    FForwarder = std::make_unique<TSSHForwarder>(FSession, listenSocket, HostName, DestPort, ServerName());
    FForwarder->Start();
  } catch (...) {
    Disconnect();
    throw;
  }
}

// Compares the server's key with every stored key under HostKeyName. A match returns with
// FPendingLine left empty. Stored keys with no match mean the key has changed, and only a name
// with no stored key at all reaches the acceptance paths below.
void TSSHConnection::CheckHostKey() {
  ssh_key received = nullptr;
  if (ssh_get_server_publickey(FSession, &received) != SSH_OK)
    throw Exception(QStringLiteral("Can not read the host key of SSH server %1: %2").arg(ServerName(), SessionError(FSession)));
  const TKeyPtr key(received, &ssh_key_free);
  const QString fingerprint = FingerprintOf(received);
  const QString name = HostKeyName();
  // FAcceptedLines is added to the file's contents so that a key accepted earlier in this object's
  // life, even if not yet saved, is found again without a second question.
  const std::vector<TKnownKey> known = KnownKeys(ReadKnownHosts(FKnownHostsFile) + FAcceptedLines, name);
  QStringList storedFingerprints;
  for (const TKnownKey& entry : known) {
    if (ssh_key_cmp(entry.Key.get(), received, SSH_KEY_CMP_PUBLIC) == 0) return;
    storedFingerprints.append(entry.Fingerprint);
  }
  if (!known.empty())
    throw Exception(QStringLiteral("The host key of SSH server %1 has changed: the known-hosts file \"%2\" holds %3, "
                                   "the server sent %4. Someone may be listening in on the connection. If the server's "
                                   "key was changed on purpose, remove the line of %1 from that file and connect again.")
                        .arg(name, FKnownHostsFile, storedFingerprints.join(QStringLiteral(", ")), fingerprint));
  // A given fingerprint takes precedence over the question handler: the two are compared without
  // prefix or padding, and a mismatch fails without asking.
  if (!AcceptedFingerprint.trimmed().isEmpty()) {
    if (FingerprintBody(AcceptedFingerprint) != FingerprintBody(fingerprint))
      throw Exception(QStringLiteral("The SSH server %1 sent a host key with the fingerprint %2, not the %3 that "
                                     "ssh_hostkey names; the key was not accepted.")
                          .arg(name, fingerprint, AcceptedFingerprint.trimmed()));
  } else if (FHostKeyQuestion) {
    const QString question = QStringLiteral("The authenticity of server can not be verified.\r\n"
                                            "Fingerprint for the key received from server: %1.\r\n"
                                            "Key length: %2 bits.\r\n"
                                            "Are you sure you want to continue connecting?")
                                 .arg(fingerprint)
                                 .arg(KeyBits(received));
    if (!FHostKeyQuestion(question))
      throw Exception(QStringLiteral("The host key %1 of SSH server %2 was not accepted.").arg(fingerprint, name));
  } else {
    throw Exception(QStringLiteral("The SSH server %1 is not known yet: its host key has the fingerprint %2, which the "
                                   "known-hosts file \"%3\" does not hold. To accept the key, connect once from the "
                                   "window, or run again with the parameter ssh_hostkey=%2 once you have made sure "
                                   "that this is the server's fingerprint.")
                        .arg(name, fingerprint, FKnownHostsFile));
  }
  // Reached only when the key was accepted. The line is queued for SaveAcceptedHostKey and also
  // remembered for later Connects of this object.
  FPendingLine = KnownHostsLine(name, received);
  FAcceptedLines += FPendingLine;
}

// FPendingLine is cleared before the file is read or written, so a second call, or a call after a
// failed write, does nothing.
void TSSHConnection::SaveAcceptedHostKey() {
  if (FPendingLine.isEmpty()) return;
  const QByteArray line = FPendingLine;
  FPendingLine.clear();
  // Another run may have stored the same key meanwhile.
  if (ReadKnownHosts(FKnownHostsFile).split('\n').contains(line.chopped(1))) return;
  AppendKnownHostsLine(FKnownHostsFile, line);
}

namespace {

// Answers every hidden prompt with the password; a prompt that shows its answer asks for
// something else (a one-time code), which an unattended logon cannot give.
bool AuthenticateInteractively(ssh_session session, const QByteArray& password) {
  // Each SSH_AUTH_INFO round may bring a new set of prompts; the loop answers round after round
  // until libssh returns any other result, and only success counts.
  int result = ssh_userauth_kbdint(session, nullptr, nullptr);
  while (result == SSH_AUTH_INFO) {
    const int prompts = ssh_userauth_kbdint_getnprompts(session);
    for (int i = 0; i < prompts; ++i) {
      char echo = 0;
      ssh_userauth_kbdint_getprompt(session, i, &echo);
      if (echo) return false;
      if (ssh_userauth_kbdint_setanswer(session, i, password.constData()) < 0) return false;
    }
    result = ssh_userauth_kbdint(session, nullptr, nullptr);
  }
  return result == SSH_AUTH_SUCCESS;
}

}  // namespace

// Tries in turn the "none" method, then the user's keys and agent through libssh when the server
// offers publickey, then the password; each step returns as soon as it succeeds.
void TSSHConnection::Authenticate() {
  int result = ssh_userauth_none(FSession, nullptr);
  if (result == SSH_AUTH_SUCCESS) return;
  // The server's list of methods is read only after the "none" attempt has been refused.
  const int methods = ssh_userauth_list(FSession, nullptr);
  QStringList tried;
  if (methods & SSH_AUTH_METHOD_PUBLICKEY) {
    tried.append(QStringLiteral("the user's keys"));
    if (ssh_userauth_publickey_auto(FSession, nullptr, nullptr) == SSH_AUTH_SUCCESS) return;
  }
  const QByteArray password = Password.toUtf8();
  // The password is tried only when AuthKind is "Password" and the password is not empty, through
  // the plain password method when the server offers it and otherwise through
  // keyboard-interactive, never both.
  if (AuthKind == QStringLiteral("Password") && !password.isEmpty()) {
    if (methods & SSH_AUTH_METHOD_PASSWORD) {
      tried.append(QStringLiteral("the password"));
      if (ssh_userauth_password(FSession, nullptr, password.constData()) == SSH_AUTH_SUCCESS) return;
    } else if (methods & SSH_AUTH_METHOD_INTERACTIVE) {
      tried.append(QStringLiteral("the password"));
      if (AuthenticateInteractively(FSession, password)) return;
    }
  }
  // A dropped connection is reported as such rather than as a refused logon; tried names what was
  // attempted, or says nothing was when neither keys nor a password were tried.
  if (!ssh_is_connected(FSession))
    throw Exception(QStringLiteral("The SSH server %1 closed the connection during the logon: %2").arg(ServerName(), SessionError(FSession)));
  throw Exception(QStringLiteral("The SSH server %1 refused the logon of user \"%2\" (tried: %3).")
                      .arg(ServerName(), UserName,
                           tried.isEmpty() ? QStringLiteral("nothing; no password given") : tried.join(QStringLiteral(", "))));
}

// Example: with LocalPort 4217 and every port busy, ports 4217 through 4236 are tried, then it
// throws with LocalPort left at 4236. On success LocalPort stays at the bound port, so the next
// Connect starts its search there.
int TSSHConnection::ListenOnFreePort() {
  for (int tries = 1;; ++tries) {
    const int listenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Lets a port whose last connections are still in TIME_WAIT serve again; a port that anyone
    // listens on still refuses the bind.
    const int on = 1;
    ::setsockopt(listenSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // A LocalPort above 65535 would wrap in this 16-bit cast, so the condition below refuses the
    // bind for such a port.
    address.sin_port = htons(static_cast<uint16_t>(LocalPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listenSocket >= 0 && LocalPort <= 65535 &&
        ::bind(listenSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listenSocket, SOMAXCONN) == 0)
      return listenSocket;
    // Each failed socket is closed before the next port is tried, so descriptors do not pile up
    // across attempts.
    if (listenSocket >= 0) ::close(listenSocket);
    if (tries == LocalPortTries) break;
    ++LocalPort;
  }
  throw Exception(QStringLiteral("Can not use SSH tunneling: bing listen port error."));
}
