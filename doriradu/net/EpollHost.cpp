#include "doriradu/net/EpollHost.h"

#include <QSocketNotifier>

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "doriradu/net/PeerAddress.h"
#include "doriradu/net/SocketErrorText.h"
#include "doriradu/security/GuessingSource.h"

namespace tovalo::doriradu {
namespace {

// One read hands the core at most this much, and one event reads at most a few of them, so
// a flood on one connection cannot hold up the others.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kChunksPerEvent = 4;
constexpr int kMaxEvents = 512;
constexpr int kAcceptsPerEvent = 512;
constexpr std::size_t kWriteThroughBytes = 16 * 1024;
// Gathered output is written before the end of the pass once it is this large, so what
// the core counts against a connection's output limits is what its peer has not taken,
// not what a busy pass has not tried yet.
constexpr std::size_t kGatherMost = 256 * 1024;
// A closed connection whose peer will not take the last bytes, or will not end its side,
// is cut off after this.
constexpr auto kCloseGrace = std::chrono::seconds(30);
constexpr auto kAcceptRetry = std::chrono::seconds(1);
constexpr auto kShortageLogQuiet = std::chrono::minutes(1);
// Handshakes need several times the memory of the session they leave; after a burst the
// heap is trimmed once, so idle connections cost what they hold.
constexpr auto kTrimAfterHandshakes = std::chrono::seconds(1);
// A TLS connection neither read nor written for a sweep's interval gives its record
// buffers back (about 34 KiB); a sweep that frees many (a crowd gone quiet) trims the heap,
// at most that often: trimming returns pages that busy connections would fault in again.
constexpr auto kIdleSweep = std::chrono::milliseconds(500);
constexpr std::size_t kTrimAfterReleases = 256;
constexpr auto kTrimQuiet = std::chrono::seconds(5);

// One TLS record's worth of plain bytes.
constexpr std::size_t kTlsRecord = 16 * 1024;

const char* KindName(ListenerKind kind) {
  switch (kind) {
    case ListenerKind::Client:
      return "client";
    case ListenerKind::Manager:
      return "manager";
    case ListenerKind::ClientTls:
      return "client TLS";
    case ListenerKind::ManagerTls:
      break;
  }
  return "manager TLS";
}

std::string DurationText(std::chrono::milliseconds time) {
  if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " s";
  return std::to_string(time.count()) + " ms";
}

bool Encrypted(ListenerKind kind) {
  return kind == ListenerKind::ClientTls || kind == ListenerKind::ManagerTls;
}

bool ForManager(ListenerKind kind) {
  return kind == ListenerKind::Manager || kind == ListenerKind::ManagerTls;
}

bool OutOfDescriptors(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

void SetOption(int fd, int level, int name) {
  const int on = 1;
  ::setsockopt(fd, level, name, &on, sizeof on);
}

}  // namespace

EpollHost::EpollHost(QObject* parent) : QObject(parent), readBuffer_(kReadChunk) {
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (epollFd_ < 0 || timerFd_ < 0) throw std::runtime_error("cannot create the event set");
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = timerFd_;
  ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, timerFd_, &event);
  notifier_ = std::make_unique<QSocketNotifier>(epollFd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &EpollHost::RunPass);
}

EpollHost::~EpollHost() {
  notifier_.reset();
  for (auto& connection : byFd_) {
    if (connection) ::close(connection->fd);
  }
  listeners_.clear();
  ::close(timerFd_);
  ::close(epollFd_);
}

void EpollHost::SetTlsContext(std::shared_ptr<TlsContext> context) {
  // OpenSSL writes to the socket without MSG_NOSIGNAL: a peer gone must not end the process.
  if (context) std::signal(SIGPIPE, SIG_IGN);
  tls_ = std::move(context);
}

void EpollHost::SetEvents(ListenerKind kind, ConnectionEvents events) {
  events_[kind] = std::move(events);
}

// Gathered for the end of the pass; a connection known to be gone takes nothing. A large
// record (a user list) goes out at once, so the rest of the pass does not hold it up. The
// core hears of the writing, or of a broken connection, only at the end of the pass.
bool EpollHost::Send(ConnectionId id, std::string_view bytes) {
  Connection* connection = Find(id);
  if (connection == nullptr) return false;
  if (connection->tls) {
    connection->out.Append(bytes);
    if (bytes.size() >= kWriteThroughBytes || connection->out.size() >= kGatherMost)
      WriteThroughTls(*connection);
  } else if (!connection->writeArmed && (bytes.size() >= kWriteThroughBytes ||
                                         connection->out.size() + bytes.size() >= kGatherMost)) {
    std::size_t written = 0;
    const auto result = connection->out.SendThrough(connection->fd, bytes, written);
    if (written > 0) connection->wroteUnreported = true;
    if (result == SocketOutput::Flush::Blocked) ArmWrite(*connection, true);
  } else {
    connection->out.Append(bytes);
  }
  MarkDirty(*connection);
  return true;
}

bool EpollHost::SendShared(ConnectionId id, const std::shared_ptr<const std::string>& bytes) {
  Connection* connection = Find(id);
  if (connection == nullptr) return false;
  if (connection->tls) {
    connection->out.AppendShared(bytes);
    if (bytes->size() >= kWriteThroughBytes || connection->out.size() >= kGatherMost)
      WriteThroughTls(*connection);
  } else if (!connection->writeArmed && (bytes->size() >= kWriteThroughBytes ||
                                         connection->out.size() + bytes->size() >= kGatherMost)) {
    std::size_t written = 0;
    const auto result = connection->out.SendSharedThrough(connection->fd, bytes, written);
    if (written > 0) connection->wroteUnreported = true;
    if (result == SocketOutput::Flush::Blocked) ArmWrite(*connection, true);
  } else {
    connection->out.AppendShared(bytes);
  }
  MarkDirty(*connection);
  return true;
}

// A large record (a user list) or much gathered output is encrypted and written at once,
// as on a plain connection: the kernel holds it then, not this process, and a user list
// shared with others is let go as soon as it is out.
void EpollHost::WriteThroughTls(Connection& connection) {
  if (!connection.tls->established() || connection.writeArmed) return;
  std::size_t written = 0;
  if (WriteTls(connection, written) == SocketOutput::Flush::Blocked) ArmWrite(connection, true);
  if (written > 0) connection.wroteUnreported = true;
}

std::string EpollHost::UnsentBytes(ConnectionId id) {
  const Connection* connection = Find(id);
  return connection == nullptr ? std::string() : connection->out.Unsent();
}

// A pause is often over before the peer sends again (routing pauses after every forward),
// so the event set changes only when bytes arrive while it lasts.
void EpollHost::PauseReading(ConnectionId id, bool paused) {
  Connection* connection = Find(id);
  if (connection == nullptr || connection->readPaused == paused) return;
  connection->readPaused = paused;
  if (!paused && !connection->readWatched) Watch(*connection);
  if (!paused && connection->tls && connection->tls->pending()) ReadLater(*connection);
}

// A peer that does not read gets no grace time: the socket goes now, with a reset, so
// neither the descriptor nor the kernel's buffer stays taken by it.
void EpollHost::Abort(ConnectionId id) {
  Connection* connection = Find(id);
  if (connection == nullptr) return;
  const linger reset{1, 0};
  ::setsockopt(connection->fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  Destroy(connection->fd);
}

std::size_t EpollHost::PendingBytes(ConnectionId id) {
  const Connection* connection = Find(id);
  return connection == nullptr ? 0 : connection->out.size();
}

// The core's own close: the peer gets what is already queued, then our side ends; the
// descriptor goes once the peer has ended its side too, or after the grace time. No close
// event goes back to the core.
void EpollHost::Close(ConnectionId id) {
  Connection* connection = Find(id);
  if (connection == nullptr) return;
  byChannel_.erase(id.channel);
  connection->closing = true;
  const int fd = connection->fd;
  const std::uint64_t serial = connection->serial;
  connection->graceTimer = ownTimers_.Schedule(Clock::now(), kCloseGrace, [this, fd, serial] {
    Connection* c = AtFd(fd);
    if (c != nullptr && c->serial == serial) {
      c->graceTimer = 0;
      Destroy(fd);
    }
  });
  MarkDirty(*connection);  // the flush ends our side once everything is out
}

// The new listener opens first: a port that cannot be had leaves the old one serving.
bool EpollHost::Listen(ListenerKind kind, std::uint16_t port, std::string& reason) {
  const auto address = addresses_.find(kind);
  auto listener = std::make_unique<TcpListener>();
  if (!listener->Open(
          address != addresses_.end() ? address->second : QHostAddress(QHostAddress::Any), port,
          reason))
    return false;
  if (const auto old = listeners_.find(kind); old != listeners_.end()) {
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, old->second->fd(), nullptr);
    listeners_.erase(old);
  }
  epoll_event event{};
  event.events = acceptPaused_ ? 0u : std::uint32_t{EPOLLIN};
  event.data.fd = listener->fd();
  ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listener->fd(), &event);
  listeners_[kind] = std::move(listener);
  return true;
}

