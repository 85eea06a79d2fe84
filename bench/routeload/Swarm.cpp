#include "bench/routeload/Swarm.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "bench/relay/SocketSetup.h"
#include "common/wire/CommandWords.h"

namespace tovalo::bench {
namespace {

constexpr int kMaxEvents = 512;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kMaxRecordBytes = 4u << 20;
constexpr auto kRetryDelay = std::chrono::milliseconds(50);
constexpr std::string_view kAliasPrefix = "user";

// Serves as handler during LogIn, when clients already in may receive records while others are
// still connecting.
class IgnoreRecords : public SwarmHandler {
 public:
  void OnRecord(int, const wire::RecordView&) override {}
};

// The client index and the connection's generation travel together in the event data, so
// an event of a connection closed and reopened in the same poll is not mistaken.
std::uint64_t EventTag(int index, std::uint32_t generation) {
  // Index 5 in generation 2 gives 0x0000000200000005; Poll takes the halves apart again.
  return (static_cast<std::uint64_t>(generation) << 32) | static_cast<std::uint32_t>(index);
}

timespec ToTimespec(std::chrono::nanoseconds timeout) {
  // A negative timeout, such as one from a deadline already past, becomes 0 and does not wait.
  // 1500 ms becomes 1 s and 500,000,000 ns.
  if (timeout.count() < 0) timeout = {};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  return timespec{static_cast<time_t>(seconds.count()),
                  static_cast<long>((timeout - seconds).count())};
}

bool RefusedForNow(int error) {
  return error == ECONNREFUSED || error == ECONNRESET || error == ETIMEDOUT || error == EAGAIN;
}

}  // namespace

Swarm::Swarm(const sockaddr_in& server, int clients, std::vector<std::string> standbyAliases,
             bool tls, int firstUser)
    : server_(server),
      tls_(tls),
      members_(clients),
      firstUser_(firstUser),
      clients_(static_cast<std::size_t>(clients) + standbyAliases.size()),
      readBuffer_(kReadChunk) {
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  aliases_.reserve(clients_.size());
  for (int i = firstUser; i < firstUser + clients; ++i)
    aliases_.push_back(std::string(kAliasPrefix) + std::to_string(i));
  for (std::string& alias : standbyAliases) aliases_.push_back(std::move(alias));
  generations_.assign(clients_.size(), 0);
}

Swarm::~Swarm() {
  for (Client& client : clients_)
    if (client.fd >= 0) ::close(client.fd);
  if (epollFd_ >= 0) ::close(epollFd_);
}

int Swarm::ClientOfAlias(std::string_view alias) const {
  if (alias.size() <= kAliasPrefix.size()) return -1;
  for (std::size_t i = 0; i < kAliasPrefix.size(); ++i)
    if ((alias[i] | 0x20) != kAliasPrefix[i]) return -1;
  int number = 0;
  const char* begin = alias.data() + kAliasPrefix.size();
  const char* end = alias.data() + alias.size();
  const auto [stop, error] = std::from_chars(begin, end, number);
  if (error != std::errc() || stop != end || number < firstUser_ ||
      number >= firstUser_ + clients())
    return -1;
  return number - firstUser_;
}

std::string Swarm::LogIn(Clock::time_point deadline, int batch,
                         const std::function<bool()>& serverGone) {
  if (epollFd_ < 0) return std::string("epoll_create1: ") + std::strerror(errno);
  for (int i = 0; i < clients(); ++i) toConnect_.push_back(i);
  batch_ = batch;
  IgnoreRecords ignore;
  while (loggedIn_ < clients()) {
    if (!loginError_.empty()) return loginError_;
    if (serverGone && serverGone()) return "the server process ended";
    const auto now = Clock::now();
    if (now >= deadline) {
      return std::to_string(loggedIn_) + " of " + std::to_string(clients()) +
             " clients logged in before the login time ran out" +
             (refusals_ > 0 ? " (" + std::to_string(refusals_) + " connections refused)" : "");
    }
    Poll(std::chrono::milliseconds(10), ignore);
  }
  return {};
}

void Swarm::StartLogIn(int index) { toConnect_.push_back(index); }

void Swarm::StartDueConnects() {
  const auto now = Clock::now();
  // Only the front is looked at, so an entry not yet due holds back those behind it. Retries join
  // the back with the same delay, and a client never tried has the clock's epoch as retryAt, which
  // is due at once.
  while (loggingIn_ < batch_ && !toConnect_.empty() &&
         clients_[static_cast<std::size_t>(toConnect_.front())].retryAt <= now) {
    const int index = toConnect_.front();
    toConnect_.pop_front();
    if (StartConnect(index)) ++loggingIn_;
  }
}

// Returns true only when the connect is under way and registered with epoll; StartDueConnects then
// counts it in loggingIn_. On false the client is either queued again or loginError_ is set.
bool Swarm::StartConnect(int index) {
  Client& client = clients_[static_cast<std::size_t>(index)];
  client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client.fd < 0 || !PrepareStreamSocket(client.fd)) {
    loginError_ = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  // A new reader discards a partial record left by an earlier connection of this client.
  client.reader = wire::RecordReader(kMaxRecordBytes);
  const int result =
      ::connect(client.fd, reinterpret_cast<const sockaddr*>(&server_), sizeof server_);
  if (result != 0 && errno != EINPROGRESS) {
    if (RefusedForNow(errno)) {
      ::close(client.fd);
      client.fd = -1;
      RetryLater(index);
      return false;
    }
    loginError_ = std::string("connect: ") + std::strerror(errno);
    return false;
  }
  // An immediate success takes this path too: epoll reports the socket writable and OnConnected
  // finds no error.
  client.state = State::Connecting;
  epoll_event event{};
  event.events = EPOLLIN | EPOLLOUT;
  // Raising the generation first makes events of the previous connection stale in Poll.
  event.data.u64 = EventTag(index, ++generations_[static_cast<std::size_t>(index)]);
  if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, client.fd, &event) != 0) {
    loginError_ = std::string("epoll_ctl: ") + std::strerror(errno);
    return false;
  }
  client.writeArmed = true;
  return true;
}

