#pragma once
// Whether the client and the Manager trust the Doriradu an encrypted connection reached: a
// certificate that verifies against the system's CAs for the configured name, or else the
// fingerprint pinned in the settings store, or else the user's answer to a question.
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

#include <functional>

class QSslSocket;

namespace tovalo::platform {

class SettingsStore;

// The certificate's SHA-256 fingerprint as the Doriradu prints it: 32 upper-case hex pairs
// joined by ":".
QString FingerprintOf(const QSslCertificate& certificate);
// The text in that form (letter case, blanks and missing ":" forgiven), or empty when it is
// no SHA-256 fingerprint.
QString NormalFingerprint(const QString& text);

enum class TrustVerdict { Accept, Ask, Refuse };

struct TrustDecision {
  TrustVerdict verdict = TrustVerdict::Refuse;
  QString message;  // with Refuse: why, for the user (plain text)
};

// caVerified: the certificate verified against the CAs for the server's name. presented:
// its fingerprint; pinned: the stored one as it is stored (empty: none).
TrustDecision DecideTrust(bool caVerified, const QString& presented, const QString& pinned);

inline constexpr char kTrustCaption[] = "Trust this Doriradu?";
// The question box's text: the fingerprint to compare with the Doriradu's.
QString TrustQuestionText(const QString& serverName, const QString& fingerprint);

// What an adapter needs to judge a certificate: the pin, where a Yes stores it, the question
// box, and CAs trusted besides the system's (tests make their own).
struct TrustHooks {
  std::function<QString()> pinned;
  std::function<void(const QString& fingerprint)> pin;
  // Shows the question box (caption, text); true for Yes. None: the answer is No.
  std::function<bool(const QString& caption, const QString& text)> ask;
  QList<QSslCertificate> extraCas;
};
// The pin read from and stored in the settings store (the system-wide file seeds it).
TrustHooks StoreTrustHooks(const SettingsStore& store,
                           std::function<bool(const QString&, const QString&)> ask);

// TLS 1.2 and 1.3 only, the peer verified against the CAs (and the extra ones).
void PrepareTlsSocket(QSslSocket& socket, const QList<QSslCertificate>& extraCas);

struct CertificateCheck {
  TrustDecision decision;
  QString fingerprint;  // of the certificate the Doriradu presented
};
// For the socket's sslErrors (the certificate did not verify against the CAs): the pin
// decides. With Accept the errors are ignored and the handshake goes on; otherwise the
// caller drops the connection before anything is sent on it.
CertificateCheck CheckCertificate(QSslSocket& socket, const QList<QSslError>& errors,
                                  const TrustHooks& hooks);
// The question box for a Doriradu without a pin; Yes stores the fingerprint. False for No.
bool AskAndPin(const TrustHooks& hooks, const QString& serverName, const QString& fingerprint);

}  // namespace tovalo::platform
