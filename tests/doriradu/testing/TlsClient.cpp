/*
 * Runs an OpenSSL client by hand on a non-blocking socket. Each operation is tried, and when
 * OpenSSL wants to read or write first, Wait lets Qt events run and polls briefly before the next
 * try. A TCP connection comes first, then the handshake, which creates ssl_; Send and NextRecord
 * need both. Decrypted bytes go through the record reader into records_, and ended_ remembers that
 * the stream is over.
 */
#include "TlsClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovalo::doriradu::testing {

TlsClient::TlsClient() {
  context_ = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_verify(context_, SSL_VERIFY_NONE, nullptr);
}

TlsClient::~TlsClient() {
  // SSL_set_fd does not hand over ownership of the descriptor, so it is closed separately, after
  // the SSL object that uses it.
  if (ssl_ != nullptr) SSL_free(ssl_);
  if (fd_ >= 0) ::close(fd_);
  SSL_CTX_free(context_);
}

// Lets the event loop run, then waits a little for the socket.
void TlsClient::Wait(short events) {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
  // The poll lasts 2 ms at most, so a server living in this thread soon gets its events handled
  // again.
  pollfd waiting{fd_, events, 0};
  ::poll(&waiting, 1, 2);
}

bool TlsClient::ConnectTcp(quint16 port, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    // Each try gets a new socket, as one whose connect failed is not used again.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source_, &from.sin_addr);
    // The port in from stays 0, so the kernel picks a free one on the source address.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int result = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (result != 0 && errno == EINPROGRESS) {
      while (!deadline.hasExpired()) {
        pollfd waiting{fd_, POLLOUT, 0};
        if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
        if (::poll(&waiting, 1, 2) == 1) break;
      }
      // The poll ending only says that the connect is decided; SO_ERROR says how. Its value goes
      // into errno so that the refusal check below serves an immediate and a delayed failure
      // alike.
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
      result = error == 0 ? 0 : -1;
      errno = error;
    }
    if (result == 0) return true;
    // Taken before close(), which may change errno.
    const bool refused = errno == ECONNREFUSED;
    ::close(fd_);
    fd_ = -1;
    if (!refused || deadline.hasExpired()) return false;
    // fd_ is -1 here and poll skips negative descriptors, so this is just a short pause that still
    // runs Qt events.
    Wait(0);
  }
}

bool TlsClient::Handshake(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    const int result = SSL_do_handshake(ssl_);
    if (result == 1) return true;
    const int error = SSL_get_error(ssl_, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      // OpenSSL's error queue belongs to the thread; entries left in it could spoil a later
      // SSL_get_error, even that of another connection in this thread.
      ERR_clear_error();
      return false;
    }
    if (deadline.hasExpired()) return false;
    Wait(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT);
  }
}

bool TlsClient::Connect(quint16 port, int timeoutMs) {
  if (!ConnectTcp(port, timeoutMs)) return false;
  ssl_ = SSL_new(context_);
  SSL_set_fd(ssl_, fd_);
  SSL_set_connect_state(ssl_);
  // The TCP connect and the handshake each get the whole timeoutMs, so together they may take
  // about twice as long.
  return Handshake(timeoutMs);
}

bool TlsClient::SendHelloOnly(quint16 port) {
  if (!ConnectTcp(port)) return false;
  ssl_ = SSL_new(context_);
  SSL_set_fd(ssl_, fd_);
  SSL_set_connect_state(ssl_);
  const int result = SSL_do_handshake(ssl_);
  // Wanting to read means the ClientHello is out and the server's answer is awaited. ssl_ keeps
  // that state for FinishHandshake.
  return result != 1 && SSL_get_error(ssl_, result) == SSL_ERROR_WANT_READ;
}

