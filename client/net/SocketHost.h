#pragma once
// The client's one connection and its clocks over Qt: a QSslSocket (plain or encrypted),
// QTimers and a monotonic clock, carrying out what the core asks and reporting the socket's
// events.
#include <QElapsedTimer>
#include <QObject>
#include <QSslError>
#include <QSslSocket>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "client/core/ClientHost.h"
#include "common/platform/ServerTrust.h"

class QTimer;

namespace tovalo::platform {
class Tone;
}

namespace tovalo::client {

class ClientCore;

// The socket-state number of the warning text for a Qt socket state; a socket whose last
// event was an error and that has not been started again is in the error state.
SocketState SocketStateOf(QAbstractSocket::SocketState state, bool errored);

class SocketHost : public QObject, public ClientHost {
  Q_OBJECT
 public:
  // How long a closing connection may take to hand over what was written to it.
  static constexpr int kCloseWaitMs = 3000;

  explicit SocketHost(platform::Tone& tone, QObject* parent = nullptr,
                      int closeWaitMs = kCloseWaitMs);
  ~SocketHost() override;

  // The core the events go to (set once, before Start).
  void setCore(ClientCore* core) { core_ = core; }
  // Where status texts go (the main window's status band).
  void setStatusSink(std::function<void(const std::string&, bool)> sink) {
    statusSink_ = std::move(sink);
  }

  // Encrypted connections from the next Connect on, the Doriradu's certificate judged
  // through the hooks (pin, question box).
  void setTls(bool tls) { tls_ = tls; }
  bool tls() const { return tls_; }
  void setTrust(platform::TrustHooks trust) { trust_ = std::move(trust); }

  void Connect(const std::string& host, std::uint16_t port) override;
  // Lets what was written go out, then shuts the connection; after closeWaitMs (a peer that
  // takes nothing) it is cut off.
  void Close() override;
  // Runs fn once no connection is closing any more (at once when none is).
  void WhenClosed(std::function<void()> fn);
  void Send(std::string_view bytes) override;
  SocketState State() override;
  bool Encrypted() override;
  TimerHandle Schedule(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void Cancel(TimerHandle handle) override;
  void CancelAll() override;
  std::int64_t MonotonicMs() override;
  wire::LocalDateTime Now() override;
  void Tone(int frequency, int milliseconds) override;
  void StartStatusText(const std::string& text, bool statusColour) override;

 private:
  void DropSocket();
  void Finished(QTcpSocket* socket);
  void OnReadyRead();
  void OnError(QAbstractSocket::SocketError error);
  void OnSslErrors(const QList<QSslError>& errors);
  // The question box, after the socket's own event is over; the answer counts only while
  // no other connection was started meanwhile.
  void AskTrust(const QString& fingerprint);

  platform::Tone& tone_;
  ClientCore* core_ = nullptr;
  std::function<void(const std::string&, bool)> statusSink_;
  QSslSocket* socket_ = nullptr;
  bool errored_ = false;
  bool tls_ = false;
  platform::TrustHooks trust_;
  std::string host_;
  std::uint16_t port_ = 0;
  std::uint64_t attempt_ = 0;  // counts Connect and Close
  bool asking_ = false;
  int closeWaitMs_;
  std::vector<QTcpSocket*> closing_;
  std::vector<std::function<void()>> whenClosed_;
  QElapsedTimer clock_;
  std::map<TimerHandle, QTimer*> timers_;
  TimerHandle nextHandle_ = 1;
};

}  // namespace tovalo::client
