/*
 * Connects the client core to Qt's sockets, timers, clock and tones. At most one socket is
 * current; its signals become calls on the core, while sockets being closed wait in a separate
 * list until their data is written or time runs out. With TLS on, a certificate that fails
 * verification ends the connection, and the user may be asked before a new one is made. A counter,
 * raised by Connect and Close, lets delayed work see that its connection is no longer the current
 * one.
 */
#include "client/net/SocketHost.h"

#include <QTimer>

#include <algorithm>

#include "client/core/ClientCore.h"
#include "common/platform/SocketErrors.h"
#include "common/platform/Tone.h"
#include "common/text/UiText.h"

namespace tovalo::client {

SocketState SocketStateOf(QAbstractSocket::SocketState state, bool errored) {
  switch (state) {
    case QAbstractSocket::UnconnectedState:
      // Qt has one state for both cases, so the caller's flag tells a failed connection from one
      // that is merely closed.
      return errored ? SocketState::Error : SocketState::Closed;
    case QAbstractSocket::HostLookupState:
      return SocketState::ResolvingHost;
    case QAbstractSocket::ConnectingState:
      return SocketState::Connecting;
    case QAbstractSocket::ConnectedState:
      return SocketState::Connected;
    case QAbstractSocket::BoundState:
      return SocketState::Open;
    case QAbstractSocket::ListeningState:
      return SocketState::Listening;
    case QAbstractSocket::ClosingState:
      return SocketState::PeerClosing;
  }
  return SocketState::Error;
}

SocketHost::SocketHost(platform::Tone& tone, QObject* parent, int closeWaitMs)
    : QObject(parent), tone_(tone), closeWaitMs_(closeWaitMs) {
  clock_.start();
}

SocketHost::~SocketHost() {
  CancelAll();
  DropSocket();
  // The signals are cut before abort, which can emit disconnected; that would run Finished and
  // erase from this list during the loop.
  for (QTcpSocket* socket : closing_) {
    socket->disconnect(this);
    socket->abort();
  }
}

// The old socket goes without a word: no event of it reaches the core any more.
void SocketHost::DropSocket() {
  if (!socket_) return;
  // Cutting the signals first keeps the abort from being reported to the core as a close by the
  // peer.
  socket_->disconnect(this);
  socket_->abort();
  // Deletion waits for the event loop because this can run inside one of the socket's own signals,
  // as from OnSslErrors.
  socket_->deleteLater();
  socket_ = nullptr;
}

void SocketHost::Connect(const std::string& host, std::uint16_t port) {
  DropSocket();
  errored_ = false;
  ++attempt_;
  host_ = host;
  port_ = port;
  socket_ = new QSslSocket(this);
  // Encrypted, the client is connected once the Doriradu's certificate is trusted.
  const auto connected = [this] {
    if (core_) core_->OnConnected();
  };
  if (tls_)
    connect(socket_, &QSslSocket::encrypted, this, connected);
  else
    connect(socket_, &QTcpSocket::connected, this, connected);
  connect(socket_, &QTcpSocket::readyRead, this, &SocketHost::OnReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    if (core_) core_->OnPeerClosed();
  });
  connect(socket_, &QTcpSocket::errorOccurred, this, &SocketHost::OnError);
  if (!tls_) {
    socket_->connectToHost(text::FromWire(host), port);
    return;
  }
  platform::PrepareTlsSocket(*socket_, trust_.extraCas);
  connect(socket_, &QSslSocket::sslErrors, this, &SocketHost::OnSslErrors);
  socket_->connectToHostEncrypted(text::FromWire(host), port);
}

// An abort would throw away what is still in the write buffer ("savemessages" at exit).
void SocketHost::Close() {
  errored_ = false;
  // A trust question still pending or open for the old connection becomes void.
  ++attempt_;
  QTcpSocket* socket = socket_;
  if (!socket) return;
  socket_ = nullptr;
  socket->disconnect(this);  // no event of it reaches the core any more
  // Only a connected socket is worth a slow close; one still looking up, connecting or already
  // closing is ended at once.
  if (socket->state() != QAbstractSocket::ConnectedState) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  closing_.push_back(socket);
  connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Finished(socket); });
  connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { Finished(socket); });
  // The socket is the timer's context, so the call is dropped if the socket is deleted first.
  QTimer::singleShot(closeWaitMs_, socket, [this, socket] { Finished(socket); });
  socket->disconnectFromHost();  // writes the buffer out first
}

void SocketHost::Finished(QTcpSocket* socket) {
  // The disconnect, an error and the time limit can each lead here for one socket; the first takes
  // it off the list and the others find nothing.
  const auto it = std::find(closing_.begin(), closing_.end(), socket);
  if (it == closing_.end()) return;
  closing_.erase(it);
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
  if (!closing_.empty()) return;
  std::vector<std::function<void()>> waiting;
  // The list is swapped out before the calls, so a function that calls WhenClosed again does not
  // change the vector being walked.
  waiting.swap(whenClosed_);
  for (auto& fn : waiting) fn();
}