void TlsClient::Send(std::string_view bytes) {
  QDeadlineTimer deadline(kWaitMs);
  while (!bytes.empty() && !deadline.hasExpired()) {
    std::size_t written = 0;
    // OpenSSL expects a write that must be retried to come again with the same data. That holds
    // here because bytes only moves on after a success.
    const int result = SSL_write_ex(ssl_, bytes.data(), bytes.size(), &written);
    if (result == 1) {
      bytes.remove_prefix(written);
      continue;
    }
    const int error = SSL_get_error(ssl_, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return;
    Wait(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT);
  }
}

bool TlsClient::ReadSome() {
  char buffer[16 * 1024];
  // Reads until OpenSSL has nothing more: decrypted bytes it holds inside would not show up in a
  // poll of the socket, and the next Wait would miss them.
  for (;;) {
    std::size_t read = 0;
    const int result = SSL_read_ex(ssl_, buffer, sizeof buffer, &read);
    if (result == 1) {
      for (wire::Record& record : reader_.Feed(std::string_view(buffer, read)))
        records_.push_back(std::move(record));
      continue;
    }
    const int error = SSL_get_error(ssl_, result);
    // Nothing more for now counts as true, even when no byte came; only an end or an error sets
    // ended_.
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return true;
    ERR_clear_error();
    ended_ = true;
    return false;
  }
}

std::optional<wire::Record> TlsClient::NextRecord(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (records_.empty()) {
    if (ended_ || deadline.hasExpired() || !ReadSome()) {
      // One ReadSome can bring the last records and the end of the connection together, so what is
      // queued is still given out before the end is reported.
      if (!records_.empty()) break;
      return std::nullopt;
    }
    if (records_.empty()) Wait(POLLIN);
  }
  wire::Record record = std::move(records_.front());
  records_.pop_front();
  return record;
}

std::optional<wire::Record> TlsClient::NextAnswer(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    // Each call gets only the time that is left, so a stream of "userlist" records can't extend
    // the wait.
    auto record = NextRecord(static_cast<int>(deadline.remainingTime()));
    if (!record || !record->isCommand("userlist")) return record;
  }
}

bool TlsClient::WaitForClose(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    // Before the handshake is done there is no TLS stream to read, so the raw socket is watched.
    // Its bytes are thrown away one by one, after which the handshake can't be finished.
    if (ssl_ != nullptr && SSL_is_init_finished(ssl_)) {
      if (!ReadSome()) return true;
    } else {
      char byte;
      const ssize_t n = ::recv(fd_, &byte, 1, 0);
      // 0 is the peer's orderly end and an error such as a reset counts as closed too; EAGAIN only
      // means that nothing has come yet.
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    }
    Wait(POLLIN);
  }
  return false;
}

std::string TlsClient::PeerFingerprint() const {
  // The get0 call lends the certificate without a new reference, so it is not freed here.
  X509* cert = ssl_ == nullptr ? nullptr : SSL_get0_peer_certificate(ssl_);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (cert == nullptr || X509_digest(cert, EVP_sha256(), digest, &length) != 1) return {};
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    if (i > 0) text += ':';
    // The high half of the byte comes first: 0x3F gives "3F". The 32 bytes of SHA-256 make 64
    // digits and 31 colons, 95 characters.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}

std::string TlsClient::Protocol() const { return ssl_ == nullptr ? "" : SSL_get_version(ssl_); }

bool TlsClient::Readable() const {
  // With a timeout of 0 this only looks and consumes nothing. The end of the connection makes the
  // socket readable as well.
  pollfd waiting{fd_, POLLIN, 0};
  return ::poll(&waiting, 1, 0) == 1;
}

std::string TlsClient::Group() const {
  if (ssl_ == nullptr) return "";
  // OBJ_nid2sn may return null for an id it doesn't know, and a std::string must not be built from
  // null.
  const char* name = OBJ_nid2sn(SSL_get_negotiated_group(ssl_));
  return name == nullptr ? "" : name;
}

}  // namespace tovalo::doriradu::testing
