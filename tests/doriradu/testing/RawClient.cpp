/*
 * Drives a blocking QTcpSocket as a plain peer of the server. Received bytes pass through
 * ReadMore, which keeps them raw in received_ and feeds them to the record reader; finished
 * records queue in records_ until NextRecord takes them. The waits that loop share one deadline
 * across their rounds, so a trickle of data can't stretch them.
 */
#include "RawClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QThread>

namespace tovalo::doriradu::testing {

// The server writes its "Using:" line just before it opens its listeners, so a refusal
// right after that line is tried again until the time limit.
bool RawClient::Connect(quint16 port) { return ConnectFrom(QHostAddress(), port); }

bool RawClient::ConnectFrom(const QHostAddress& source, quint16 port) {
  QDeadlineTimer deadline(kWaitMs);
  for (;;) {
    // A null source leaves the choice of address to the kernel. The bind is inside the loop
    // because abort() below drops it along with the failed socket.
    if (!source.isNull() && !socket_.bind(source)) return false;
    socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (socket_.waitForConnected(static_cast<int>(deadline.remainingTime()))) return true;
    // Only a refusal is tried again; any other error, or a refusal after the deadline, ends the
    // attempt.
    if (socket_.error() != QAbstractSocket::ConnectionRefusedError || deadline.hasExpired()) {
      return false;
    }
    socket_.abort();
    QThread::msleep(kRetryPauseMs);
  }
}

void RawClient::Send(std::string_view bytes) {
  socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
  socket_.waitForBytesWritten(kWaitMs);
}

bool RawClient::Flush(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (socket_.bytesToWrite() > 0) {
    if (deadline.hasExpired() ||
        !socket_.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
      return false;
  }
  return true;
}

bool RawClient::ReadMore(int timeoutMs) {
  // Bytes already buffered are taken at once, since waitForReadyRead waits for new ones to arrive.
  if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(timeoutMs)) return false;
  const QByteArray bytes = socket_.readAll();
  received_ += bytes;
  // One read may complete no record or several, so true means that bytes came, not that a record
  // is ready.
  for (wire::Record& record : reader_.Feed(std::string_view(bytes.constData(), bytes.size()))) {
    records_.push_back(std::move(record));
  }
  return true;
}

std::optional<wire::Record> RawClient::NextRecord(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (records_.empty()) {
    if (deadline.hasExpired() || !ReadMore(static_cast<int>(deadline.remainingTime()))) {
      return std::nullopt;
    }
  }
  wire::Record record = std::move(records_.front());
  records_.pop_front();
  return record;
}

std::optional<wire::Record> RawClient::NextAnswer(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    auto record = NextRecord(static_cast<int>(deadline.remainingTime()));
    // An empty result goes back as it is, so a timeout or a close ends the loop too.
    if (!record || !record->isCommand("userlist")) return record;
  }
}

bool RawClient::WaitForClose(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (socket_.state() != QAbstractSocket::UnconnectedState) {
    if (deadline.hasExpired()) return false;
    // The result is ignored: false may mean a timeout or a close, and the loop's conditions tell
    // them apart.
    ReadMore(static_cast<int>(deadline.remainingTime()));
  }
  // What was still buffered at the close is added to received_ only, not parsed into records.
  received_ += socket_.readAll();
  return true;
}

std::string Describe(const wire::Record& record) {
  std::string text;
  for (const std::string& field : record.fields) text += "[" + field + "]";
  return text;
}

}  // namespace tovalo::doriradu::testing