void EpollHost::StopListening(ListenerKind kind) {
  const auto it = listeners_.find(kind);
  if (it == listeners_.end()) return;
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, it->second->fd(), nullptr);
  listeners_.erase(it);
}

// One due at once is scheduled after every forward: inside a pass, the clock as last read
// serves for it.
TimerHandle EpollHost::Schedule(std::chrono::milliseconds delay, std::function<void()> fn) {
  const auto now = inPass_ && delay.count() <= 0 ? passNow_ : Clock::now();
  const TimerHandle handle = timers_.Schedule(now, delay, std::move(fn));
  if (!inPass_) ArmTimer();
  return handle;
}

void EpollHost::Cancel(TimerHandle handle) { timers_.Cancel(handle); }

// Every log line asks; the local time is worked out once a second.
wire::LocalDateTime EpollHost::Now() {
  const std::time_t second = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  if (second != nowSecond_) {
    nowSecond_ = second;
    nowLocal_ = wire::ToLocal(std::chrono::system_clock::from_time_t(second));
  }
  return nowLocal_;
}

std::optional<std::uint16_t> EpollHost::listeningPort(ListenerKind kind) const {
  const auto it = listeners_.find(kind);
  return it == listeners_.end() ? std::nullopt : it->second->port();
}

// One pass: what is ready, then the continuations due, then the writes. The pass goes on
// while more is ready, but yields to the rest of the event loop after its budget.
void EpollHost::RunPass() {
  if (inPass_) return;
  inPass_ = true;
  passRequested_ = false;
  if (passBegins_) passBegins_();
  const auto start = Clock::now();
  epoll_event events[kMaxEvents];
  for (;;) {
    const int count = ::epoll_wait(epollFd_, events, kMaxEvents, 0);
    passNow_ = Clock::now();
    for (int i = 0; i < count; ++i) Dispatch(events[i].data.fd, events[i].events);
    ReadBacklog();
    RunAfterEvents();
    ownTimers_.RunDue([] { return Clock::now(); }, kTurnBudget);
    timers_.RunDue([this] { return passNow_ = Clock::now(); }, kTurnBudget);
    FlushDirty();
    const auto now = Clock::now();
    const auto due = NextDue();
    const bool more = count == kMaxEvents || (due && *due <= now) || !tlsBacklog_.empty() ||
                      !afterEvents_.empty();
    if (!more || now - start >= kTurnBudget) break;
  }
  if (passEnds_) passEnds_();
  inPass_ = false;
  if (!tlsBacklog_.empty() || !afterEvents_.empty()) passRequested_ = true;
  ArmTimer();
}