// Resets the connection and queues the client again, due 50 ms from now. loggingIn_ is left alone,
// so a caller whose attempt was already counted lowers it first.
void Swarm::RetryLater(int index) {
  Client& client = clients_[static_cast<std::size_t>(index)];
  if (client.fd >= 0) {
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, client.fd, nullptr);
    ::close(client.fd);
    client.fd = -1;
  }
  client.state = State::Waiting;
  client.out.Clear();
  client.tls.reset();
  ++refusals_;
  client.retryAt = Clock::now() + kRetryDelay;
  toConnect_.push_back(index);
}

void Swarm::OnConnected(int index) {
  Client& client = clients_[static_cast<std::size_t>(index)];
  // A non-blocking connect reports its outcome through SO_ERROR; the event only says that it
  // finished.
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &error, &length);
  if (error != 0) {
    --loggingIn_;
    if (RefusedForNow(error))
      RetryLater(index);
    else
      loginError_ = std::string("connect: ") + std::strerror(error);
    return;
  }
  client.state = State::AwaitIdentify;
  // A connected socket is nearly always writable, so leaving EPOLLOUT armed would wake every poll
  // for nothing.
  Watch(index, false);
  if (tls_) {
    client.tls = std::make_unique<ClientTls>(client.fd);
    client.tls->Start();
  }
}

void Swarm::OnLoginRecord(int index, const wire::RecordView& record) {
  Client& client = clients_[static_cast<std::size_t>(index)];
  if (record.isCommand(wire::kIdentify) && client.state == State::AwaitIdentify) {
    const std::string workstation = "ws" + std::to_string(index + firstUser_);
    Send(index, wire::kIam, alias(index), workstation, {});
    client.state = State::AwaitAccepted;
  } else if (record.isCommand(wire::kAccepted) && client.state == State::AwaitAccepted) {
    client.state = State::Ready;
    client.loggedInAt = Clock::now();
    ++loggedIn_;
    --loggingIn_;
  } else if (record.isCommand(wire::kRejected)) {
    loginError_ = alias(index) + " was rejected: " + std::string(record.field(1));
  }
}

void Swarm::Poll(std::chrono::nanoseconds timeout, SwarmHandler& handler) {
  if (!toConnect_.empty()) StartDueConnects();
  FlushDirty();
  epoll_event events[kMaxEvents];
  const timespec wait = ToTimespec(timeout);
  const int count = ::epoll_pwait2(epollFd_, events, kMaxEvents, &wait, nullptr);
  for (int i = 0; i < count; ++i) {
    const int index = static_cast<int>(events[i].data.u64 & 0xFFFFFFFFu);
    const auto generation = static_cast<std::uint32_t>(events[i].data.u64 >> 32);
    Client& client = clients_[static_cast<std::size_t>(index)];
    if (client.fd < 0 || generation != generations_[static_cast<std::size_t>(index)]) continue;
    if (client.state == State::Connecting) {
      OnConnected(index);
      continue;
    }
    if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) OnReadable(index, handler);
    // OnReadable may have closed the connection, so fd is checked again.
    if (client.fd >= 0 && client.writeArmed && (events[i].events & EPOLLOUT)) {
      const auto result = FlushOut(client);
      if (result == OutputBuffer::Flush::Failed) Drop(index);
      if (result == OutputBuffer::Flush::Done) Watch(index, false);
    }
  }
  FlushDirty();
}

