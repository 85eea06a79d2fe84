#pragma once
#include <sys/types.h>

#include <cstddef>

typedef struct ssl_st SSL;

namespace tovalo::bench {

// A load-generator client's end of TLS on a non-blocking socket. The handshake goes on as
// bytes come; then Recv and Send behave like recv and send (-1 with errno EAGAIN: try
// again when the socket is ready; 0 from Recv: the server ended). Benchmarks run on
// loopback, so the server's certificate is not checked.
class ClientTls {
 public:
  explicit ClientTls(int fd);
  ~ClientTls();
  ClientTls(const ClientTls&) = delete;
  ClientTls& operator=(const ClientTls&) = delete;

  // Sends the first flight; once the TCP connection stands.
  void Start() { Step(); }
  ssize_t Recv(char* buffer, std::size_t size);
  // After -1/EAGAIN the next call must start with the same bytes, at least as many.
  ssize_t Send(const char* bytes, std::size_t size);
  // Bytes already read from the socket wait inside the session.
  bool pending() const;

 private:
  ssize_t Step();  // 1 once the handshake is done, else as Recv
  ssize_t Failure(int returned);

  SSL* ssl_ = nullptr;
  bool established_ = false;
};

}  // namespace tovalo::bench
