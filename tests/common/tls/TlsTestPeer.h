#pragma once
// A TLS server on 127.0.0.1 with a certificate the test made: it stands for the Doriradu's
// encrypted port, hands over each connection once its handshake is done and counts the
// handshakes begun, so a test sees a connection that was never completed.
#include <QSslServer>
#include <QSslSocket>

#include "TestCertificates.h"

namespace tovalo::test {

class TlsTestPeer {
 public:
  explicit TlsTestPeer(const TestIdentity& identity);
  quint16 port() const { return server_.serverPort(); }
  // Later connections present this certificate (a Doriradu whose certificate changed).
  void SetIdentity(const TestIdentity& identity);

  int handshakesBegun() const { return handshakesBegun_; }
  // The next connection whose handshake finished, or null when none comes in time.
  QSslSocket* WaitForEncrypted(int ms = 10'000);
  bool hasEncrypted() { return server_.hasPendingConnections(); }
  // Reads from the peer's connection until the bytes hold the text (or the time is up).
  static bool WaitForBytes(QSslSocket& socket, QByteArray& received, const QByteArray& text,
                           int ms = 10'000);

 private:
  QSslServer server_;
  int handshakesBegun_ = 0;
};

}  // namespace tovalo::test
