/*
 * Drives many client connections through a login from one thread and records when each step
 * happened. ConnectAll starts the sockets; Poll then hands each epoll event to OnEvents, which
 * finishes the connect and goes on to ReadFrom, where the scanner calls OnRecord to move the
 * client to its next phase. The count of unfinished clients ends RunLogins, and the time of the
 * last byte tells Settle that the server has gone quiet. Call ConnectAll before RunLogins and
 * Settle after it; Report only reads the stored times.
 */
#include "Swarm.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "ListeningPort.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/CommandWords.h"

namespace tovalo::loadgen {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr auto kProbePause = std::chrono::milliseconds(20);

int OpenSocket() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    // Sends the short login record at once; Nagle's algorithm could hold small writes back and
    // distort the timings.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  return fd;
}

std::string Login(std::size_t index) { return "demo-user-" + std::to_string(index + 1); }

}  // namespace

Swarm::Swarm(const sockaddr_in& server, int count, Clock::time_point deadline, bool tls)
    : server_(server),
      deadline_(deadline),
      tls_(tls),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      clients_(static_cast<std::size_t>(count)),
      readBuffer_(kReadSize) {}

Swarm::~Swarm() {
  for (Client& client : clients_) {
    if (client.fd >= 0) ::close(client.fd);
  }
  if (epoll_ >= 0) ::close(epoll_);
}

bool Swarm::WaitUntilListening() {
  const std::uint16_t port = ntohs(server_.sin_port);
  while (Clock::now() < deadline_) {
    if (IsListening(port)) return true;
    std::this_thread::sleep_for(kProbePause);
  }
  return false;
}

// The client's index travels in the event and comes back in Poll. clients_ keeps its size after
// construction, so the index stays valid.
bool Swarm::Watch(int fd, std::size_t index, unsigned events, bool add) {
  epoll_event event{};
  event.events = events;
  event.data.u64 = index;
  return ::epoll_ctl(epoll_, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event) == 0;
}

bool Swarm::ConnectAll(std::string& error) {
  if (epoll_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    Client& client = clients_[i];
    client.fd = OpenSocket();
    if (client.fd < 0) {
      error = "socket " + std::to_string(i + 1) + ": " + std::strerror(errno);
      return false;
    }
    // Counted before the connect, because Fail takes an unfinished client off the count and would
    // otherwise wrap it below zero.
    ++unfinished_;
    const int rc =
        ::connect(client.fd, reinterpret_cast<const sockaddr*>(&server_), sizeof server_);
    // A non-blocking connect normally returns EINPROGRESS and its outcome arrives later as an
    // event. An immediate failure costs this client only, and the others still start.
    if (rc != 0 && errno != EINPROGRESS) {
      Fail(client);
      continue;
    }
    Watch(client.fd, i, EPOLLOUT | EPOLLIN | EPOLLRDHUP, true);
  }
  return true;
}

void Swarm::Poll(Clock::duration wait) {
  constexpr int kBatch = 512;
  epoll_event events[kBatch];
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
  // Capped at one second, so callers must loop and check their deadline again. A wait of 0.4 ms is
  // cut to 0 and returns at once; on an error n is -1 and no event is handled.
  const int n =
      ::epoll_wait(epoll_, events, kBatch, static_cast<int>(std::clamp<long long>(ms, 0, 1000)));
  for (int i = 0; i < n; ++i) OnEvents(events[i].data.u64, events[i].events);
}

void Swarm::OnEvents(std::size_t index, unsigned events) {
  Client& client = clients_[index];
  if (client.phase == Phase::Failed) return;
  if (client.phase == Phase::Connecting) {
    // A failed connect wakes the socket just as a finished one does; SO_ERROR tells them apart.
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) {
      Fail(client);
      return;
    }
    OnConnected(index);
  }
  // Also reached straight after OnConnected, since the server's first bytes may come in the same
  // event as the connect.
  if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) ReadFrom(index);
}

void Swarm::OnConnected(std::size_t index) {
  Client& client = clients_[index];
  client.connected = Clock::now();
  client.phase = Phase::Identifying;
  // Drops EPOLLOUT: a connected socket is nearly always writable, so epoll_wait would keep
  // returning at once and the loop would spin.
  Watch(client.fd, index, EPOLLIN | EPOLLRDHUP, false);
  if (tls_) {
    client.tls = std::make_unique<bench::ClientTls>(client.fd);
    client.tls->Start();
  }
}

