#include "doriradu/net/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace tovalo::doriradu {

std::shared_ptr<TlsContext> TlsContext::Load(const TlsFiles& files, std::string& error) {
  std::shared_ptr<TlsContext> loaded(new TlsContext);
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  loaded->context_ = context;
  if (context == nullptr) {
    error = "cannot set up TLS: " + LastTlsError();
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_options(
      context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  SSL_CTX_set_cipher_list(context, "ECDHE+AESGCM:ECDHE+CHACHA20");
  // Our own key exchange groups, the fast ones: a system default that prefers P-384 costs
  // each handshake a millisecond of generic arithmetic, and a login storm seconds. A client
  // that offers P-384 first is asked again, for one of these.
  SSL_CTX_set1_groups_list(context, "X25519:P-256");
  SSL_CTX_set_ciphersuites(
      context, "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256");
  // Record buffers are given back as soon as they are empty: thousands of connections in
  // a login storm would otherwise hold two each. Output is taken as far as the socket
  // allows.
  SSL_CTX_set_mode(context, SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ENABLE_PARTIAL_WRITE |
                                SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // One read takes what the socket holds, not a record at a time (the adapter reads on
  // while bytes wait inside the session).
  SSL_CTX_set_read_ahead(context, 1);
  SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
  SSL_CTX_set_num_tickets(context, 0);
  if (SSL_CTX_use_certificate_chain_file(context, files.cert.c_str()) != 1) {
    error = files.cert + ": " + LastTlsError();
    return nullptr;
  }
  if (SSL_CTX_use_PrivateKey_file(context, files.key.c_str(), SSL_FILETYPE_PEM) != 1) {
    const bool mismatch = ERR_GET_REASON(ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH;
    error = mismatch ? files.key + " does not belong to " + files.cert
                     : files.key + ": " + LastTlsError();
    ERR_clear_error();
    return nullptr;
  }
  if (SSL_CTX_check_private_key(context) != 1) {
    ERR_clear_error();
    error = files.key + " does not belong to " + files.cert;
    return nullptr;
  }
  loaded->fingerprint_ = CertificateFingerprint(files.cert, error);
  if (loaded->fingerprint_.empty()) return nullptr;
  return loaded;
}

TlsContext::~TlsContext() { SSL_CTX_free(context_); }

}  // namespace tovalo::doriradu
