/*
 * Opens, accepts on and closes one listening TCP socket through plain system calls. Open builds
 * the socket in a local descriptor and stores it in fd_ only once it listens, so fd_ is either -1
 * or a listening socket. Failures on the way go through Fail, which closes the descriptor and
 * words the reason.
 */
#include "doriradu/net/TcpListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "doriradu/net/SocketErrorText.h"

namespace tovalo::doriradu {
namespace {

// Enough for a whole office connecting at once after a restart; the kernel caps it.
constexpr int kListenBacklog = 4096;

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t size = 0;
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// toIPv4Address gives a number in host order, hence htonl; the IPv6 bytes are already in network
// order and are copied as they are.
SocketAddress ToSocketAddress(const QHostAddress& address, std::uint16_t port, bool dualStack) {
  SocketAddress result;
  if (!dualStack && address.protocol() == QAbstractSocket::IPv4Protocol) {
    auto& in = reinterpret_cast<sockaddr_in&>(result.storage);
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address.toIPv4Address());
    result.size = sizeof in;
    return result;
  }
  auto& in6 = reinterpret_cast<sockaddr_in6&>(result.storage);
  in6.sin6_family = AF_INET6;
  in6.sin6_port = htons(port);
  if (!dualStack) {
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(&in6.sin6_addr, bytes.c, sizeof bytes.c);
  } else {
    in6.sin6_addr = in6addr_any;
  }
  result.size = sizeof in6;
  return result;
}

bool Fail(int fd, std::string& reason) {
  // Saved first, because close may overwrite errno.
  const int error = errno;
  if (fd >= 0) ::close(fd);
  reason = SocketErrorTextOfErrno(error);
  return false;
}

}  // namespace

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Open(const QHostAddress& address, std::uint16_t port, std::string& reason) {
  // The old socket goes first, so its port can be bound again; if opening then fails, the listener
  // stays closed.
  Close();
  bool dualStack = address == QHostAddress(QHostAddress::Any);
  int fd = ::socket(
      dualStack || address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET,
      SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 && dualStack && errno == EAFNOSUPPORT) {
    // A machine without IPv6: every IPv4 address.
    dualStack = false;
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  }
  if (fd < 0) return Fail(fd, reason);
  const int on = 1, off = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // With IPV6_V6ONLY off, the IPv6 socket takes IPv4 peers too; they appear as mapped addresses
  // such as ::ffff:192.0.2.1.
  if (dualStack) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  // True only after the fallback above. Any is then replaced by AnyIPv4, whose protocol is IPv4,
  // so ToSocketAddress fills a sockaddr_in that matches the AF_INET socket.
  const bool ipv4Fallback = !dualStack && address == QHostAddress(QHostAddress::Any);
  const QHostAddress bound = ipv4Fallback ? QHostAddress(QHostAddress::AnyIPv4) : address;
  const SocketAddress where = ToSocketAddress(bound, port, dualStack);
  if (::bind(fd, where.get(), where.size) != 0) return Fail(fd, reason);
  if (::listen(fd, kListenBacklog) != 0) return Fail(fd, reason);
  fd_ = fd;
  return true;
}

void TcpListener::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int TcpListener::Accept(QHostAddress& peer) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  // On Linux an accepted socket does not inherit the listener's non-blocking flag, so both flags
  // are asked for here.
  const int fd =
      ::accept4(fd_, reinterpret_cast<sockaddr*>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) peer = QHostAddress(reinterpret_cast<const sockaddr*>(&address));
  return fd;
}

// Asks the socket itself, so after opening with port 0 it gives the port the kernel chose.
std::optional<std::uint16_t> TcpListener::port() const {
  if (fd_ < 0) return std::nullopt;
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return std::nullopt;
  if (address.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

}  // namespace tovalo::doriradu
