#pragma once
#include <QHostAddress>

#include <cstdint>
#include <optional>
#include <string>

namespace tovalo::doriradu {

// One non-blocking listening socket. The default address (Any) takes IPv4 and IPv6 peers
// on one socket, as the operator expects of "every address".
class TcpListener {
 public:
  TcpListener() = default;
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Binds and listens. False with a reason (the socket error and its number, e.g.
  // "... (10048)" for a port in use) when it cannot.
  bool Open(const QHostAddress& address, std::uint16_t port, std::string& reason);
  void Close();

  // A new connection as a non-blocking descriptor with its peer's address; -1 with errno
  // set when there is none (EAGAIN) or accepting failed.
  int Accept(QHostAddress& peer);

  int fd() const { return fd_; }
  std::optional<std::uint16_t> port() const;

 private:
  int fd_ = -1;
};

}  // namespace tovalo::doriradu