void EpollHost::AfterPendingEvents(std::function<void()> fn) {
  afterEvents_.push_back(std::move(fn));
  if (!inPass_) RequestPass();
}

// The continuations waiting for the pending socket events, in rounds: the ones already
// waiting when the round began run now (those they add wait for the next round).
void EpollHost::RunAfterEvents() {
  for (std::size_t n = afterEvents_.size(); n > 0 && !afterEvents_.empty(); --n) {
    std::function<void()> fn = std::move(afterEvents_.front());
    afterEvents_.pop_front();
    fn();
  }
}

void EpollHost::Dispatch(int fd, std::uint32_t events) {
  if (fd == timerFd_) {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t n = ::read(timerFd_, &expirations, sizeof expirations);
    timerArmedFor_.reset();  // a one-shot that has fired
    return;
  }
  for (const auto& [kind, listener] : listeners_) {
    if (listener->fd() == fd) {
      AcceptFrom(kind);
      return;
    }
  }
  Connection* connection = AtFd(fd);
  if (connection == nullptr) return;
  const std::uint64_t serial = connection->serial;
  if (connection->waitsForTurn) {
    // Nothing is read before its turn; a peer that went is let go at once.
    if ((events & (EPOLLHUP | EPOLLERR)) != 0) PeerGone(*connection);
    return;
  }
  if (connection->readPaused && (events & (EPOLLHUP | EPOLLERR)) == 0) {
    if ((events & EPOLLIN) != 0 && connection->readWatched) Watch(*connection);
  } else if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) {
    if (connection->closing) {
      DrainClosing(*connection);
    } else {
      ReadFrom(*connection);
    }
  }
  connection = AtFd(fd);
  if (connection == nullptr || connection->serial != serial) return;
  if ((events & EPOLLOUT) != 0 && connection->writeArmed) {
    ArmWrite(*connection, false);
    if (connection->tls && !connection->tls->established() && !connection->closing) {
      StepHandshake(*connection);
    } else {
      Flush(*connection);
    }
  }
}