OutputBuffer::Flush Swarm::FlushOut(Client& client) {
  if (!client.tls) return client.out.FlushTo(client.fd);
  return client.out.FlushWith(
      [&client](const char* bytes, std::size_t size) { return client.tls->Send(bytes, size); });
}

// TLS hands over one record at a time: a few are taken per event, as a plain read would.
ssize_t Swarm::Receive(Client& client) {
  if (!client.tls) return ::recv(client.fd, readBuffer_.data(), readBuffer_.size(), 0);
  std::size_t total = 0;
  for (;;) {
    const ssize_t n = client.tls->Recv(readBuffer_.data() + total, readBuffer_.size() - total);
    if (n <= 0) return total > 0 ? static_cast<ssize_t>(total) : n;
    total += static_cast<std::size_t>(n);
    if (readBuffer_.size() - total < 16 * 1024 || !client.tls->pending())
      return static_cast<ssize_t>(total);
  }
}

void Swarm::OnReadable(int index, SwarmHandler& handler) {
  Client& client = clients_[static_cast<std::size_t>(index)];
  const ssize_t n = Receive(client);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  // Here the peer closed or the read failed. Before identify was handled this counts as a refusal
  // and is retried; after the alias was queued it ends the login with an error.
  if (n <= 0) {
    if (client.state == State::Ready) return Drop(index);
    --loggingIn_;
    if (client.state == State::AwaitIdentify) return RetryLater(index);
    if (loginError_.empty())
      loginError_ = "the server closed the connection of " + alias(index) + " during its login";
    return Drop(index);
  }
  client.reader.FeedViews(std::string_view(readBuffer_.data(), static_cast<std::size_t>(n)),
                          [&](const wire::RecordView& record) {
                            // The state is read anew for each record, since one read can carry the
                            // accepted record and messages right behind it.
                            if (client.state == State::Ready)
                              handler.OnRecord(index, record);
                            else if (client.state != State::Closed)
                              OnLoginRecord(index, record);
                          });
}

// A second call finds fd at -1 and does nothing, so closedCount_ rises once per lost connection,
// and only for logged-in clients. Unsent output is discarded.
void Swarm::Drop(int index) {
  Client& client = clients_[static_cast<std::size_t>(index)];
  if (client.fd < 0) return;
  if (client.state == State::Ready) ++closedCount_;
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, client.fd, nullptr);
  client.tls.reset();
  ::close(client.fd);
  client.fd = -1;
  client.state = State::Closed;
  client.out.Clear();
}

void Swarm::Send(int client, std::string_view command, std::string_view field1,
                 std::string_view field2, std::string_view field3) {
  Client& target = clients_[static_cast<std::size_t>(client)];
  if (target.fd < 0 || target.state == State::Closed) return;
  target.out.AppendRecord(command, field1, field2, field3);
  MarkDirty(client);
}

// The flag keeps an index in dirty_ once, however many records are queued between two flushes.
void Swarm::MarkDirty(int index) {
  Client& client = clients_[static_cast<std::size_t>(index)];
  if (client.dirty) return;
  client.dirty = true;
  dirty_.push_back(index);
}

void Swarm::FlushDirty() {
  for (const int index : dirty_) {
    Client& client = clients_[static_cast<std::size_t>(index)];
    client.dirty = false;
    // With EPOLLOUT armed, Poll writes the output when the socket has room.
    if (client.fd < 0 || client.writeArmed) continue;
    const auto result = FlushOut(client);
    if (result == OutputBuffer::Flush::Failed) Drop(index);
    if (result == OutputBuffer::Flush::Blocked) Watch(index, true);
  }
  dirty_.clear();
}

void Swarm::Watch(int index, bool writable) {
  Client& client = clients_[static_cast<std::size_t>(index)];
  if (client.writeArmed == writable) return;
  epoll_event event{};
  event.events = EPOLLIN | (writable ? EPOLLOUT : 0u);
  // EPOLL_CTL_MOD replaces the event data as well, so the tag must be given again.
  event.data.u64 = EventTag(index, generations_[static_cast<std::size_t>(index)]);
  ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, client.fd, &event);
  client.writeArmed = writable;
}

}  // namespace tovalo::bench
