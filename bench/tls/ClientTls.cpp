#include "bench/tls/ClientTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <csignal>

namespace tovalo::bench {
namespace {

SSL_CTX* SharedContext() {
  static SSL_CTX* const context = [] {
    // OpenSSL writes without MSG_NOSIGNAL: a connection the server closed must not end us.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* made = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
    // The generator must cost less than the server it loads: buffers are kept, and one
    // read takes what the socket holds.
    SSL_CTX_set_mode(made, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_read_ahead(made, 1);
    // The groups the Doriradu prefers, so no handshake needs a second round.
    SSL_CTX_set1_groups_list(made, "X25519:P-256");
    return made;
  }();
  return context;
}

}  // namespace

ClientTls::ClientTls(int fd) : ssl_(SSL_new(SharedContext())) {
  SSL_set_fd(ssl_, fd);
  SSL_set_connect_state(ssl_);
}

// SSL_set_fd leaves the descriptor open when the SSL is freed, so closing the socket stays with
// the caller.
ClientTls::~ClientTls() { SSL_free(ssl_); }

ssize_t ClientTls::Failure(int returned) {
  const int error = SSL_get_error(ssl_, returned);
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
    errno = EAGAIN;
    return -1;
  }
  // OpenSSL's error queue belongs to the thread, not the connection: an entry left here would
  // spoil the next SSL_get_error for another client.
  ERR_clear_error();
  if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && errno == 0)) return 0;
  errno = ECONNRESET;
  return -1;
}

ssize_t ClientTls::Step() {
  if (established_) return 1;
  errno = 0;
  const int returned = SSL_do_handshake(ssl_);
  if (returned == 1) {
    established_ = true;
    return 1;
  }
  return Failure(returned);
}

ssize_t ClientTls::Recv(char* buffer, std::size_t size) {
  if (const ssize_t step = Step(); step != 1) return step;
  std::size_t read = 0;
  errno = 0;
  const int returned = SSL_read_ex(ssl_, buffer, size, &read);
  return returned == 1 ? static_cast<ssize_t>(read) : Failure(returned);
}

ssize_t ClientTls::Send(const char* bytes, std::size_t size) {
  if (const ssize_t step = Step(); step != 1) {
    // A 0 from Send would read as nothing written, so an end during the handshake becomes an
    // error.
    if (step == 0) errno = ECONNRESET;
    return -1;
  }
  std::size_t written = 0;
  errno = 0;
  const int returned = SSL_write_ex(ssl_, bytes, size, &written);
  return returned == 1 ? static_cast<ssize_t>(written) : Failure(returned);
}

bool ClientTls::pending() const { return established_ && SSL_has_pending(ssl_) == 1; }

}  // namespace tovalo::bench
