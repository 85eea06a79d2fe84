#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/relay/AliasTable.h"
#include "bench/relay/OutputBuffer.h"
#include "common/wire/Record.h"

namespace tovalo::bench {

// The baseline every routing figure is compared with: the client conversation reduced to
// login and routing by alias through a hash map. One thread, epoll, non-blocking sockets,
// one output buffer per connection written once per round of events. No log, no queue:
// a message for an alias that is not connected is dropped.
class RelayServer {
 public:
  struct Counters {
    std::uint64_t logins = 0;
    std::uint64_t forwarded = 0;  // copies of "message" handed to a recipient
    std::uint64_t receipts = 0;   // "received" passed back to a sender
    std::uint64_t dropped = 0;    // copies and receipts for aliases not connected
  };

  RelayServer();
  ~RelayServer();
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // Listens on 127.0.0.1:port (0: any free port). Empty on success, else why not.
  std::string Open(std::uint16_t port);
  std::uint16_t port() const { return port_; }
  // Serves until stop becomes true; looks at it at least every 100 ms.
  void Run(const std::atomic<bool>& stop);
  const Counters& counters() const { return counters_; }

 private:
  struct Connection {
    int fd = -1;
    wire::RecordReader reader;
    OutputBuffer out;
    std::string alias;
    bool validated = false;
    bool dirty = false;       // in dirty_, waiting for the end of the round
    bool writeArmed = false;  // EPOLLOUT asked for
    bool closed = false;      // freed at the end of the round
  };

  void RunRound(int timeoutMs);
  void AcceptAll();
  void ReadFrom(Connection& connection);
  void Drain(Connection& connection);
  void FlushDirty();
  void Close(Connection& connection);
  void FreeClosed();
  void ArmWrite(Connection& connection, bool on);

  // Record handling.
  void HandleRecord(Connection& connection, const wire::RecordView& record);
  void HandleIam(Connection& connection, const wire::RecordView& record);
  void HandleMessage(Connection& sender, const wire::RecordView& record);
  void HandleReceived(Connection& receiver, const wire::RecordView& record);
  void QueueTo(Connection& connection);

  int listenFd_ = -1;
  int epollFd_ = -1;
  std::uint16_t port_ = 0;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<Connection*> dirty_;
  std::vector<Connection*> closing_;
  std::vector<char> readBuffer_;
  AliasTable<Connection> aliases_;
  Counters counters_;
};

}  // namespace tovalo::bench