void EpollHost::AcceptFrom(ListenerKind kind) {
  for (int i = 0; i < kAcceptsPerEvent; ++i) {
    const auto it = listeners_.find(kind);
    if (it == listeners_.end() || acceptPaused_) return;
    QHostAddress peer;
    const int fd = it->second->Accept(peer);
    if (fd >= 0) {
      Adopt(kind, fd, peer);
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    if (OutOfDescriptors(errno)) {
      PauseAccepting(kind, errno);
      return;
    }
    // A peer that gave up before it was accepted: nothing is short.
  }
}

// The core answers a new connection at once (it sends "identify" before it returns the
// connection's id), so the descriptor is handed to the first id the core uses that this
// adapter does not know yet.
void EpollHost::Adopt(ListenerKind kind, int fd, const QHostAddress& peer) {
  const auto it = events_.find(kind);
  if (it == events_.end() || !it->second.complete()) {
    ::close(fd);
    return;
  }
  if (Encrypted(kind) && !tls_) {
    ::close(fd);
    return;
  }
  SetOption(fd, IPPROTO_TCP, TCP_NODELAY);
  // A Manager that vanished without closing is noticed, so its place does not stay taken.
  if (ForManager(kind)) SetOption(fd, SOL_SOCKET, SO_KEEPALIVE);
  if (static_cast<std::size_t>(fd) >= byFd_.size()) byFd_.resize(static_cast<std::size_t>(fd) + 1);
  auto connection = std::make_unique<Connection>();
  connection->fd = fd;
  connection->events = &it->second;
  connection->serial = nextSerial_++;
  if (Encrypted(kind)) {
    connection->tls = std::make_unique<TlsSession>(tls_->get(), fd);
    if (!connection->tls->valid()) {
      ::close(fd);
      return;
    }
  }
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0) {
    ::close(fd);
    return;
  }
  Connection* adopted = connection.get();
  byFd_[fd] = std::move(connection);
  // No reverse lookup: the host name is the address text, known at once.
  const std::string address = PlainAddressText(peer);
  if (adopted->tls) {
    adopted->address = address;
    StartTls(*adopted);
  }
  accepting_ = fd;
  const ConnectionId id = it->second.connected(address, address);
  if (accepting_ != fd) return;  // bound by the core's first send
  accepting_ = -1;
  if (!id.valid() || byChannel_.count(id.channel) != 0) {
    Destroy(fd);
    return;
  }
  adopted->id = id;
  byChannel_.emplace(id.channel, adopted);
}

