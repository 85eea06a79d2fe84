#pragma once
// The Doriradu's certificate and key in its data folder (tls/cert.pem, tls/key.pem).
#include <string>

namespace tovalo::doriradu {

struct TlsFiles {
  std::string folder;  // <data folder>/tls
  std::string cert;
  std::string key;
};
TlsFiles TlsFilesIn(const std::string& dataDir);

// Makes a self-signed ECDSA P-256 certificate for the computer name (and localhost,
// 127.0.0.1, ::1), valid ten years, when neither file is there. Safe against a second
// process doing the same at once: one of them makes the pair, the other finds it. created
// tells whether this call made it. A pair half there is the administrator's and is left
// alone (it is reported when it is loaded). False with the reason when it cannot be made.
bool EnsureCertificate(const TlsFiles& files, const std::string& computerName, bool& created,
                       std::string& error);

// The certificate file's SHA-256 fingerprint: 32 upper-case hex pairs joined by ":".
// Empty with the reason when the file cannot be read.
std::string CertificateFingerprint(const std::string& certPath, std::string& error);

// OpenSSL's last error as one line (and the queue emptied).
std::string LastTlsError();

}  // namespace tovalo::doriradu
