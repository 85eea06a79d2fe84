#pragma once
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/relay/OutputBuffer.h"
#include "bench/tls/ClientTls.h"
#include "common/wire/Record.h"

namespace tovalo::bench {

using Clock = std::chrono::steady_clock;

// Gets every record a logged-in client receives.
class SwarmHandler {
 public:
  virtual ~SwarmHandler() = default;
  virtual void OnRecord(int client, const wire::RecordView& record) = 0;
};

// The simulated clients: client i logs in as user<i+1> from workstation ws<i+1>. One
// epoll set, non-blocking sockets with TCP_NODELAY, one output buffer per client written
// once per poll. Standby clients (indices from clients() on, under the aliases given) log
// in only when asked to, and no traffic is addressed to them unless a scenario does so.
class Swarm {
 public:
  // tls: every connection speaks TLS (the server's encrypted client port). firstUser: the
  // swarm is user<firstUser> onwards, so several generators can share one server.
  Swarm(const sockaddr_in& server, int clients, std::vector<std::string> standbyAliases = {},
        bool tls = false, int firstUser = 1);
  ~Swarm();
  Swarm(const Swarm&) = delete;
  Swarm& operator=(const Swarm&) = delete;

  // Connects and logs in every client, at most batch at a time. Refused connections are
  // tried again (the server may still be starting) unless serverGone says it ended.
  // Empty on success, else why not.
  std::string LogIn(Clock::time_point deadline, int batch,
                    const std::function<bool()>& serverGone = {});
  // Starts the login of a standby client; Poll carries it on. When it ended is in
  // loggedInAt, why it failed in loginError.
  void StartLogIn(int index);
  const std::optional<Clock::time_point>& loggedInAt(int index) const {
    return clients_[static_cast<std::size_t>(index)].loggedInAt;
  }
  const std::string& loginError() const { return loginError_; }

  // Writes what is queued, waits up to timeout for events, hands the records of logged-in
  // clients to handler and writes what the handler queued.
  void Poll(std::chrono::nanoseconds timeout, SwarmHandler& handler);

  // Queues a record on a client's connection; dropped when the server closed it.
  void Send(int client, std::string_view command, std::string_view field1, std::string_view field2,
            std::string_view field3);

  // The clients proper, standby clients left out.
  int clients() const { return members_; }
  const std::string& alias(int client) const { return aliases_[static_cast<std::size_t>(client)]; }
  // The client whose alias this is, or -1.
  int ClientOfAlias(std::string_view alias) const;
  // Connections the server closed after login.
  int closedCount() const { return closedCount_; }

 private:
  enum class State { Waiting, Connecting, AwaitIdentify, AwaitAccepted, Ready, Closed };
  struct Client {
    int fd = -1;
    State state = State::Waiting;
    wire::RecordReader reader;
    OutputBuffer out;
    bool dirty = false;
    bool writeArmed = false;
    Clock::time_point retryAt{};
    std::optional<Clock::time_point> loggedInAt;  // when "accepted" arrived
    std::unique_ptr<ClientTls> tls;
  };
  OutputBuffer::Flush FlushOut(Client& client);
  ssize_t Receive(Client& client);

  void StartDueConnects();
  bool StartConnect(int index);
  void RetryLater(int index);
  void OnConnected(int index);
  void OnReadable(int index, SwarmHandler& handler);
  void OnLoginRecord(int index, const wire::RecordView& record);
  void Drop(int index);
  void MarkDirty(int index);
  void FlushDirty();
  void Watch(int index, bool writable);

  int epollFd_ = -1;
  sockaddr_in server_;
  bool tls_ = false;
  int members_;
  int firstUser_;
  std::vector<Client> clients_;
  std::vector<std::string> aliases_;
  std::vector<std::uint32_t> generations_;  // of each client's current connection
  std::vector<int> dirty_;
  std::vector<char> readBuffer_;
  int closedCount_ = 0;
  // Login bookkeeping.
  std::deque<int> toConnect_;
  int batch_ = 1;  // logins under way at once
  int loggedIn_ = 0;
  int loggingIn_ = 0;
  int refusals_ = 0;
  std::string loginError_;
};

}  // namespace tovalo::bench
