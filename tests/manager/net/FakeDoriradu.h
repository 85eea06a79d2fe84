#pragma once
#include <QTcpServer>
#include <QTcpSocket>

#include <string>
#include <vector>

#include "common/wire/Record.h"

namespace tovalo::manager::testing {

// A Doriradu's manager port on 127.0.0.1 that records what the Manager sends and answers
// what the test tells it to. It can stop reading, as a busy Doriradu would.
class FakeDoriradu {
 public:
  static constexpr int kWaitMs = 10'000;

  FakeDoriradu();
  quint16 port() const { return server_.serverPort(); }

  bool WaitForConnection();
  void Send(const std::string& bytes);
  // Waits until n records came.
  bool WaitForRecords(std::size_t n);
  const std::vector<wire::Record>& records() const { return records_; }
  // While paused, nothing is read from the socket (the Manager's output backs up).
  void PauseReading(bool paused);
  void Close();
  QTcpSocket* peer() const { return peer_; }

 private:
  void Read();

  QTcpServer server_;
  QTcpSocket* peer_ = nullptr;
  wire::RecordReader reader_{0};
  std::vector<wire::Record> records_;
  bool paused_ = false;
};

}  // namespace tovalo::manager::testing
