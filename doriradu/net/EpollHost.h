#pragma once
#include <QHostAddress>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doriradu/core/Host.h"
#include "doriradu/net/ConnectionEvents.h"
#include "doriradu/net/SocketOutput.h"
#include "doriradu/net/TcpListener.h"
#include "doriradu/net/TimerQueue.h"
#include "doriradu/net/TlsContext.h"
#include "doriradu/net/TlsSession.h"

class QSocketNotifier;

namespace tovalo::doriradu {

// The Doriradu's Host over epoll. Every socket and the continuations' timer sit in one
// epoll set; the Qt event loop watches that set as a single descriptor, so a pass costs
// what is ready, not what is connected, and windows and worker threads keep their Qt
// events. In a pass: ready sockets are read and handed to the core, due continuations
// run, and what the core sent is written, one write per connection. It decides nothing
// itself. Connections of both listeners share one id space (the core gives them
// different channel ranges). The encrypted listeners' connections speak TLS here; the
// core sees the same connections, bytes and closes as on a plain port, from the moment a
// connection is accepted.
class EpollHost final : public QObject, public Host {
  Q_OBJECT
 public:
  using Log = std::function<void(std::string_view)>;
  using Clock = TimerQueue::Clock;
  // Socket events get their turn at least this often while continuations run.
  static constexpr auto kTurnBudget = std::chrono::milliseconds(10);
  // A TLS handshake not complete by then is closed.
  static constexpr auto kHandshakeTimeout = std::chrono::seconds(10);
  // Handshakes under way at once from one source address (IPv6 by /64). Each holds some
  // 35 KB until its peer answers: a peer that starts thousands and stalls would otherwise
  // cost the server that much for each. The others wait unread, their time limit starting
  // with their turn.
  static constexpr std::size_t kHandshakesPerSource = 64;

  explicit EpollHost(QObject* parent = nullptr);
  ~EpollHost() override;
  EpollHost(const EpollHost&) = delete;
  EpollHost& operator=(const EpollHost&) = delete;

  // Where the events of a listener's connections go. A listener without them closes every
  // connection at once.
  void SetEvents(ListenerKind kind, ConnectionEvents events);
  // Where the adapter's own few log lines go (the listeners' shortage of descriptors).
  void SetLog(Log log) { log_ = std::move(log); }
  // Where the lines a peer causes go (failed TLS handshakes), with the peer's address, so
  // they can be limited per source.
  using PeerLog = std::function<void(std::string_view address, std::string_view line)>;
  void SetPeerLog(PeerLog log) { peerLog_ = std::move(log); }
  // The address a listener binds to from its next opening on (default: every address).
  void SetListenAddress(ListenerKind kind, const QHostAddress& address) {
    addresses_[kind] = address;
  }
  // Called around every pass, so what the core writes to files during a pass can be
  // gathered and written once at its end.
  // The certificate and settings for connections accepted from now on; connections keep
  // theirs. Without one, the encrypted listeners close every connection at once.
  void SetTlsContext(std::shared_ptr<TlsContext> context);
  void SetHandshakeTimeout(std::chrono::milliseconds timeout) { handshakeTimeout_ = timeout; }
  void SetHandshakesPerSource(std::size_t count) { handshakesPerSource_ = count; }
  void SetPassHooks(std::function<void()> begin, std::function<void()> end) {
    passBegins_ = std::move(begin);
    passEnds_ = std::move(end);
  }