// Hands the core what the kernel holds for this connection, a few chunks at most.
void EpollHost::ReadFrom(Connection& connection) {
  if (connection.tls) {
    ReadTls(connection);
    return;
  }
  const int fd = connection.fd;
  const std::uint64_t serial = connection.serial;
  const ConnectionId id = connection.id;
  const ConnectionEvents* events = connection.events;
  for (int chunk = 0; chunk < kChunksPerEvent;) {
    const ssize_t n = ::recv(fd, readBuffer_.data(), kReadChunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      PeerGone(connection);
      return;
    }
    events->bytes(id, std::string_view(readBuffer_.data(), static_cast<std::size_t>(n)));
    const Connection* now = AtFd(fd);
    if (now == nullptr || now->serial != serial || now->closing || now->readPaused) return;
    if (static_cast<std::size_t>(n) < kReadChunk) return;
    ++chunk;
  }
}

// The handshake has its own time limit; the core's limits count from the accept as on a
// plain port.
void EpollHost::StartTls(Connection& connection) {
  ++tlsConnections_;
  if (sweepTimer_ == 0)
    sweepTimer_ = ownTimers_.Schedule(Clock::now(), kIdleSweep, [this] { SweepIdleTls(); });
  StartHandshakeTimer(connection);
}

void EpollHost::StartHandshakeTimer(Connection& connection) {
  const int fd = connection.fd;
  const std::uint64_t serial = connection.serial;
  connection.handshakeTimer =
      ownTimers_.Schedule(Clock::now(), handshakeTimeout_, [this, fd, serial] {
        Connection* c = AtFd(fd);
        if (c == nullptr || c->serial != serial) return;
        c->handshakeTimer = 0;
        if (c->closing) {
          Destroy(fd);
        } else {
          HandshakeFailed(*c, "did not finish within " + DurationText(handshakeTimeout_));
        }
      });
}

// The first handshake bytes of a connection: a turn of its source's, or a place in its
// queue (not read meanwhile, no time limit running). True when it has a turn.
bool EpollHost::TakeHandshakeTurn(Connection& connection) {
  HandshakeTurns& turns = handshakeTurns_[GuessingSource(connection.address)];
  if (turns.running < handshakesPerSource_) {
    ++turns.running;
    connection.handshakeTurn = true;
    return true;
  }
  connection.waitsForTurn = true;
  ++turns.waiting;
  turns.queue.emplace_back(connection.fd, connection.serial);
  if (connection.handshakeTimer != 0) ownTimers_.Cancel(connection.handshakeTimer);
  connection.handshakeTimer = 0;
  Watch(connection);
  return false;
}

// A handshake done, or a connection gone: its turn, or its place, is given up.
void EpollHost::ReleaseHandshakeTurn(Connection& connection) {
  if (!connection.handshakeTurn && !connection.waitsForTurn) return;
  const std::string source = GuessingSource(connection.address);
  const auto it = handshakeTurns_.find(source);
  if (it == handshakeTurns_.end()) return;
  if (connection.handshakeTurn) --it->second.running;
  if (connection.waitsForTurn && --it->second.waiting == 0) it->second.queue.clear();
  connection.handshakeTurn = connection.waitsForTurn = false;
  GrantHandshakeTurns(source);
}

// The next ones waiting take the free turns; their bytes are read again (the socket's
// level-triggered readiness tells of them) and their time limit starts now.
void EpollHost::GrantHandshakeTurns(const std::string& source) {
  const auto it = handshakeTurns_.find(source);
  if (it == handshakeTurns_.end()) return;
  HandshakeTurns& turns = it->second;
  while (turns.running < handshakesPerSource_ && !turns.queue.empty()) {
    const auto [fd, serial] = turns.queue.front();
    turns.queue.pop_front();
    Connection* next = AtFd(fd);
    if (next == nullptr || next->serial != serial || !next->waitsForTurn) continue;
    next->waitsForTurn = false;
    next->handshakeTurn = true;
    --turns.waiting;
    ++turns.running;
    StartHandshakeTimer(*next);
    Watch(*next);
  }
  if (turns.running == 0 && turns.waiting == 0) handshakeTurns_.erase(it);
}