void SocketHost::WhenClosed(std::function<void()> fn) {
  // Only sockets already handed to Close count; an open current socket does not delay the call.
  if (closing_.empty()) {
    fn();
    return;
  }
  whenClosed_.push_back(std::move(fn));
}

// The certificate did not verify against the CAs: the pin decides, or the user.
void SocketHost::OnSslErrors(const QList<QSslError>& errors) {
  const platform::CertificateCheck check = platform::CheckCertificate(*socket_, errors, trust_);
  if (check.decision.verdict == platform::TrustVerdict::Accept) return;
  // Nothing was sent on this connection, and nothing will be.
  DropSocket();
  // Set after the drop so that State still reports an error although no socket is left.
  errored_ = true;
  if (check.decision.verdict == platform::TrustVerdict::Refuse) {
    if (core_) core_->OnTrustRefused(text::ToWire(check.decision.message));
    return;
  }
  // The question is put off to the event loop, outside the socket's signal handler, and is skipped
  // if Connect or Close has run by then.
  const std::uint64_t attempt = attempt_;
  QTimer::singleShot(0, this, [this, attempt, fingerprint = check.fingerprint] {
    if (attempt == attempt_) AskTrust(fingerprint);
  });
}

void SocketHost::AskTrust(const QString& fingerprint) {
  if (asking_) {  // one question at a time: a second connection is not trusted meanwhile
    if (core_) core_->OnTrustDeclined();
    return;
  }
  // Events may be handled while the question is open, so the number is compared again after the
  // answer.
  const std::uint64_t attempt = attempt_;
  asking_ = true;
  const bool yes = platform::AskAndPin(trust_, text::FromWire(host_), fingerprint);
  asking_ = false;
  if (attempt != attempt_) return;  // the user or the core started another connection
  if (!yes) {
    if (core_) core_->OnTrustDeclined();
    return;
  }
  // The refused socket is gone, so a yes starts a whole new connection to the same host and port.
  Connect(host_, port_);
}

void SocketHost::OnError(QAbstractSocket::SocketError error) {
  // Set before the core is told, so that a State call from within OnSocketError already sees it.
  errored_ = true;
  // The peer's close comes as "disconnected" right after this.
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  if (core_) core_->OnSocketError(platform::SocketErrorNumber(error));
}

void SocketHost::OnReadyRead() {
  QSslSocket* socket = socket_;
  // OnBytes may close or replace the connection; the comparison then ends the loop, and the
  // remaining bytes of the old socket are not delivered.
  while (socket == socket_ && socket->bytesAvailable() > 0) {
    const QByteArray bytes = socket->read(1 << 20);
    if (core_)
      core_->OnBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
}

void SocketHost::Send(std::string_view bytes) {
  // Without a current socket the bytes are dropped silently.
  if (!socket_) return;
  socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

SocketState SocketHost::State() {
  if (!socket_) return errored_ ? SocketState::Error : SocketState::Closed;
  // Nothing goes out before the Doriradu's certificate is trusted.
  if (tls_ && socket_->state() == QAbstractSocket::ConnectedState && !socket_->isEncrypted())
    return SocketState::Connecting;
  return SocketStateOf(socket_->state(), errored_);
}

bool SocketHost::Encrypted() { return tls_ && socket_ && socket_->isEncrypted(); }

TimerHandle SocketHost::Schedule(std::chrono::milliseconds delay, std::function<void()> fn) {
  const TimerHandle handle = nextHandle_++;
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  // The entry leaves the map before fn runs, so fn may schedule anew or cancel its own handle
  // without harm. The timer is deleted later because its signal, which holds fn, is still being
  // handled.
  connect(timer, &QTimer::timeout, this, [this, handle, fn = std::move(fn)] {
    auto it = timers_.find(handle);
    if (it == timers_.end()) return;
    it->second->deleteLater();
    timers_.erase(it);
    fn();
  });
  timers_.emplace(handle, timer);
  timer->start(static_cast<int>(delay.count()));
  return handle;
}

void SocketHost::Cancel(TimerHandle handle) {
  auto it = timers_.find(handle);
  // A handle that has already fired or been cancelled is ignored.
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

void SocketHost::CancelAll() {
  for (auto& [handle, timer] : timers_) {
    timer->stop();
    timer->deleteLater();
  }
  timers_.clear();
}

std::int64_t SocketHost::MonotonicMs() { return clock_.elapsed(); }

wire::LocalDateTime SocketHost::Now() { return wire::ToLocal(std::chrono::system_clock::now()); }

void SocketHost::Tone(int frequency, int milliseconds) { tone_.Beep(frequency, milliseconds); }

void SocketHost::StartStatusText(const std::string& text, bool statusColour) {
  // With no sink the core is told from the event loop rather than inside this call, so it is not
  // re-entered while starting a text.
  if (statusSink_) {
    statusSink_(text, statusColour);
  } else if (core_) {
    // No status band: the line is free at once.
    QTimer::singleShot(0, this, [this] {
      if (core_) core_->OnStatusLineFree();
    });
  }
}

}  // namespace tovalo::client