  bool Send(ConnectionId id, std::string_view bytes) override;
  std::size_t PendingBytes(ConnectionId id) override;
  void Close(ConnectionId id) override;
  void Abort(ConnectionId id) override;
  std::string UnsentBytes(ConnectionId id) override;
  bool SendShared(ConnectionId id, const std::shared_ptr<const std::string>& bytes) override;
  void PauseReading(ConnectionId id, bool paused) override;
  bool Listen(ListenerKind kind, std::uint16_t port, std::string& reason) override;
  void StopListening(ListenerKind kind) override;
  TimerHandle Schedule(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void AfterPendingEvents(std::function<void()> fn) override;
  void Cancel(TimerHandle handle) override;
  void CancelAll() override {
    timers_.Clear();
    afterEvents_.clear();
  }
  wire::LocalDateTime Now() override;

  std::optional<std::uint16_t> listeningPort(ListenerKind kind) const;
  // Open connections (those the core closed and that still drain are not counted).
  std::size_t connectionCount() const { return byChannel_.size(); }

 private:
  struct Connection {
    int fd = -1;
    ConnectionId id;
    const ConnectionEvents* events = nullptr;
    SocketOutput out;
    bool dirty = false;            // has output not yet tried this pass
    bool writeArmed = false;       // waits for the socket to drain
    bool readPaused = false;       // the core keeps records back: the kernel holds the rest
    bool readWatched = true;       // EPOLLIN is in the set (dropped only once bytes come paused)
    bool closing = false;          // closed by the core: drains, then ends
    bool shutDown = false;         // closing and all sent: waits for the peer's end
    bool wroteUnreported = false;  // a large send went out inside Send: told at pass end
    TimerHandle graceTimer = 0;
    std::unique_ptr<TlsSession> tls;  // on an encrypted listener's connections
    std::string address;              // of the peer, while its TLS handshake lasts
    TimerHandle handshakeTimer = 0;
    bool handshakeTurn = false;  // its handshake holds one of its source's turns
    bool waitsForTurn = false;   // its first handshake bytes wait, unread
    bool tlsBusy = false;        // read or written since the last sweep
    bool tlsHolds = false;       // may hold record buffers
    std::uint64_t serial = 0;    // never reused, unlike the descriptor
  };

  void RunPass();
  void RunAfterEvents();
  void Dispatch(int fd, std::uint32_t events);
  void AcceptFrom(ListenerKind kind);
  void Adopt(ListenerKind kind, int fd, const QHostAddress& peer);
  void ReadFrom(Connection& connection);
  void ReadTls(Connection& connection);
  bool StepHandshake(Connection& connection);
  void HandshakeFailed(Connection& connection, std::string_view why);
  void StartTls(Connection& connection);
  void StartHandshakeTimer(Connection& connection);
  bool TakeHandshakeTurn(Connection& connection);
  void ReleaseHandshakeTurn(Connection& connection);
  void GrantHandshakeTurns(const std::string& source);
  SocketOutput::Flush WriteOut(Connection& connection, std::size_t& written);
  SocketOutput::Flush WriteTls(Connection& connection, std::size_t& written);
  void WriteThroughTls(Connection& connection);
  void EndOurSide(Connection& connection);
  void TrimSoon();
  void SweepIdleTls();
  // A TLS connection with bytes inside its session reads on in a later pass.
  void ReadLater(Connection& connection);
  void ReadBacklog();
  void DrainClosing(Connection& connection);
  void FlushDirty();
  void Flush(Connection& connection);
  void ArmWrite(Connection& connection, bool on);
  void Watch(Connection& connection);
  void MarkDirty(Connection& connection);
  void PeerGone(Connection& connection);
  void Destroy(int fd);
  void PauseAccepting(ListenerKind kind, int error);
  void ResumeAccepting();
  void ArmTimer();
  std::optional<Clock::time_point> NextDue() const;
  void RequestPass();
  Connection* Find(ConnectionId id);
  Connection* AtFd(int fd) {
    return fd >= 0 && static_cast<std::size_t>(fd) < byFd_.size() ? byFd_[fd].get() : nullptr;
  }
  void WatchListener(ListenerKind kind, bool on);

  int epollFd_ = -1;
  int timerFd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<ListenerKind, ConnectionEvents> events_;
  std::map<ListenerKind, QHostAddress> addresses_;
  std::map<ListenerKind, std::unique_ptr<TcpListener>> listeners_;
  Log log_;
  PeerLog peerLog_;
  std::function<void()> passBegins_, passEnds_;
  TimerQueue timers_;     // the core's continuations
  TimerQueue ownTimers_;  // the adapter's: close grace times, the accept retry
  // Continuations that wait for the socket events pending: one runs per round of a pass.
  std::deque<std::function<void()>> afterEvents_;
  Clock::time_point passNow_{};  // the clock as last read in this pass
  std::vector<std::unique_ptr<Connection>> byFd_;
  std::unordered_map<std::uint32_t, Connection*> byChannel_;
  std::vector<int> dirty_;
  int accepting_ = -1;  // the descriptor the core is being told about
  std::vector<int> flushing_;
  std::uint64_t nextSerial_ = 1;
  bool inPass_ = false;
  bool passRequested_ = false;
  std::optional<Clock::time_point> timerArmedFor_;
  bool acceptPaused_ = false;
  TimerHandle acceptRetry_ = 0;
  std::optional<Clock::time_point> lastShortageLog_;
  std::vector<char> readBuffer_;
  std::string tlsStage_;  // small records gathered into one TLS record
  std::shared_ptr<TlsContext> tls_;
  std::chrono::milliseconds handshakeTimeout_ = kHandshakeTimeout;
  // The handshakes of one source: those under way, and those waiting for a turn in order
  // (descriptor and serial; entries of connections gone are skipped).
  struct HandshakeTurns {
    std::size_t running = 0;
    std::size_t waiting = 0;
    std::deque<std::pair<int, std::uint64_t>> queue;
  };
  std::unordered_map<std::string, HandshakeTurns> handshakeTurns_;
  std::size_t handshakesPerSource_ = kHandshakesPerSource;
  TimerHandle trimTimer_ = 0;
  TimerHandle sweepTimer_ = 0;
  std::optional<Clock::time_point> lastTrim_;
  std::size_t tlsConnections_ = 0;
  std::vector<std::pair<int, std::uint64_t>> tlsBacklog_;  // descriptor and serial
  std::time_t nowSecond_ = -1;
  wire::LocalDateTime nowLocal_;
};

}  // namespace tovalo::doriradu
