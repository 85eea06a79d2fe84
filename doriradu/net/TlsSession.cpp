/*
 * Drives one OpenSSL server session over a descriptor that stays the caller's to close. Handshake,
 * Read and Write each make one OpenSSL call and hand whatever is not success to Outcome, which
 * turns it into a Result. That works only because errno is zeroed before the call and the thread's
 * OpenSSL error queue is emptied after a failure. The constructor can leave ssl_ null, so valid()
 * comes before any other call.
 */
#include "doriradu/net/TlsSession.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>

namespace tovalo::doriradu {

TlsSession::TlsSession(SSL_CTX* context, int fd) {
  ssl_ = SSL_new(context);
  if (ssl_ == nullptr) return;
  if (SSL_set_fd(ssl_, fd) != 1) {
    SSL_free(ssl_);
    ssl_ = nullptr;
    return;
  }
  SSL_set_accept_state(ssl_);
}

TlsSession::~TlsSession() {
  if (ssl_ != nullptr) SSL_free(ssl_);
}

TlsSession::Result TlsSession::Outcome(int returned) {
  const int error = SSL_get_error(ssl_, returned);
  switch (error) {
    case SSL_ERROR_WANT_READ:
      return Result::WantRead;
    case SSL_ERROR_WANT_WRITE:
      return Result::WantWrite;
    case SSL_ERROR_ZERO_RETURN:
      return Result::Closed;
    default:
      break;
  }
  // Saved first, since the calls below may change errno.
  const int number = errno;
  const bool interrupted = error == SSL_ERROR_SYSCALL && number == EINTR;
  const char* reason = ERR_reason_error_string(ERR_peek_last_error());
  ERR_clear_error();
  if (interrupted) return Result::WantRead;
  // errno is still the 0 set before the call: the peer went away without a close_notify.
  if (error == SSL_ERROR_SYSCALL && number == 0) return Result::Closed;
  if (reason != nullptr) {
    failure_ = reason;
  } else if (error == SSL_ERROR_SYSCALL) {
    failure_ = std::strerror(number);
  } else {
    failure_ = "TLS error " + std::to_string(error);
  }
  return Result::Failed;
}

TlsSession::Result TlsSession::Handshake() {
  if (established_) return Result::Done;
  errno = 0;
  const int returned = SSL_do_handshake(ssl_);
  if (returned == 1) {
    established_ = true;
    return Result::Done;
  }
  return Outcome(returned);
}

TlsSession::Result TlsSession::Read(char* buffer, std::size_t size, std::size_t& read) {
  read = 0;
  errno = 0;
  const int returned = SSL_read_ex(ssl_, buffer, size, &read);
  return returned == 1 ? Result::Done : Outcome(returned);
}

TlsSession::Result TlsSession::Write(std::string_view bytes, std::size_t& written) {
  written = 0;
  // A retry offers the same length again: if 16000 bytes blocked, a call with 20000 passes only
  // the first 16000.
  if (retryLength_ > 0) bytes = bytes.substr(0, retryLength_);
  errno = 0;
  const int returned = SSL_write_ex(ssl_, bytes.data(), bytes.size(), &written);
  if (returned == 1) {
    retryLength_ = 0;
    return Result::Done;
  }
  const Result result = Outcome(returned);
  retryLength_ = result == Result::WantWrite ? bytes.size() : 0;
  return result;
}

bool TlsSession::pending() const { return SSL_has_pending(ssl_) == 1; }

bool TlsSession::ReleaseBuffers() {
  return retryLength_ == 0 && SSL_has_pending(ssl_) == 0 && SSL_free_buffers(ssl_) == 1;
}

void TlsSession::Shutdown() {
  if (!established_) return;
  // An error left in the queue would be taken for that of the thread's next TLS call.
  if (SSL_shutdown(ssl_) < 0) ERR_clear_error();
}

}  // namespace tovalo::doriradu
