#pragma once
#include <QtGlobal>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "common/wire/Record.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace tovalo::doriradu::testing {

// A TLS peer on 127.0.0.1 over OpenSSL on a non-blocking socket. Every wait lets the Qt
// event loop run between tries, so the server may live in the same thread (adapter tests)
// or in its own process. It trusts any certificate and reports its fingerprint: the tests
// compare it themselves.
class TlsClient {
 public:
  static constexpr int kWaitMs = 10'000;

  TlsClient();
  ~TlsClient();
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;

  // The loopback address the next connection comes from (default 127.0.0.1), so a test can
  // be a second source.
  void SetSource(const char* address) { source_ = address; }
  // TCP only, trying again while the port refuses; no handshake yet.
  bool ConnectTcp(quint16 port, int timeoutMs = kWaitMs);
  // TCP, then the whole handshake.
  bool Connect(quint16 port, int timeoutMs = kWaitMs);
  // The first flight only (the ClientHello), then nothing: a stalled handshake.
  bool SendHelloOnly(quint16 port);
  // Goes on with a handshake begun by SendHelloOnly; false when not done by then.
  bool FinishHandshake(int timeoutMs = kWaitMs) { return Handshake(timeoutMs); }
  // Whether the server sent anything that waits unread.
  bool Readable() const;
  void Send(std::string_view bytes);
  std::optional<wire::Record> NextRecord(int timeoutMs = kWaitMs);
  // The next record that is not a "userlist".
  std::optional<wire::Record> NextAnswer(int timeoutMs = kWaitMs);
  // Until the server ends the connection (TLS close or TCP end); false at the time limit.
  bool WaitForClose(int timeoutMs = kWaitMs);
  // The server certificate's SHA-256 fingerprint as 32 upper-case hex pairs with ":".
  std::string PeerFingerprint() const;
  // The negotiated protocol, e.g. "TLSv1.3".
  std::string Protocol() const;
  // The key exchange group, e.g. "X25519".
  std::string Group() const;
  int fd() const { return fd_; }

 private:
  bool Handshake(int timeoutMs);
  // Reads what is there; false when the connection ended.
  bool ReadSome();
  void Wait(short events);

  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  int fd_ = -1;
  const char* source_ = "127.0.0.1";
  bool ended_ = false;
  wire::RecordReader reader_;
  std::deque<wire::Record> records_;
};

}  // namespace tovalo::doriradu::testing
