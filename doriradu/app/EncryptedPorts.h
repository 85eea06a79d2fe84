#pragma once
// The certificate of the encrypted ports: made when missing, loaded at start, reloaded on
// SIGHUP, and printed for --print-fingerprint.
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "doriradu/net/TlsContext.h"

namespace tovalo::doriradu {

class DoriraduCore;
class EpollHost;

// What the start found: the context (nothing when the pair is not usable) and the lines
// to log once the log has restarted.
struct EncryptedPortsStart {
  std::shared_ptr<TlsContext> context;
  std::vector<std::string> lines;
};
EncryptedPortsStart LoadEncryptedPorts(const QString& dataDir, const QString& computerName);

// SIGHUP: the pair is read again; connections keep theirs, new ones get the new one. A pair
// that cannot be used leaves the one in use and says why. When the start found none, the
// encrypted ports open now.
void ReloadEncryptedPorts(const QString& dataDir, EpollHost& host, DoriraduCore& core);

// --print-fingerprint: the fingerprint alone on standard output (the certificate made when
// missing); 0, or 1 with one line on standard error.
int PrintFingerprint(const QString& dataDir, const QString& computerName, const char* program);

// "TLS certificate fingerprint: " + the fingerprint.
std::string FingerprintLine(const std::string& fingerprint);

}  // namespace tovalo::doriradu