// One step with what has come: a peer that opens many handshakes and stalls costs a step
// each time its bytes arrive, never a wait. True once the handshake is complete.
bool EpollHost::StepHandshake(Connection& connection) {
  if (!connection.handshakeTurn && !TakeHandshakeTurn(connection)) return false;
  switch (connection.tls->Handshake()) {
    case TlsSession::Result::Done:
      if (connection.handshakeTimer != 0) ownTimers_.Cancel(connection.handshakeTimer);
      connection.handshakeTimer = 0;
      ReleaseHandshakeTurn(connection);
      std::string().swap(connection.address);
      TrimSoon();
      MarkDirty(connection);  // what the core said meanwhile ("identify") goes out now
      return true;
    case TlsSession::Result::WantRead:
      connection.tls->ReleaseBuffers();
      return false;
    case TlsSession::Result::WantWrite:
      ArmWrite(connection, true);
      return false;
    case TlsSession::Result::Failed:
      HandshakeFailed(connection, "failed: " + connection.tls->failure());
      return false;
    default:
      PeerGone(connection);
      return false;
  }
}

// Logged as a line the peer caused, then closed as a peer that went.
void EpollHost::HandshakeFailed(Connection& connection, std::string_view why) {
  if (peerLog_) {
    const std::string address = connection.address;
    peerLog_(address, "The TLS handshake with " + address + " " + std::string(why));
  }
  // The log may not close it, but look again all the same.
  if (AtFd(connection.fd) == &connection) PeerGone(connection);
}

void EpollHost::SweepIdleTls() {
  sweepTimer_ = 0;
  if (tlsConnections_ == 0) return;
  std::size_t released = 0;
  for (const auto& connection : byFd_) {
    if (!connection || !connection->tls || !connection->tls->established()) continue;
    if (connection->tlsBusy) {
      connection->tlsHolds = true;
    } else if (connection->tlsHolds && connection->tls->ReleaseBuffers()) {
      connection->tlsHolds = false;
      ++released;
    }
    connection->tlsBusy = false;
  }
  const auto now = Clock::now();
  if (released >= kTrimAfterReleases && (!lastTrim_ || now - *lastTrim_ >= kTrimQuiet)) {
    lastTrim_ = now;
    ::malloc_trim(0);
  }
  sweepTimer_ = ownTimers_.Schedule(Clock::now(), kIdleSweep, [this] { SweepIdleTls(); });
}

void EpollHost::TrimSoon() {
  if (trimTimer_ != 0) return;
  trimTimer_ = ownTimers_.Schedule(Clock::now(), kTrimAfterHandshakes, [this] {
    trimTimer_ = 0;
    lastTrim_ = Clock::now();
    ::malloc_trim(0);
  });
}

// Plain bytes for the core, a few chunks at most per event, as on a plain connection. A
// chunk is every record the session holds, handed over at once: one record at a time, the
// core would take one of them per pass while the rest waited behind its pause.
void EpollHost::ReadTls(Connection& connection) {
  if (!connection.tls->established() && !StepHandshake(connection)) return;
  connection.tlsBusy = true;
  const int fd = connection.fd;
  const std::uint64_t serial = connection.serial;
  const ConnectionId id = connection.id;
  const ConnectionEvents* events = connection.events;
  for (std::size_t total = 0; total < kReadChunk * kChunksPerEvent;) {
    std::size_t got = 0;
    auto result = TlsSession::Result::Done;
    while (got < kReadChunk) {
      std::size_t n = 0;
      result = connection.tls->Read(readBuffer_.data() + got, kReadChunk - got, n);
      if (result != TlsSession::Result::Done) break;
      got += n;
      // What the kernel still holds wakes this connection again; no read to learn it is empty.
      if (!connection.tls->pending()) break;
    }
    if (got > 0) {
      events->bytes(id, std::string_view(readBuffer_.data(), got));
      const Connection* now = AtFd(fd);
      if (now == nullptr || now->serial != serial || now->closing || now->readPaused) return;
    }
    switch (result) {
      case TlsSession::Result::Done:
        break;
      case TlsSession::Result::WantRead:
        return;
      case TlsSession::Result::WantWrite:
        ArmWrite(connection, true);
        return;
      default:
        PeerGone(connection);
        return;
    }
    total += got;
    if (!connection.tls->pending()) return;
  }
  ReadLater(connection);
}

void EpollHost::ReadLater(Connection& connection) {
  tlsBacklog_.emplace_back(connection.fd, connection.serial);
  if (!inPass_) RequestPass();
}

