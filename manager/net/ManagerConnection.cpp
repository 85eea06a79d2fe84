/*
 * Carries bytes to and from the Doriradu over one socket and turns the socket's signals into
 * Connected, BytesReceived, SocketError, ClosedByPeer and TrustRefused. ownClose_ marks a close
 * begun on this side and silences the reports that would follow it. attempt_ changes with each
 * Open and Close, so a trust question left over from an earlier attempt can be recognised and
 * dropped. CloseWhenSent parks its callback in flushed_, and whichever comes first of disconnect,
 * error or time limit runs it through FinishFlush.
 */
#include "manager/net/ManagerConnection.h"

#include <QHostAddress>

#include "common/platform/SocketErrors.h"

namespace tovalo::manager {

ManagerConnection::ManagerConnection(QObject* parent, int flushLimitMs) : QObject(parent) {
  flushLimit_.setSingleShot(true);
  flushLimit_.setInterval(flushLimitMs);
  // abort() can already run FinishFlush through OnDisconnected; the second call then finds no
  // callback left and does nothing.
  connect(&flushLimit_, &QTimer::timeout, this, [this] {
    socket_.abort();
    FinishFlush();
  });
  const auto connected = [this] {
    QHostAddress peer = socket_.peerAddress();
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    if (isV4) peer = QHostAddress(v4);  // "::ffff:127.0.0.1" reads as the address it is
    emit Connected(peer.toString());
  };
  // With TLS this signal comes before the handshake, so Connected waits for encrypted instead.
  connect(&socket_, &QTcpSocket::connected, this, [this, connected] {
    if (!tls_) connected();
  });
  connect(&socket_, &QSslSocket::encrypted, this, connected);
  connect(&socket_, &QSslSocket::sslErrors, this, &ManagerConnection::OnSslErrors);
  connect(&socket_, &QTcpSocket::readyRead, this, [this] {
    // The bytes are read out even during an own close, and then dropped.
    const QByteArray bytes = socket_.readAll();
    if (!bytes.isEmpty() && !ownClose_) emit BytesReceived(bytes);
  });
  connect(&socket_, &QTcpSocket::errorOccurred, this, &ManagerConnection::OnError);
  connect(&socket_, &QTcpSocket::disconnected, this, &ManagerConnection::OnDisconnected);
}

// Going away is no event: the socket's last signals reach nobody.
ManagerConnection::~ManagerConnection() {
  socket_.disconnect(this);
  socket_.abort();
}

void ManagerConnection::Open(const QString& hostName, quint16 port) {
  ownClose_ = false;
  ++attempt_;
  host_ = hostName;
  port_ = port;
  socket_.abort();
  if (!tls_) {
    socket_.connectToHost(hostName, port);
    return;
  }
  platform::PrepareTlsSocket(socket_, trust_.extraCas);
  socket_.connectToHostEncrypted(hostName, port);
}

// The certificate did not verify against the CAs: the pin decides, or the user.
void ManagerConnection::OnSslErrors(const QList<QSslError>& errors) {
  const platform::CertificateCheck check = platform::CheckCertificate(socket_, errors, trust_);
  if (check.decision.verdict == platform::TrustVerdict::Accept) return;
  // Nothing was sent on this connection, and nothing will be.
  ownClose_ = true;
  // ownClose_ has to be set before this: abort() may emit disconnected inside the call, and
  // OnDisconnected would report ClosedByPeer.
  socket_.abort();
  if (check.decision.verdict == platform::TrustVerdict::Refuse) {
    emit TrustRefused(check.decision.message);
    return;
  }
  // The question is put from the event loop, once the socket's signal handler has returned. If
  // attempt_ was 5 here and Close made it 6, nobody is asked.
  const std::uint64_t attempt = attempt_;
  QTimer::singleShot(0, this, [this, attempt, fingerprint = check.fingerprint] {
    if (attempt == attempt_) AskTrust(fingerprint);
  });
}

void ManagerConnection::AskTrust(const QString& fingerprint) {
  const std::uint64_t attempt = attempt_;
  const bool yes = platform::AskAndPin(trust_, host_, fingerprint);
  if (attempt != attempt_) return;  // closed or opened again meanwhile
  if (!yes) {
    emit TrustRefused({});
    return;
  }
  // The refused connection was aborted, so a yes connects afresh to the remembered host and port.
  Open(host_, port_);
}

void ManagerConnection::Send(std::string_view bytes) {
  // Bytes handed over in any other state are dropped without a report.
  if (socket_.state() != QAbstractSocket::ConnectedState) return;
  socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void ManagerConnection::Close() {
  ownClose_ = true;
  ++attempt_;
  socket_.abort();
}

void ManagerConnection::CloseWhenSent(std::function<void()> done) {
  flushed_ = std::move(done);
  ownClose_ = true;
  if (socket_.state() != QAbstractSocket::ConnectedState) {
    socket_.abort();
    FinishFlush();
    return;
  }
  // Started before the disconnect, which may finish inside the call; FinishFlush must find the
  // timer running to stop it.
  flushLimit_.start();
  socket_.disconnectFromHost();  // writes what is pending first, then closes
  if (socket_.state() == QAbstractSocket::UnconnectedState) FinishFlush();
}

void ManagerConnection::FinishFlush() {
  flushLimit_.stop();
  // The member is emptied before the callback runs, so however many paths arrive here, it is
  // called once.
  if (auto done = std::exchange(flushed_, nullptr)) done();
}

void ManagerConnection::OnError(QAbstractSocket::SocketError error) {
  if (ownClose_) {
    // An error during the flush means the rest cannot be waited for, so the callback runs now
    // rather than at the limit.
    if (flushed_) {
      socket_.abort();
      FinishFlush();
    }
    return;
  }
  // A peer's close is reported once, as ClosedByPeer, when the socket disconnects.
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  emit SocketError(platform::SocketErrorNumber(error), platform::SocketErrorDescription(error));
}

void ManagerConnection::OnDisconnected() {
  if (ownClose_) {
    FinishFlush();
    return;
  }
  emit ClosedByPeer();
}

}  // namespace tovalo::manager