void Swarm::ReadFrom(std::size_t index) {
  Client& client = clients_[index];
  for (;;) {
    const ssize_t n = client.tls ? client.tls->Recv(readBuffer_.data(), readBuffer_.size())
                                 : ::read(client.fd, readBuffer_.data(), readBuffer_.size());
    if (n > 0) {
      lastByte_ = Clock::now();
      client.scanner.Feed(std::string_view(readBuffer_.data(), static_cast<std::size_t>(n)),
                          [&](const ScannedRecord& record) { OnRecord(index, record); });
      // OnRecord may have failed the client, which closes its socket and frees its TLS session, so
      // neither may be used again here.
      if (client.phase == Phase::Failed) return;
      // TLS hands over a record at a time: read on until the socket is empty.
      if (!client.tls && static_cast<std::size_t>(n) < readBuffer_.size()) return;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    Fail(client);  // closed by the server, or broken
    return;
  }
}

void Swarm::OnRecord(std::size_t index, const ScannedRecord& record) {
  Client& client = clients_[index];
  // One read can hold several records; those behind a rejection or a failed write are ignored.
  if (client.phase == Phase::Failed) return;
  if (record.command == wire::kIdentify && client.phase == Phase::Identifying) {
    const std::string iam = wire::BuildIam(Login(index), "loadgen-" + std::to_string(index + 1));
    const ssize_t written = client.tls ? client.tls->Send(iam.data(), iam.size())
                                       : ::write(client.fd, iam.data(), iam.size());
    // A short write counts as a failure, because no unsent rest is kept for later.
    if (written != static_cast<ssize_t>(iam.size())) {
      Fail(client);
      return;
    }
    client.phase = Phase::Validating;
  } else if (record.command == wire::kAccepted && client.phase == Phase::Validating) {
    client.accepted = Clock::now();
    client.phase = Phase::Listing;
  } else if (record.command == wire::kRejected) {
    client.rejected = true;
    Fail(client);
  } else if (record.command == wire::kUserList) {
    // With 3 clients, a list is full when it has at least 3 marks and none awaiting. This is
    // tested before the Listing step below, so the direct list that logs a client in is not taken
    // for the broadcast.
    const bool full = record.field1Marks >= clients_.size() && record.field1Awaiting == 0;
    if (client.phase == Phase::LoggedIn && full && !client.fullBroadcast) {
      client.fullBroadcast = Clock::now();
    }
    if (client.phase == Phase::Listing) {
      client.directList = Clock::now();
      client.phase = Phase::LoggedIn;
      --unfinished_;
    }
  }
}

bool Swarm::Unfinished(const Client& client) const {
  return client.phase != Phase::LoggedIn && client.phase != Phase::Failed;
}

// Counts down only for a client still on its way, so one that had already logged in leaves
// unfinished_ alone. The phase must therefore change after that test. Times recorded so far stay
// for Report.
void Swarm::Fail(Client& client) {
  if (Unfinished(client)) --unfinished_;
  client.phase = Phase::Failed;
  client.tls.reset();
  if (client.fd >= 0) ::close(client.fd);  // also leaves the epoll set
  client.fd = -1;
}

bool Swarm::RunLogins() {
  while (unfinished_ > 0) {
    const auto now = Clock::now();
    if (now >= deadline_) return false;
    Poll(deadline_ - now);
  }
  return true;
}

bool Swarm::Settle(std::chrono::milliseconds quiet) {
  const auto allListed = [&] {
    return std::all_of(clients_.begin(), clients_.end(), [&](const Client& c) {
      // Clients that failed are not waited for.
      return c.phase != Phase::LoggedIn || c.fullBroadcast.has_value();
    });
  };
  // Starts the quiet span at this call, so silence before it does not count.
  lastByte_ = Clock::now();
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline_) return false;
    if (now - lastByte_ >= quiet && allListed()) return true;
    Poll(std::min<Clock::duration>(deadline_ - now, quiet));
  }
}

SwarmReport Swarm::Report() const {
  SwarmReport report;
  report.clients = static_cast<int>(clients_.size());
  std::optional<Clock::time_point> firstConnect, lastConnect, lastAccepted, lastList;
  const auto later = [](auto& slot, Clock::time_point t) {
    if (!slot || t > *slot) slot = t;
  };
  for (const Client& c : clients_) {
    if (c.connected) {
      ++report.connected;
      later(lastConnect, *c.connected);
      if (!firstConnect || *c.connected < *firstConnect) firstConnect = *c.connected;
    }
    if (c.accepted) {
      ++report.accepted;
      later(lastAccepted, *c.accepted);
    }
    if (c.directList) {
      ++report.listed;
      later(lastList, *c.directList);
    }
    if (c.rejected) ++report.rejected;
    // A rejected client is in phase Failed too; this test keeps it out of the second count.
    if (c.phase == Phase::Failed && !c.rejected) ++report.failed;
  }
  if (lastConnect && lastAccepted) report.lastConnectToLastAccepted = *lastAccepted - *lastConnect;
  if (lastConnect && lastList) report.lastConnectToLastDirectList = *lastList - *lastConnect;
  if (firstConnect && lastAccepted)
    report.firstConnectToLastAccepted = *lastAccepted - *firstConnect;
  std::optional<Clock::time_point> lastBroadcast;
  for (const Client& c : clients_) {
    if (c.fullBroadcast) later(lastBroadcast, *c.fullBroadcast);
  }
  if (lastConnect && lastBroadcast) report.lastConnectToBroadcast = *lastBroadcast - *lastConnect;
  if (lastConnect) {
    std::vector<Millis> waits;
    for (const Client& c : clients_) {
      // Negative for a client accepted before the last one connected: accepted at 10 ms with the
      // last connect at 15 ms gives -5 ms.
      if (c.accepted) waits.push_back(*c.accepted - *lastConnect);
    }
    std::sort(waits.begin(), waits.end());
    // With 10 waits, 0.50 picks index 5, the sixth smallest, and 0.99 picks index 9, the largest.
    // Must not run on an empty list, where size() - 1 would wrap.
    const auto at = [&](double share) {
      return waits[std::min(waits.size() - 1, static_cast<std::size_t>(share * waits.size()))];
    };
    if (!waits.empty()) {
      report.acceptedP50 = at(0.50);
      report.acceptedP90 = at(0.90);
      report.acceptedP99 = at(0.99);
    }
  }
  return report;
}

}  // namespace tovalo::loadgen