void EpollHost::ReadBacklog() {
  std::vector<std::pair<int, std::uint64_t>> waiting;
  waiting.swap(tlsBacklog_);
  for (const auto& [fd, serial] : waiting) {
    Connection* connection = AtFd(fd);
    if (connection == nullptr || connection->serial != serial || connection->closing ||
        connection->readPaused)
      continue;
    ReadTls(*connection);
  }
}

// A connection the core closed: what its peer still sends is dropped until it ends.
void EpollHost::DrainClosing(Connection& connection) {
  for (int chunk = 0; chunk < kChunksPerEvent;) {
    const ssize_t n = ::recv(connection.fd, readBuffer_.data(), kReadChunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      Destroy(connection.fd);
      return;
    }
    ++chunk;
  }
}

// Writes what the pass gathered, once per connection. The core's answers to a write
// (more bytes for a paced reply, a close) are written in the same pass.
void EpollHost::FlushDirty() {
  while (!dirty_.empty()) {
    flushing_.clear();
    flushing_.swap(dirty_);
    for (const int fd : flushing_) {
      Connection* connection = AtFd(fd);
      if (connection == nullptr || !connection->dirty) continue;
      connection->dirty = false;
      if (!connection->writeArmed) Flush(*connection);
    }
  }
}

// Plain bytes through TLS, up to a record at a time; small records are gathered into one.
SocketOutput::Flush EpollHost::WriteTls(Connection& connection, std::size_t& written) {
  written = 0;
  connection.tlsBusy = true;
  while (!connection.out.empty()) {
    std::size_t n = 0;
    const auto result = connection.tls->Write(connection.out.Front(kTlsRecord, tlsStage_), n);
    connection.out.Taken(n);
    written += n;
    if (result == TlsSession::Result::WantWrite || result == TlsSession::Result::WantRead)
      return SocketOutput::Flush::Blocked;
    if (result != TlsSession::Result::Done) return SocketOutput::Flush::Failed;
  }
  return SocketOutput::Flush::Done;
}

SocketOutput::Flush EpollHost::WriteOut(Connection& connection, std::size_t& written) {
  if (!connection.tls) return connection.out.FlushTo(connection.fd, written);
  written = 0;
  if (!connection.tls->established()) {
    // Closed before the handshake ended: nothing can be sent to it.
    if (connection.closing) {
      connection.out.Clear();
      return SocketOutput::Flush::Done;
    }
    return SocketOutput::Flush::Blocked;  // goes out when the handshake ends
  }
  return WriteTls(connection, written);
}

// Everything is out: our side ends (with TLS's close_notify first).
void EpollHost::EndOurSide(Connection& connection) {
  connection.shutDown = true;
  if (connection.tls) connection.tls->Shutdown();
  ::shutdown(connection.fd, SHUT_WR);
}

void EpollHost::Flush(Connection& connection) {
  std::size_t written = 0;
  const auto result = WriteOut(connection, written);
  if (result == SocketOutput::Flush::Failed) {
    if (connection.closing) {
      Destroy(connection.fd);
    } else {
      PeerGone(connection);
    }
    return;
  }
  if (result == SocketOutput::Flush::Blocked) {
    // A handshake waiting for the peer's bytes waits for reading, not for room to write.
    if (!connection.tls || connection.tls->established()) ArmWrite(connection, true);
  } else if (connection.closing && !connection.shutDown) {
    EndOurSide(connection);
  }
  if ((written > 0 || connection.wroteUnreported) && !connection.closing) {
    connection.wroteUnreported = false;
    connection.events->bytesWritten(connection.id);
  }
}

void EpollHost::ArmWrite(Connection& connection, bool on) {
  if (connection.writeArmed == on) return;
  connection.writeArmed = on;
  Watch(connection);
}

void EpollHost::Watch(Connection& connection) {
  connection.readWatched = !connection.readPaused && !connection.waitsForTurn;
  epoll_event event{};
  event.events = (connection.readWatched ? std::uint32_t{EPOLLIN} : 0u) |
                 (connection.writeArmed ? std::uint32_t{EPOLLOUT} : 0u);
  event.data.fd = connection.fd;
  ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, connection.fd, &event);
}

