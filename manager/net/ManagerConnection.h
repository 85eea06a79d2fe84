#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <string_view>

namespace tovalo::manager {

// The one connection to the Doriradu's manager port, over a QTcpSocket. It reports what the
// Doriradu did; a close the Manager made itself is never reported.
class ManagerConnection : public QObject {
  Q_OBJECT

 public:
  // How long the end of the program waits for an upload to leave before it gives up.
  static constexpr int kDefaultFlushLimitMs = 60'000;

  explicit ManagerConnection(QObject* parent = nullptr, int flushLimitMs = kDefaultFlushLimitMs);
  ~ManagerConnection() override;

  void Open(const QString& hostName, quint16 port);
  void Send(std::string_view bytes);
  void Close();
  // Calls done once every byte handed to Send has left (or the peer is gone, or the limit
  // has passed), then closes the connection.
  void CloseWhenSent(std::function<void()> done);

  QTcpSocket& socket() { return socket_; }

 signals:
  void Connected(const QString& peerAddress);
  void BytesReceived(const QByteArray& bytes);
  void SocketError(int number, const QString& description);
  void ClosedByPeer();

 private:
  void OnError(QAbstractSocket::SocketError error);
  void OnDisconnected();
  void FinishFlush();

  QTcpSocket socket_;
  QTimer flushLimit_;
  std::function<void()> flushed_;
  bool ownClose_ = false;
};

}  // namespace tovalo::manager
