/*
 * Runs a local server that keeps the newest connection as its peer and turns arriving bytes into a
 * list of records. The waits keep the Qt event loop turning, and reading happens during them.
 * Sending needs an accepted peer, so a test waits for the connection first.
 */
#include "FakeDoriradu.h"

#include <QTest>

namespace tovalo::manager::testing {

FakeDoriradu::FakeDoriradu() {
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    peer_ = server_.nextPendingConnection();
    peer_->setReadBufferSize(paused_ ? 1 : 0);
    QObject::connect(peer_, &QTcpSocket::readyRead, [this] { Read(); });
  });
}

bool FakeDoriradu::WaitForConnection() {
  return QTest::qWaitFor([this] { return peer_ != nullptr; }, kWaitMs);
}

void FakeDoriradu::Send(const std::string& bytes) {
  peer_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  peer_->flush();
}

bool FakeDoriradu::WaitForRecords(std::size_t n) {
  return QTest::qWaitFor([&] { return records_.size() >= n; }, kWaitMs);
}

void FakeDoriradu::Read() {
  if (paused_ || !peer_) return;
  const QByteArray bytes = peer_->readAll();
  for (wire::Record& record : reader_.Feed({bytes.constData(), std::size_t(bytes.size())}))
    records_.push_back(std::move(record));
}

void FakeDoriradu::PauseReading(bool paused) {
  paused_ = paused;
  if (!peer_) return;
  // A tiny read buffer keeps the bytes in the kernel, so the Manager's side fills up.
  peer_->setReadBufferSize(paused ? 1 : 0);
  // A readyRead that came during the pause was ignored by Read, so what Qt already buffered is
  // fetched here.
  if (!paused) Read();
}

void FakeDoriradu::Close() {
  if (peer_) peer_->disconnectFromHost();
}

}  // namespace tovalo::manager::testing
