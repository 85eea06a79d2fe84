#pragma once
#include <cstddef>
#include <string>
#include <string_view>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace tovalo::doriradu {

// The server's end of TLS on one non-blocking socket. Each call does what the socket's
// bytes allow and no more: a handshake step, one record read, records written until the
// socket is full.
class TlsSession {
 public:
  enum class Result { Done, WantRead, WantWrite, Closed, Failed };

  TlsSession(SSL_CTX* context, int fd);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  bool valid() const { return ssl_ != nullptr; }
  bool established() const { return established_; }
  // Bytes read from the socket wait inside the session: the socket's readiness will not
  // tell of them.
  bool pending() const;

  // Goes on with the handshake; Done once it is complete.
  Result Handshake();
  // One record's plain bytes into buffer (read tells how many).
  Result Read(char* buffer, std::size_t size, std::size_t& read);
  // As much of bytes as the socket takes, whole records (written tells how much). After
  // WantWrite the next call must start with the same bytes, at least as many.
  Result Write(std::string_view bytes, std::size_t& written);
  // Our close_notify, as far as the socket takes it now.
  void Shutdown();
  // Gives the record buffers back while nothing waits in them: an idle or stalled
  // connection then holds only its session state.
  // True when there were buffers to give back.
  bool ReleaseBuffers();
  // Why the last call Failed, in OpenSSL's words (never the peer's own text).
  const std::string& failure() const { return failure_; }

 private:
  Result Outcome(int returned);

  SSL* ssl_ = nullptr;
  bool established_ = false;
  std::size_t retryLength_ = 0;  // a write the socket did not finish
  std::string failure_;
};

}  // namespace tovalo::doriradu
