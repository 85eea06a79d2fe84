#pragma once
// Keys and certificates a test makes for itself with libcrypto: ECDSA P-256, SHA-256.
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace tovalo::test {

struct TestIdentity {
  QSslCertificate certificate;
  QSslKey key;
};

// A certificate signed by its own key, as a Doriradu makes one: for the name (CN and DNS;
// IP 127.0.0.1 too when that is the name).
TestIdentity SelfSignedIdentity(const QString& name = QStringLiteral("127.0.0.1"));

// A certificate authority of the test's own, and certificates it signs.
class TestCa {
 public:
  TestCa();
  const QSslCertificate& certificate() const { return ca_.certificate; }
  // A server certificate for the name (CN and DNS; IP too when the name is 127.0.0.1).
  TestIdentity Issue(const QString& name) const;

 private:
  TestIdentity ca_;
};

// Puts the pair where a Doriradu with that data folder reads it: tls/cert.pem and
// tls/key.pem (key 0600, folder 0700), as an administrator installs the office CA's.
bool WriteDoriraduPair(const QString& dataDir, const TestIdentity& identity);

}  // namespace tovalo::test
