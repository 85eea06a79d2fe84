#include "doriradu/net/QtHost.h"

#include <QAbstractSocket>
#include <QTimer>
#include <QVariant>

#include "doriradu/net/PeerAddress.h"

namespace tovalo::doriradu {
namespace {

// One read hands the core at most this much, and one event reads at most a few of them, so
// a flood on one connection cannot hold up the others.
constexpr qint64 kReadChunk = 64 * 1024;
constexpr int kChunksPerEvent = 4;
// A closed connection whose peer will not take the last bytes is cut off after this.
constexpr int kCloseGraceMs = 30'000;

}  // namespace

QtHost::QtHost(QObject* parent)
    : QObject(parent),
      continuations_(this),
      listeners_(
          [this](ListenerKind kind, QAbstractSocket* socket) { Adopt(kind, socket); },
          [this](std::string_view text) {
            if (log_) log_(text);
          },
          this),
      readBuffer_(static_cast<std::size_t>(kReadChunk)) {}

QtHost::~QtHost() {
  for (auto& [channel, entry] : sockets_) {
    QObject::disconnect(entry.socket, nullptr, this, nullptr);
    delete entry.socket;
  }
}

// Straight to the kernel, as one write; only what it cannot take yet waits in the socket's
// buffer (PendingBytes), and its bytesWritten later tells the core.
bool QtHost::Send(ConnectionId id, std::string_view bytes) {
  QAbstractSocket* socket = Find(id);
  if (socket == nullptr) return false;
  if (socket->state() == QAbstractSocket::ConnectedState && socket->isValid()) {
    const auto size = static_cast<qint64>(bytes.size());
    const bool wasSending = sending_;
    sending_ = true;
    const bool taken = socket->write(bytes.data(), size) == size;
    sending_ = wasSending;
    if (taken) return true;
  }
  // The peer has gone (a failed write closes the socket without a signal). The core hears
  // of it once it is done with the call it is in.
  QMetaObject::invokeMethod(this, [this, id] { OnPeerGone(id); }, Qt::QueuedConnection);
  return false;
}

std::size_t QtHost::PendingBytes(ConnectionId id) {
  QAbstractSocket* socket = Find(id);
  return socket == nullptr ? 0 : static_cast<std::size_t>(socket->bytesToWrite());
}

// The core's own close: the peer gets what is already queued, then the connection ends.
// No close event goes back to the core.
void QtHost::Close(ConnectionId id) {
  QAbstractSocket* socket = Find(id);
  if (socket == nullptr) return;
  sockets_.erase(id.channel);
  QObject::disconnect(socket, nullptr, this, nullptr);
  connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QObject::destroyed, &listeners_, &ListenerSet::DescriptorFreed);
  socket->disconnectFromHost();
  if (socket->state() == QAbstractSocket::UnconnectedState) {
    socket->deleteLater();
  } else {
    QTimer::singleShot(kCloseGraceMs, socket, [socket] { socket->abort(); });
  }
}

bool QtHost::Listen(ListenerKind kind, std::uint16_t port, std::string& reason) {
  return listeners_.Listen(kind, port, reason);
}

TimerHandle QtHost::Schedule(std::chrono::milliseconds delay, std::function<void()> fn) {
  return continuations_.Schedule(delay, std::move(fn));
}

void QtHost::Cancel(TimerHandle handle) { continuations_.Cancel(handle); }

wire::LocalDateTime QtHost::Now() { return wire::ToLocal(std::chrono::system_clock::now()); }

std::optional<std::uint16_t> QtHost::listeningPort(ListenerKind kind) const {
  return listeners_.port(kind);
}

void QtHost::SetEvents(ListenerKind kind, ConnectionEvents events) {
  events_[kind] = std::move(events);
}

// The core answers a new connection at once (it sends "identify" before it returns the
// connection's id), so the socket is handed to the first id the core uses that this
// adapter does not know yet.
void QtHost::Adopt(ListenerKind kind, QAbstractSocket* socket) {
  const auto it = events_.find(kind);
  if (it == events_.end() || !it->second.complete()) {
    Dispose(socket);
    return;
  }
  const ConnectionEvents& events = it->second;
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // A Manager that vanished without closing is noticed, so its place does not stay taken.
  if (kind == ListenerKind::Manager) socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  // No reverse lookup: the host name is the address text, known at once.
  const std::string address = PlainAddressText(socket->peerAddress());
  accepting_ = socket;
  acceptingEvents_ = &events;
  const ConnectionId id = events.connected(address, address);
  if (accepting_ != nullptr) {
    accepting_ = nullptr;
    if (!id.valid() || sockets_.count(id.channel) != 0) {
      Dispose(socket);
      return;
    }
    sockets_.emplace(id.channel, Entry{id.generation, socket, &events});
  }
  if (Find(id) == socket) Watch(id, socket, events);
}

void QtHost::Watch(ConnectionId id, QAbstractSocket* socket, const ConnectionEvents& events) {
  const ConnectionEvents* e = &events;
  connect(socket, &QIODevice::readyRead, this,
          [this, id, socket, e] { OnReadyRead(id, socket, *e); });
  connect(socket, &QIODevice::bytesWritten, this, [this, id, socket, e] {
    if (!sending_ && Find(id) == socket) e->bytesWritten(id);
  });
  // A failed write ends the connection this way; a peer's close shows in a read.
  connect(socket, &QAbstractSocket::disconnected, this, [this, id] { OnPeerGone(id); });
  connect(socket, &QAbstractSocket::errorOccurred, this, [this, id] { OnPeerGone(id); });
}

QAbstractSocket* QtHost::Find(ConnectionId id) {
  const auto it = sockets_.find(id.channel);
  if (it != sockets_.end()) {
    return it->second.generation == id.generation ? it->second.socket : nullptr;
  }
  if (accepting_ == nullptr || !id.valid()) return nullptr;
  QAbstractSocket* socket = accepting_;
  accepting_ = nullptr;
  sockets_.emplace(id.channel, Entry{id.generation, socket, acceptingEvents_});
  return socket;
}

void QtHost::OnReadyRead(ConnectionId id, QAbstractSocket* socket,
                         const ConnectionEvents& events) {
  if (Find(id) == socket && !ReadAvailable(id, socket, events)) OnPeerGone(id);
}

// Hands the core what the kernel holds for this connection. An unbuffered socket must be
// read at every readyRead, or it stops reporting. False when the peer closed or the
// connection broke.
bool QtHost::ReadAvailable(ConnectionId id, QAbstractSocket* socket,
                           const ConnectionEvents& events) {
  for (int chunk = 0; chunk < kChunksPerEvent; ++chunk) {
    const qint64 read = socket->read(readBuffer_.data(), kReadChunk);
    if (read < 0) return false;
    if (read == 0) return true;
    events.bytes(id, std::string_view(readBuffer_.data(), static_cast<std::size_t>(read)));
    if (read < kReadChunk || Find(id) != socket) return true;
  }
  return true;
}

void QtHost::OnPeerGone(ConnectionId id) {
  QAbstractSocket* socket = Find(id);
  if (socket == nullptr) return;
  const ConnectionEvents* events = sockets_.at(id.channel).events;
  sockets_.erase(id.channel);
  Dispose(socket);
  events->closed(id);
}

void QtHost::Dispose(QAbstractSocket* socket) {
  QObject::disconnect(socket, nullptr, this, nullptr);
  socket->abort();
  socket->deleteLater();
  listeners_.DescriptorFreed();
}

}  // namespace tovalo::doriradu
