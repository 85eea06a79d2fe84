#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <deque>
#include <optional>
#include <string_view>

#include "common/wire/Record.h"

namespace tovalo::doriradu::testing {

// A bare TCP peer on 127.0.0.1 that speaks bytes and reads records, with bounded waits.
class RawClient {
 public:
  static constexpr int kWaitMs = 10'000;
  static constexpr int kRetryPauseMs = 20;

  // Connects to 127.0.0.1:port, trying again while the port refuses, up to the limit.
  bool Connect(quint16 port);
  // The same from another loopback source address (127.0.0.2, where a second source is
  // the point): the kernel would pick 127.0.0.1 for any loopback destination.
  bool ConnectFrom(const QHostAddress& source, quint16 port);
  void Send(std::string_view bytes);
  // Waits until every byte sent is in the kernel's hands; false at the time limit.
  bool Flush(int timeoutMs = kWaitMs);
  // The next record from the server; nothing when none came in time or the peer closed.
  std::optional<wire::Record> NextRecord(int timeoutMs = kWaitMs);
  // The next record that is not a "userlist": broadcasts reach connections that are still
  // being validated too, so one may come before the answer to "iam".
  std::optional<wire::Record> NextAnswer(int timeoutMs = kWaitMs);
  // Reads until the server closes the connection; false at the time limit. Every byte
  // that came, records or not, is in received().
  bool WaitForClose(int timeoutMs = kWaitMs);
  const QByteArray& received() const { return received_; }
  bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

 private:
  bool ReadMore(int timeoutMs);

  QTcpSocket socket_;
  wire::RecordReader reader_;
  std::deque<wire::Record> records_;
  QByteArray received_;
};

// A record's fields as one readable text, for failure messages.
std::string Describe(const wire::Record& record);

}  // namespace tovalo::doriradu::testing
