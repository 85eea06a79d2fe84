#include "doriradu/net/ListenerSet.h"

#include <QTcpServer>

#include <unistd.h>

#include "doriradu/net/SocketErrorText.h"

namespace tovalo::doriradu {
namespace {

// Enough for a whole office connecting at once after a restart; the kernel caps it.
constexpr int kListenBacklog = 4096;
constexpr auto kRetryInterval = std::chrono::seconds(1);
constexpr auto kShortageLogQuiet = std::chrono::minutes(1);

const char* KindName(ListenerKind kind) {
  return kind == ListenerKind::Client ? "client" : "manager";
}

// A QTcpServer that passes each accepted descriptor on instead of wrapping it in a
// buffered QTcpSocket.
class DescriptorServer : public QTcpServer {
 public:
  DescriptorServer(std::function<void(qintptr)> onAccepted, QObject* parent)
      : QTcpServer(parent), onAccepted_(std::move(onAccepted)) {}

 protected:
  void incomingConnection(qintptr descriptor) override { onAccepted_(descriptor); }

 private:
  std::function<void(qintptr)> onAccepted_;
};

}  // namespace

ListenerSet::ListenerSet(Adopt adopt, Log log, QObject* parent)
    : QObject(parent), adopt_(std::move(adopt)), log_(std::move(log)) {
  retry_.setInterval(kRetryInterval);
  connect(&retry_, &QTimer::timeout, this, &ListenerSet::ResumeAll);
}

ListenerSet::~ListenerSet() = default;

bool ListenerSet::Listen(ListenerKind kind, std::uint16_t port, std::string& reason) {
  if (QTcpServer* old = server(kind)) {
    // It may be the one whose signal is running now.
    old->close();
    old->deleteLater();
    servers_.erase(kind);
  }
  auto* s = new DescriptorServer(
      [this, kind](qintptr descriptor) { Accept(kind, descriptor); }, this);
  s->setListenBacklogSize(kListenBacklog);
  const auto address = addresses_.find(kind);
  if (!s->listen(address != addresses_.end() ? address->second : QHostAddress(QHostAddress::Any),
                 port)) {
    reason = SocketErrorText(s->serverError());
    delete s;
    return false;
  }
  connect(s, &QTcpServer::acceptError, this,
          [this, kind](QAbstractSocket::SocketError error) { OnAcceptError(kind, error); });
  servers_[kind] = s;
  return true;
}

void ListenerSet::SetAddress(ListenerKind kind, const QHostAddress& address) {
  addresses_[kind] = address;
}

std::optional<std::uint16_t> ListenerSet::port(ListenerKind kind) const {
  const QTcpServer* s = server(kind);
  if (s == nullptr || !s->isListening()) return std::nullopt;
  return s->serverPort();
}

QTcpServer* ListenerSet::server(ListenerKind kind) const {
  const auto it = servers_.find(kind);
  return it == servers_.end() ? nullptr : it->second;
}

void ListenerSet::Accept(ListenerKind kind, qintptr descriptor) {
  // A plain QAbstractSocket, unlike QTcpSocket, can be opened unbuffered.
  auto* socket = new QAbstractSocket(QAbstractSocket::TcpSocket, nullptr);
  if (!socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                   QIODevice::ReadWrite | QIODevice::Unbuffered)) {
    delete socket;
    ::close(static_cast<int>(descriptor));
    return;
  }
  adopt_(kind, socket);
}

// QTcpServer stops accepting by itself after any error but a temporary one.
void ListenerSet::OnAcceptError(ListenerKind kind, QAbstractSocket::SocketError error) {
  if (error == QAbstractSocket::NetworkError) {
    // A peer that gave up before it was accepted: nothing is short.
    QTimer::singleShot(0, this, [this, kind] {
      if (QTcpServer* s = server(kind)) s->resumeAccepting();
    });
    return;
  }
  paused_ = true;
  retry_.start();
  const auto now = std::chrono::steady_clock::now();
  if (lastShortageLog_ && now - *lastShortageLog_ < kShortageLogQuiet) return;
  lastShortageLog_ = now;
  const QTcpServer* s = server(kind);
  log_(std::string("The ") + KindName(kind) + " port " +
       std::to_string(s != nullptr ? s->serverPort() : 0) +
       " stops accepting connections until a file descriptor is free: " +
       SocketErrorText(error));
}

void ListenerSet::DescriptorFreed() {
  if (paused_) ResumeAll();
}

void ListenerSet::ResumeAll() {
  paused_ = false;
  retry_.stop();
  for (auto& [kind, s] : servers_) {
    if (s->isListening()) s->resumeAccepting();
  }
}

}  // namespace tovalo::doriradu
