#pragma once
#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "doriradu/core/Host.h"

class QTcpServer;

namespace tovalo::doriradu {

// The two listening ports. Each accepted connection is handed out as an unbuffered socket:
// writes go to the kernel at once and reads come straight from it, so an idle connection
// holds no buffer of its own. A listener that runs out of file descriptors stops accepting
// (the pending peers wait in the kernel's queue), logs it (at most once a minute), and
// starts again as soon as a descriptor may be free: when a connection goes away, or after a
// second at the latest.
class ListenerSet : public QObject {
  Q_OBJECT
 public:
  using Adopt = std::function<void(ListenerKind, QAbstractSocket*)>;
  using Log = std::function<void(std::string_view)>;

  ListenerSet(Adopt adopt, Log log, QObject* parent = nullptr);
  ~ListenerSet() override;

  // Closes the listener of that kind, if any, and listens on port. False with a reason
  // (the socket error and its number) when it cannot.
  bool Listen(ListenerKind kind, std::uint16_t port, std::string& reason);
  // The address a listener of that kind binds to from its next Listen on (default: all).
  void SetAddress(ListenerKind kind, const QHostAddress& address);
  // The port a listener is bound to, if it is open.
  std::optional<std::uint16_t> port(ListenerKind kind) const;

  // A descriptor may have been freed: accept again where the shortage stopped it.
  void DescriptorFreed();

 private:
  void Accept(ListenerKind kind, qintptr descriptor);
  void OnAcceptError(ListenerKind kind, QAbstractSocket::SocketError error);
  void ResumeAll();
  QTcpServer* server(ListenerKind kind) const;

  Adopt adopt_;
  Log log_;
  std::map<ListenerKind, QTcpServer*> servers_;  // children of this object
  std::map<ListenerKind, QHostAddress> addresses_;
  QTimer retry_;
  bool paused_ = false;
  std::optional<std::chrono::steady_clock::time_point> lastShortageLog_;
};

}  // namespace tovalo::doriradu
