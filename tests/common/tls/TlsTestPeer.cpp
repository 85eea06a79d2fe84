/*
 * Runs a TLS server on the test's own event loop, so handshakes and reads move on only while
 * events are processed; both waiting methods do that in slices of up to 20 ms until their
 * deadline.
 */
#include "TlsTestPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSslConfiguration>

namespace tovalo::test {

TlsTestPeer::TlsTestPeer(const TestIdentity& identity) {
  SetIdentity(identity);
  QObject::connect(&server_, &QSslServer::startedEncryptionHandshake, &server_,
                   [this](QSslSocket*) { ++handshakesBegun_; });
  // Port 0 lets the system pick a free port, which port() then reports; the certificate is already
  // set for the first client.
  server_.listen(QHostAddress::LocalHost, 0);
}

void TlsTestPeer::SetIdentity(const TestIdentity& identity) {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(identity.certificate);
  config.setPrivateKey(identity.key);
  config.setProtocol(QSsl::TlsV1_2OrLater);
  config.setPeerVerifyMode(QSslSocket::VerifyNone);
  server_.setSslConfiguration(config);
}

QSslSocket* TlsTestPeer::WaitForEncrypted(int ms) {
  QDeadlineTimer deadline(ms);
  while (!server_.hasPendingConnections()) {
    if (deadline.hasExpired()) return nullptr;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return qobject_cast<QSslSocket*>(server_.nextPendingConnection());
}

// Bytes are appended to what the caller already holds, so a text split over several reads is still
// found.
bool TlsTestPeer::WaitForBytes(QSslSocket& socket, QByteArray& received, const QByteArray& text,
                               int ms) {
  QDeadlineTimer deadline(ms);
  while (!received.contains(text)) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    received += socket.readAll();
  }
  return true;
}

}  // namespace tovalo::test
