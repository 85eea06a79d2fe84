#pragma once
#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordScanner.h"
#include "bench/tls/ClientTls.h"

namespace tovalo::loadgen {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

struct SwarmReport {
  int clients = 0, connected = 0, accepted = 0, rejected = 0, failed = 0, listed = 0;
  std::optional<Millis> lastConnectToLastAccepted;
  std::optional<Millis> lastConnectToLastDirectList;
  std::optional<Millis> firstConnectToLastAccepted;
  // From the last connect until the broadcast that follows the logins, naming every
  // client as logged in, had reached them all (Settle only).
  std::optional<Millis> lastConnectToBroadcast;
  // Percentiles 50, 90 and 99 of the time from the last connect to each "accepted".
  std::optional<Millis> acceptedP50, acceptedP90, acceptedP99;
};

// Many clients on one epoll loop, each a non-blocking socket (plain, or TLS): it connects, answers
// "identify" with "iam" as demo-user-<n>, and keeps reading whatever the server sends.
// Nothing runs past the deadline given at construction.
class Swarm {
 public:
  Swarm(const sockaddr_in& server, int count, Clock::time_point deadline, bool tls = false);
  ~Swarm();
  Swarm(const Swarm&) = delete;
  Swarm& operator=(const Swarm&) = delete;

  // Waits until the server listens (it may still be starting).
  bool WaitUntilListening();
  // Starts every connection at once.
  bool ConnectAll(std::string& error);
  // Runs until every client has its direct "userlist" or has failed. False at the deadline.
  bool RunLogins();
  // Reads until every logged-in client has had, after its direct "userlist", a broadcast
  // naming every client as logged in (the one that follows the logins), and then nothing
  // came for `quiet`, so the server holds no unsent bytes. False at the deadline.
  bool Settle(std::chrono::milliseconds quiet);
  SwarmReport Report() const;

 private:
  enum class Phase { Connecting, Identifying, Validating, Listing, LoggedIn, Failed };
  struct Client {
    int fd = -1;
    Phase phase = Phase::Connecting;
    RecordScanner scanner;
    std::optional<Clock::time_point> connected, accepted, directList;
    std::optional<Clock::time_point> fullBroadcast;  // first after the direct "userlist"
                                                     // naming all as logged in
    bool rejected = false;
    std::unique_ptr<bench::ClientTls> tls;
  };

  void Poll(Clock::duration wait);
  void OnEvents(std::size_t index, unsigned events);
  void OnConnected(std::size_t index);
  void ReadFrom(std::size_t index);
  void OnRecord(std::size_t index, const ScannedRecord& record);
  void Fail(Client& client);
  bool Watch(int fd, std::size_t index, unsigned events, bool add);
  bool Unfinished(const Client& client) const;

  sockaddr_in server_;
  Clock::time_point deadline_;
  bool tls_ = false;
  int epoll_ = -1;
  std::vector<Client> clients_;
  std::size_t unfinished_ = 0;
  Clock::time_point lastByte_;
  std::vector<char> readBuffer_;
};

}  // namespace tovalo::loadgen
