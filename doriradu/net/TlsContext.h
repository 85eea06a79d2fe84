#pragma once
#include <memory>
#include <string>

#include "doriradu/net/TlsCertificate.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace tovalo::doriradu {

// The server side's TLS settings over one certificate and key: TLS 1.2 and 1.3 only, no
// renegotiation, no compression, forward-secret AEAD suites, no session cache (no memory
// per past peer). Connections keep the context they started with, so a reload changes
// only what later connections get.
class TlsContext {
 public:
  // The pair from its files; nothing with the reason (naming the file) when a file cannot
  // be read or the key does not belong to the certificate.
  static std::shared_ptr<TlsContext> Load(const TlsFiles& files, std::string& error);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  SSL_CTX* get() const { return context_; }
  const std::string& fingerprint() const { return fingerprint_; }

 private:
  TlsContext() = default;
  SSL_CTX* context_ = nullptr;
  std::string fingerprint_;
};

}  // namespace tovalo::doriradu
