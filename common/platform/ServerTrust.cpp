/*
 * Decides whether a TLS connection may go on when no known authority vouches for the server's
 * certificate, by comparing its SHA-256 fingerprint with a stored one. PrepareTlsSocket sets the
 * socket up before the handshake, and CheckCertificate turns the handshake's errors into a
 * verdict. For the verdict Ask, AskAndPin puts the question to the user and stores the fingerprint
 * after a yes. TrustHooks links these steps to the settings and the user interface.
 */
#include "common/platform/ServerTrust.h"

#include <QCryptographicHash>
#include <QSslConfiguration>
#include <QSslSocket>

#include "common/platform/SettingsStore.h"

namespace tovalo::platform {
namespace {

constexpr int kFingerprintBytes = 32;

// Joins the digits in pairs: "AB12CD" becomes "AB:12:CD".
QString Colons(const QByteArray& hex) {
  QStringList pairs;
  for (int i = 0; i + 1 < hex.size(); i += 2) pairs << QString::fromLatin1(hex.mid(i, 2));
  return pairs.join(':');
}

}  // namespace

QString FingerprintOf(const QSslCertificate& certificate) {
  // DecideTrust takes the empty text to mean that no certificate was presented.
  if (certificate.isNull()) return {};
  return Colons(certificate.digest(QCryptographicHash::Sha256).toHex().toUpper());
}

// Brings typed or stored text into the form FingerprintOf gives, upper-case pairs with colons, so
// the two can be compared as strings. Any other character, or a count other than 64 digits, gives
// the empty text.
QString NormalFingerprint(const QString& text) {
  QByteArray hex;
  for (const QChar c : text) {
    if (c == ':' || c.isSpace()) continue;
    const char16_t u = c.unicode();
    const bool digit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    if (!digit) return {};
    hex += static_cast<char>(c.toUpper().unicode());
  }
  if (hex.size() != 2 * kFingerprintBytes) return {};
  return Colons(hex);
}

TrustDecision DecideTrust(bool caVerified, const QString& presented, const QString& pinned) {
  if (caVerified) return {TrustVerdict::Accept, {}};
  // Must come before the comparison: a malformed stored fingerprint normalizes to empty text and
  // would otherwise equal a missing one.
  if (presented.isEmpty())
    return {TrustVerdict::Refuse,
            "The Doriradu presented no certificate; the connection was refused."};
  if (pinned.trimmed().isEmpty()) return {TrustVerdict::Ask, {}};
  // A stored text that is malformed cannot match here and leads to Refuse, not to Ask.
  if (NormalFingerprint(pinned) == presented) return {TrustVerdict::Accept, {}};
  return {TrustVerdict::Refuse,
          "The Doriradu's certificate is not the one this computer trusts, so the connection "
          "was refused and nothing was sent.\n\nThe Doriradu presented the fingerprint\n" +
              presented + "\nbut the fingerprint stored for it is\n" + pinned.trimmed() +
              "\n\nIf the Doriradu's certificate was replaced on purpose, ask your administrator "
              "to store the new fingerprint."};
}

QString TrustQuestionText(const QString& serverName, const QString& fingerprint) {
  return "The Doriradu " + serverName +
         " presents a certificate that no known authority vouches for. Its fingerprint "
         "(SHA-256) is:\n\n" +
         fingerprint +
         "\n\nCompare it with the fingerprint the Doriradu shows (the tool tip of its "
         "\"Using:\" line). Trust this Doriradu?";
}

TrustHooks StoreTrustHooks(const SettingsStore& store,
                           std::function<bool(const QString&, const QString&)> ask) {
  TrustHooks hooks;
  // Holds its own copy of the store, so the hook can outlive the caller's, and reads the
  // fingerprint when called, not when the hooks are made.
  hooks.pinned = [store] { return store.Read(kServerSection, kFingerprintKey); };
  // A plain capture of the const reference would be const even in a mutable lambda; building a new
  // SettingsStore gives one that Write can use.
  hooks.pin = [store = SettingsStore(store)](const QString& fingerprint) mutable {
    store.Write(kServerSection, kFingerprintKey, fingerprint);
  };
  hooks.ask = std::move(ask);
  return hooks;
}

void PrepareTlsSocket(QSslSocket& socket, const QList<QSslCertificate>& extraCas) {
  // This is a copy of the socket's configuration, so nothing takes effect until it is set back
  // below.
  QSslConfiguration config = socket.sslConfiguration();
  config.setProtocol(QSsl::TlsV1_2OrLater);
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!extraCas.isEmpty()) config.addCaCertificates(extraCas);
  socket.setSslConfiguration(config);
}

CertificateCheck CheckCertificate(QSslSocket& socket, const QList<QSslError>& errors,
                                  const TrustHooks& hooks) {
  CertificateCheck check;
  check.fingerprint = FingerprintOf(socket.peerCertificate());
  // Authority verification counts as failed here, so only the stored fingerprint can lead to
  // Accept. A missing hook is treated as nothing stored, which gives Ask if there is a
  // certificate.
  check.decision = DecideTrust(false, check.fingerprint, hooks.pinned ? hooks.pinned() : QString());
  // Ask and Refuse leave the errors in force.
  if (check.decision.verdict == TrustVerdict::Accept) socket.ignoreSslErrors(errors);
  return check;
}

// A missing ask hook counts as a no. After a yes the result is true even when there is no pin hook
// to store the fingerprint.
bool AskAndPin(const TrustHooks& hooks, const QString& serverName, const QString& fingerprint) {
  if (!hooks.ask ||
      !hooks.ask(QString::fromLatin1(kTrustCaption), TrustQuestionText(serverName, fingerprint)))
    return false;
  if (hooks.pin) hooks.pin(fingerprint);
  return true;
}

}  // namespace tovalo::platform
