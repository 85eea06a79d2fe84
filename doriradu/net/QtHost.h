#pragma once
#include <QAbstractSocket>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doriradu/core/Host.h"
#include "doriradu/net/ContinuationQueue.h"
#include "doriradu/net/ListenerSet.h"

namespace tovalo::doriradu {

// Where one listener's connection events go: the core's handlers for that kind of
// connection. connected returns the id the core gave the connection (invalid: refused).
struct ConnectionEvents {
  std::function<ConnectionId(std::string peerAddress, std::string peerHostName)> connected;
  std::function<void(ConnectionId, std::string_view)> bytes;
  std::function<void(ConnectionId)> bytesWritten;
  std::function<void(ConnectionId)> closed;
  bool complete() const { return connected && bytes && bytesWritten && closed; }
};

// The Doriradu's Host over Qt Network: one QTcpServer per listener, one unbuffered socket
// per connection, continuations on a QTimer-driven queue. It turns socket signals into the
// core's events and carries out the core's actions; it decides nothing itself. Connections
// of both listeners share one id space (the core gives them different channel ranges).
class QtHost final : public QObject, public Host {
  Q_OBJECT
 public:
  using Log = std::function<void(std::string_view)>;

  explicit QtHost(QObject* parent = nullptr);
  ~QtHost() override;

  // Where the events of a listener's connections go. A listener without them closes every
  // connection at once.
  void SetEvents(ListenerKind kind, ConnectionEvents events);
  // Where the adapter's own few log lines go (the listeners' shortage of descriptors).
  void SetLog(Log log) { log_ = std::move(log); }
  // The address a listener binds to from its next opening on (default: every address).
  void SetListenAddress(ListenerKind kind, const QHostAddress& address) {
    listeners_.SetAddress(kind, address);
  }

  bool Send(ConnectionId id, std::string_view bytes) override;
  std::size_t PendingBytes(ConnectionId id) override;
  void Close(ConnectionId id) override;
  bool Listen(ListenerKind kind, std::uint16_t port, std::string& reason) override;
  TimerHandle Schedule(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void Cancel(TimerHandle handle) override;
  wire::LocalDateTime Now() override;

  std::optional<std::uint16_t> listeningPort(ListenerKind kind) const;
  std::size_t connectionCount() const { return sockets_.size(); }

 private:
  struct Entry {
    std::uint64_t generation;
    QAbstractSocket* socket;
    const ConnectionEvents* events;
  };

  void Adopt(ListenerKind kind, QAbstractSocket* socket);
  void Watch(ConnectionId id, QAbstractSocket* socket, const ConnectionEvents& events);
  QAbstractSocket* Find(ConnectionId id);
  void OnReadyRead(ConnectionId id, QAbstractSocket* socket, const ConnectionEvents& events);
  bool ReadAvailable(ConnectionId id, QAbstractSocket* socket, const ConnectionEvents& events);
  void OnPeerGone(ConnectionId id);
  void Dispose(QAbstractSocket* socket);

  std::map<ListenerKind, ConnectionEvents> events_;
  Log log_;
  ContinuationQueue continuations_;
  ListenerSet listeners_;
  std::unordered_map<std::uint32_t, Entry> sockets_;  // by channel
  QAbstractSocket* accepting_ = nullptr;  // the socket the core is being told about
  const ConnectionEvents* acceptingEvents_ = nullptr;
  bool sending_ = false;  // inside Send: the core is the caller
  std::vector<char> readBuffer_;
};

}  // namespace tovalo::doriradu
