/*
 * Relays records between loopback clients on one thread driven by epoll. Open has to succeed
 * before Run, which repeats rounds: ready sockets are read and their records handled, output
 * gathers in per-connection buffers, and the round ends by writing those buffers and then freeing
 * closed connections. connections_ owns the Connection objects, while epoll's event data, dirty_
 * and closing_ hold plain pointers to them. So nothing may be erased from connections_ before the
 * last step of a round.
 */
#include "bench/relay/RelayServer.h"

#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bench/relay/SocketSetup.h"
#include "common/wire/CommandWords.h"

namespace tovalo::bench {
namespace {

constexpr int kMaxEvents = 512;
constexpr std::size_t kReadChunk = 64 * 1024;
// A peer that stops reading must not make the relay hold its whole backlog.
constexpr std::size_t kMaxPendingOutput = 64u << 20;
// Longer records are dropped by the reader (a recipients list of 20,000 names fits).
constexpr std::size_t kMaxRecordBytes = 4u << 20;

// Reads errno, so call it straight after the failing call, before anything else can overwrite it.
std::string SystemError(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

RelayServer::RelayServer() : readBuffer_(kReadChunk) {}

RelayServer::~RelayServer() {
  for (auto& connection : connections_)
    if (connection && connection->fd >= 0) ::close(connection->fd);
  if (listenFd_ >= 0) ::close(listenFd_);
  if (epollFd_ >= 0) ::close(epollFd_);
}

// An early return leaves the descriptors opened so far in their members, and the destructor closes
// them.
std::string RelayServer::Open(std::uint16_t port) {
  const auto address = LoopbackAddress("127.0.0.1", port);
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return SystemError("socket");
  const int on = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
    return SystemError("bind");
  if (::listen(listenFd_, SOMAXCONN) != 0) return SystemError("listen");
  // With port 0 the kernel picks the port, so the real number has to be asked for after bind.
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.sin_port);

  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epollFd_ < 0) return SystemError("epoll_create1");
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = nullptr;  // the listener
  if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &event) != 0) return SystemError("epoll_ctl");
  return {};
}

void RelayServer::Run(const std::atomic<bool>& stop) {
  while (!stop.load(std::memory_order_relaxed)) RunRound(100);
}

void RelayServer::RunRound(int timeoutMs) {
  epoll_event events[kMaxEvents];
  const int count = ::epoll_wait(epollFd_, events, kMaxEvents, timeoutMs);
  // A failed wait, such as one interrupted by a signal, gives -1: the loop is skipped and the
  // round still finishes.
  for (int i = 0; i < count; ++i) {
    auto* connection = static_cast<Connection*>(events[i].data.ptr);
    if (connection == nullptr) {
      AcceptAll();
      continue;
    }
    if (connection->closed) continue;
    // epoll reports EPOLLHUP and EPOLLERR unasked. Sending them through recv turns them into an
    // end of stream or an error, which closes the connection.
    if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) ReadFrom(*connection);
    // ReadFrom may just have closed the connection and set its fd to -1.
    if (!connection->closed && (events[i].events & EPOLLOUT)) Drain(*connection);
  }
  // This order matters: dirty_ may still point at closed connections, and flushing can close more
  // of them.
  FlushDirty();
  FreeClosed();
}

void RelayServer::AcceptAll() {
  for (;;) {
    // The accepted socket does not inherit the listener's non-blocking mode on Linux, so
    // PrepareStreamSocket sets it.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN, or out of descriptors: the next round tries again
    if (!PrepareStreamSocket(fd)) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->reader = wire::RecordReader(kMaxRecordBytes);
    epoll_event event{};
    event.events = EPOLLIN;
    // The pointer stays valid when connections_ grows, since the vector moves the unique_ptr and
    // not the object.
    event.data.ptr = connection.get();
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0) {
      ::close(fd);
      continue;
    }
    connection->out.AppendRecord(wire::kIdentify, {}, {}, {});
    QueueTo(*connection);
    connections_.push_back(std::move(connection));
  }
}

void RelayServer::ReadFrom(Connection& connection) {
  // One read of at most 64 KiB per event keeps a busy peer from holding up the others. Epoll is
  // level-triggered here, so whatever remains is reported again next round.
  const ssize_t n = ::recv(connection.fd, readBuffer_.data(), readBuffer_.size(), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n <= 0) return Close(connection);
  connection.reader.FeedViews(std::string_view(readBuffer_.data(), static_cast<std::size_t>(n)),
                              [&](const wire::RecordView& record) {
                                // One read can complete several records; those after a record that
                                // closed the connection are skipped.
                                if (!connection.closed) HandleRecord(connection, record);
                              });
}

void RelayServer::Drain(Connection& connection) {
  const auto result = connection.out.FlushTo(connection.fd);
  if (result == OutputBuffer::Flush::Failed) return Close(connection);
  // Left armed with nothing to write, EPOLLOUT would end every wait at once and make the loop
  // spin.
  if (result == OutputBuffer::Flush::Done) ArmWrite(connection, false);
}

void RelayServer::QueueTo(Connection& connection) {
  // The flag keeps a connection in dirty_ at most once: three records queued to it in a round make
  // one entry.
  if (connection.dirty) return;
  connection.dirty = true;
  dirty_.push_back(&connection);
}

// One write per connection per round, however many records were routed to it.
void RelayServer::FlushDirty() {
  for (Connection* connection : dirty_) {
    connection->dirty = false;
    if (connection->closed) continue;
    // While EPOLLOUT is armed the socket was last found full, so new output just gathers until
    // Drain writes it.
    if (!connection->writeArmed) {
      const auto result = connection->out.FlushTo(connection->fd);
      if (result == OutputBuffer::Flush::Failed) {
        Close(*connection);
        continue;
      }
      if (result == OutputBuffer::Flush::Blocked) ArmWrite(*connection, true);
    }
    // Checked after the write attempt, so only bytes the socket did not take count against the
    // limit.
    if (connection->out.size() > kMaxPendingOutput) Close(*connection);
  }
  dirty_.clear();
}

void RelayServer::ArmWrite(Connection& connection, bool on) {
  if (connection.writeArmed == on) return;
  epoll_event event{};
  // EPOLL_CTL_MOD replaces the whole mask and the data, so EPOLLIN and the pointer must be given
  // again.
  event.events = EPOLLIN | (on ? EPOLLOUT : 0u);
  event.data.ptr = &connection;
  ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, connection.fd, &event);
  connection.writeArmed = on;
}

// The object stays until the end of the round: later events of the same round may name it.
void RelayServer::Close(Connection& connection) {
  if (connection.closed) return;
  connection.closed = true;
  if (connection.validated) aliases_.Unbind(connection.alias, &connection);
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, connection.fd, nullptr);
  ::close(connection.fd);
  // The kernel may hand the same number to a new socket; -1 keeps the destructor from closing that
  // one.
  connection.fd = -1;
  connection.reader.Clear();
  closing_.push_back(&connection);
}

void RelayServer::FreeClosed() {
  if (closing_.empty()) return;
  std::erase_if(connections_, [](const std::unique_ptr<Connection>& c) { return c->closed; });
  closing_.clear();
}

}  // namespace tovalo::bench
