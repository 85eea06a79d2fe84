#pragma once
#include <QByteArray>
#include <QObject>
#include <QSslError>
#include <QSslSocket>
#include <QString>
#include <QTimer>

#include <functional>
#include <string_view>

#include "common/platform/ServerTrust.h"

namespace tovalo::manager {

// The one connection to the Doriradu's manager port, over a QSslSocket, plain or encrypted.
// It reports what the Doriradu did; a close the Manager made itself is never reported.
// Encrypted, it is connected once the Doriradu's certificate is trusted.
class ManagerConnection : public QObject {
  Q_OBJECT

 public:
  // How long the end of the program waits for an upload to leave before it gives up.
  static constexpr int kDefaultFlushLimitMs = 60'000;

  explicit ManagerConnection(QObject* parent = nullptr, int flushLimitMs = kDefaultFlushLimitMs);
  ~ManagerConnection() override;

  // Encrypted connections from the next Open on, the certificate judged through the hooks.
  void setTls(bool tls) { tls_ = tls; }
  bool tls() const { return tls_; }
  void setTrust(platform::TrustHooks trust) { trust_ = std::move(trust); }

  void Open(const QString& hostName, quint16 port);
  void Send(std::string_view bytes);
  void Close();
  // Calls done once every byte handed to Send has left (or the peer is gone, or the limit
  // has passed), then closes the connection.
  void CloseWhenSent(std::function<void()> done);

  QSslSocket& socket() { return socket_; }

 signals:
  void Connected(const QString& peerAddress);
  void BytesReceived(const QByteArray& bytes);
  void SocketError(int number, const QString& description);
  void ClosedByPeer();
  // The certificate was refused (message: why) or the user did not trust it (empty).
  void TrustRefused(const QString& message);

 private:
  void OnError(QAbstractSocket::SocketError error);
  void OnDisconnected();
  void FinishFlush();
  void OnSslErrors(const QList<QSslError>& errors);
  void AskTrust(const QString& fingerprint);

  QSslSocket socket_;
  bool tls_ = false;
  platform::TrustHooks trust_;
  QString host_;
  quint16 port_ = 0;
  std::uint64_t attempt_ = 0;  // counts Open and Close
  QTimer flushLimit_;
  std::function<void()> flushed_;
  bool ownClose_ = false;
};

}  // namespace tovalo::manager