void EpollHost::MarkDirty(Connection& connection) {
  if (!connection.dirty) {
    connection.dirty = true;
    dirty_.push_back(connection.fd);
  }
  if (!inPass_) RequestPass();
}

void EpollHost::PeerGone(Connection& connection) {
  const ConnectionId id = connection.id;
  const ConnectionEvents* events = connection.events;
  Destroy(connection.fd);
  events->closed(id);
}

void EpollHost::Destroy(int fd) {
  Connection* connection = AtFd(fd);
  if (connection == nullptr) return;
  if (connection->graceTimer != 0) ownTimers_.Cancel(connection->graceTimer);
  if (connection->handshakeTimer != 0) ownTimers_.Cancel(connection->handshakeTimer);
  if (connection->tls) --tlsConnections_;
  ReleaseHandshakeTurn(*connection);
  const auto it = byChannel_.find(connection->id.channel);
  if (it != byChannel_.end() && it->second == connection) byChannel_.erase(it);
  ::close(fd);  // also leaves the epoll set
  byFd_[fd].reset();
  ResumeAccepting();  // a descriptor is free
}

// Out of descriptors: the pending peers wait in the kernel's queue until a connection goes
// away, or a second at the latest. Logged at most once a minute.
void EpollHost::PauseAccepting(ListenerKind kind, int error) {
  if (!acceptPaused_) {
    acceptPaused_ = true;
    for (const auto& [k, listener] : listeners_) WatchListener(k, false);
    acceptRetry_ = ownTimers_.Schedule(Clock::now(), kAcceptRetry, [this] {
      acceptRetry_ = 0;
      ResumeAccepting();
    });
  }
  const auto now = Clock::now();
  if (lastShortageLog_ && now - *lastShortageLog_ < kShortageLogQuiet) return;
  lastShortageLog_ = now;
  if (!log_) return;
  const auto port = listeningPort(kind);
  log_(std::string("The ") + KindName(kind) + " port " + std::to_string(port.value_or(0)) +
       " stops accepting connections until a file descriptor is free: " +
       SocketErrorTextOfErrno(error));
}

void EpollHost::ResumeAccepting() {
  if (!acceptPaused_) return;
  acceptPaused_ = false;
  if (acceptRetry_ != 0) ownTimers_.Cancel(acceptRetry_);
  acceptRetry_ = 0;
  for (const auto& [kind, listener] : listeners_) WatchListener(kind, true);
}

void EpollHost::WatchListener(ListenerKind kind, bool on) {
  const auto it = listeners_.find(kind);
  if (it == listeners_.end()) return;
  epoll_event event{};
  event.events = on ? std::uint32_t{EPOLLIN} : 0u;
  event.data.fd = it->second->fd();
  ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, it->second->fd(), &event);
}

// The timer descriptor wakes the event loop when the first continuation is due, or at once
// when work waits for a pass.
std::optional<EpollHost::Clock::time_point> EpollHost::NextDue() const {
  const auto core = timers_.nextDue();
  const auto own = ownTimers_.nextDue();
  if (!core || !own) return core ? core : own;
  return std::min(*core, *own);
}

void EpollHost::ArmTimer() {
  std::optional<Clock::time_point> due = NextDue();
  if (passRequested_) due = Clock::time_point::min();
  if (due == timerArmedFor_) return;
  itimerspec setting{};
  if (due) {
    const auto ns = std::max<std::int64_t>(
        1, std::chrono::duration_cast<std::chrono::nanoseconds>(due->time_since_epoch()).count());
    setting.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    setting.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &setting, nullptr);
  timerArmedFor_ = due;
}

void EpollHost::RequestPass() {
  if (passRequested_) return;
  passRequested_ = true;
  ArmTimer();
}

EpollHost::Connection* EpollHost::Find(ConnectionId id) {
  const auto it = byChannel_.find(id.channel);
  if (it != byChannel_.end())
    return it->second->id.generation == id.generation ? it->second : nullptr;
  if (accepting_ < 0 || !id.valid()) return nullptr;
  Connection* connection = AtFd(accepting_);
  accepting_ = -1;
  if (connection == nullptr) return nullptr;
  connection->id = id;
  byChannel_.emplace(id.channel, connection);
  return connection;
}

}  // namespace tovalo::doriradu
