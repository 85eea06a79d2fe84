// The client core and the Doriradu core joined through two fake hosts on one fake clock: no
// socket, no real time. A whole conversation: login, user list, message and receipt, a
// Doriradu restart with the automatic reconnection.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "CoreFixture.h"
#include "FakeHost.h"
#include "client/core/ClientCore.h"
#include "common/ini/IniTab.h"
#include "common/wire/NameList.h"
#include "common/wire/Separators.h"
#include "doriradu/core/Broadcast.h"
#include "doriradu/core/DoriraduCore.h"

namespace tovalo::client::testing {
namespace {

using doriradu::ConnectionId;
using doriradu::DoriraduCore;
namespace dt = doriradu::testing;

// The Doriradu's side of the wire: what its core sends reaches the client after the events
// pending now; its own continuations are told apart, so a restart forgets only them.
class DoriraduWire : public dt::FakeHost {
 public:
  // The fixture sets both callbacks before the first core starts, since the events queued by Send
  // and Close call them unchecked.
  std::function<void(ConnectionId, std::string)> toClient;
  std::function<void(ConnectionId)> closedByServer;

  // A send that the base refuses is reported as false and never delivered. The bytes are copied
  // because the view may be gone when the event runs. Scheduling through the base keeps the
  // delivery out of mine_, so CancelAll leaves bytes in flight alone; the fixture drops them if
  // the connection has changed by then.
  bool Send(ConnectionId id, std::string_view bytes) override {
    if (!dt::FakeHost::Send(id, bytes)) return false;
    dt::FakeHost::Schedule(std::chrono::milliseconds(0),
                           [this, id, copy = std::string(bytes)] { toClient(id, copy); });
    return true;
  }
  // The client hears of the close from a later event, so its core is not entered from inside the
  // server's own call.
  void Close(ConnectionId id) override {
    dt::FakeHost::Close(id);
    dt::FakeHost::Schedule(std::chrono::milliseconds(0), [this, id] { closedByServer(id); });
  }
  doriradu::TimerHandle Schedule(std::chrono::milliseconds delay,
                                 std::function<void()> fn) override {
    const auto handle = dt::FakeHost::Schedule(delay, std::move(fn));
    // Handles stay here after their continuation has run; CancelAll is what empties the set.
    mine_.insert(handle);
    return handle;
  }
  void CancelAll() override {
    // Clearing the whole queue would also lose the clients' timers and the deliveries under way,
    // because both sides share one clock.
    for (auto handle : mine_) dt::FakeHost::Cancel(handle);
    mine_.clear();
  }
  // Client continuations, kept apart from the Doriradu's.
  doriradu::TimerHandle ScheduleForClient(std::chrono::milliseconds delay,
                                          std::function<void()> fn) {
    // The qualified call goes past the override above, which would record the handle as the
    // Doriradu's and cancel it at a restart.
    return dt::FakeHost::Schedule(delay, std::move(fn));
  }
  void CancelForClient(doriradu::TimerHandle handle) { dt::FakeHost::Cancel(handle); }

 private:
  std::set<doriradu::TimerHandle> mine_;
};

// Declared early because ClientWire holds a reference to the fixture; the methods that use its
// members are defined after it.
class Conversation;

// One client's side of the wire.
class ClientWire : public ClientHost {
 public:
  ClientWire(Conversation& net, std::string address) : net_(net), address_(std::move(address)) {}

  void Connect(const std::string& host, std::uint16_t port) override;
  void Close() override;
  void Send(std::string_view bytes) override;
  SocketState State() override { return state; }
  TimerHandle Schedule(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void Cancel(TimerHandle handle) override;
  void CancelAll() override;
  std::int64_t MonotonicMs() override;
  wire::LocalDateTime Now() override;
  // The duration is dropped, so tests can compare the order of the frequencies but not the
  // lengths.
  void Tone(int frequency, int) override { tones.push_back(frequency); }
  void StartStatusText(const std::string& text, bool) override;

  // Returns copies in the order of sending. A record counts as sent once the core has handed it
  // over, even if its delivery is dropped later.
  std::vector<wire::Record> SentRecords(std::string_view command) const {
    std::vector<wire::Record> out;
    for (const auto& r : sent)
      if (r.isCommand(command)) out.push_back(r);
    return out;
  }

  SocketState state = SocketState::Closed;
  // Valid from the server's acceptance until either side closes. Owner routes by it, and pending
  // sends compare against it.
  ConnectionId id;
  std::unique_ptr<ClientCore> core;
  std::vector<int> tones;
  std::vector<std::string> statusTexts;
  std::vector<wire::Record> sent;

 private:
  Conversation& net_;
  std::string address_;
  std::set<TimerHandle> mine_;
  wire::RecordReader reader_;
};

// Holds one Doriradu and its clients on the clock in host. The server can be replaced in the
// middle of a test while dir and engine stay, so a restarted one finds the same data directory.
// The engine is declared before the server, which keeps a pointer to it, and therefore outlives
// it.
class Conversation : public ::testing::Test {
 protected:
  // The files must be written and the callbacks set before StartDoriradu, which starts the core on
  // that directory.
  Conversation() : engine(ini::IniTabMode::Doriradu) {
    dt::WriteScrambled(dir.File("config.tvl"), dt::kStandardConfig);
    dt::WriteScrambled(dir.File("mobiles.tvl"), dt::kStandardMobiles);
    host.toClient = [this](ConnectionId id, std::string bytes) {
      // The owner is looked up at delivery, not at sending: bytes for a connection closed or
      // replaced in the meantime find nobody and are dropped.
      if (ClientWire* c = Owner(id)) c->core->OnBytes(bytes);
    };
    host.closedByServer = [this](ConnectionId id) {
      if (ClientWire* c = Owner(id)) {
        // State and id are reset before the core is told. If it reacts by closing or connecting
        // again, the wire no longer holds an id to report to the server a second time.
        c->state = SocketState::Closed;
        c->id = {};
        c->core->OnPeerClosed();
      }
    };
    StartDoriradu();
  }
  // The client cores go first, while their wires, the server and the host still exist for any call
  // they make on the way out.
  ~Conversation() override {
    for (auto& [name, c] : clients) c->core.reset();
    server.reset();
  }

  // Serves both the first start and a restart; the new core gets a fresh options object but the
  // same directory and engine.
  void StartDoriradu() {
    doriradu::CoreOptions options;
    options.dataDir = dir.path().string();
    options.computerName = "OFFICE";
    options.iniEngine = &engine;
    server = std::make_unique<DoriraduCore>(host, options);
    server->Start();
  }

  // The Doriradu's process ends: every client sees its connection closed by the peer.
  void StopDoriradu() {
    server->Stop();
    server.reset();
    // After the server is gone its remaining continuations must not run. Client events stay
    // queued, and those that need a server check the pointer for null.
    host.CancelAll();
    for (auto& [name, c] : clients) {
      // A client without a connection has nothing to lose, so it gets no closing event.
      if (!c->id.valid()) continue;
      c->id = {};
      c->state = SocketState::Closed;
      ClientWire* wire = c.get();
      // Goes straight to the host and not through the wire's Schedule, so the client's own
      // CancelAll cannot discard the news. The test must advance the clock before the client
      // notices.
      host.ScheduleForClient(std::chrono::milliseconds(0), [wire] { wire->core->OnPeerClosed(); });
    }
  }

  // Each login may be used once in a test, as the map is keyed by it. The last part of the address
  // is the number of clients plus 2, giving 2 for the first client and 3 for the second. The fixed
  // 0.5 keeps whatever the core derives from it the same on each run.
  ClientWire& StartClient(const std::string& login, const std::string& workstation) {
    auto c = std::make_unique<ClientWire>(*this, "10.0.0." + std::to_string(clients.size() + 2));
    ClientConfig config;
    config.serverName = "office";
    config.loginName = login;
    config.workstationName = workstation;
    c->core = std::make_unique<ClientCore>(*c, config, [] { return 0.5; });
    // The wire is not in the map yet. That is enough, because Connect merely schedules and Owner
    // is asked once the clock moves.
    c->core->Start();
    ClientWire& ref = *c;
    clients[login] = std::move(c);
    return ref;
  }

  ClientWire* Owner(ConnectionId id) {
    for (auto& [name, c] : clients)
      if (c->id == id) return c.get();
    return nullptr;
  }

  void Advance(int ms) { host.AdvanceBy(std::chrono::milliseconds(ms)); }

  dt::TempDir dir;
  ini::IniTab engine;
  DoriraduWire host;
  std::unique_ptr<DoriraduCore> server;
  std::map<std::string, std::unique_ptr<ClientWire>> clients;

  // The wires are not derived from the fixture, yet they need its protected host and server.
  friend class ClientWire;
};

// Host and port are ignored, as there is a single server to reach. An old connection is reported
// closed first, so the server does not keep it beside the new one.
void ClientWire::Connect(const std::string&, std::uint16_t) {
  if (id.valid() && net_.server) net_.server->OnClientClosed(id);
  id = {};
  state = SocketState::Connecting;
  net_.host.ScheduleForClient(std::chrono::milliseconds(1), [this] {
    // A Close within the millisecond has changed the state, and the attempt is then abandoned.
    if (state != SocketState::Connecting) return;
    if (!net_.server) {
      state = SocketState::Error;
      core->OnSocketError(10061);
      return;
    }
    // The server may send from inside this call. Its bytes arrive through a later event, when id
    // is already set and Owner can find this wire. Id and state are also set before OnConnected,
    // because Send captures the id.
    id = net_.server->OnClientConnected(address_, "host-" + address_);
    state = SocketState::Connected;
    core->OnConnected();
  });
}

// Closing from the client's side tells the fake connection and the server, but does not call the
// core's OnPeerClosed.
void ClientWire::Close() {
  if (id.valid() && net_.server) {
    net_.host.PeerCloses(id);
    net_.server->OnClientClosed(id);
  }
  id = {};
  state = SocketState::Closed;
}

// Records are kept at once, while the server gets the bytes a millisecond later. The id at sending
// is captured: after a reconnection it differs from the current one and the old bytes are dropped.
// The validity check covers a send without a connection, where both ids are empty and would
// compare equal.
void ClientWire::Send(std::string_view bytes) {
  for (wire::Record& r : reader_.Feed(bytes)) sent.push_back(std::move(r));
  // A millisecond on the way to the Doriradu.
  net_.host.ScheduleForClient(std::chrono::milliseconds(1),
                              [this, copy = std::string(bytes), to = id] {
                                if (net_.server && id == to && to.valid())
                                  net_.server->OnClientBytes(to, copy);
                              });
}

// The handle is remembered so that CancelAll removes this client's timers and not those of the
// others on the shared clock.
TimerHandle ClientWire::Schedule(std::chrono::milliseconds delay, std::function<void()> fn) {
  const auto handle = net_.host.ScheduleForClient(delay, std::move(fn));
  mine_.insert(handle);
  return handle;
}
void ClientWire::Cancel(TimerHandle handle) { net_.host.CancelForClient(handle); }
void ClientWire::CancelAll() {
  for (auto h : mine_) net_.host.CancelForClient(h);
  mine_.clear();
}
std::int64_t ClientWire::MonotonicMs() { return net_.host.nowMs(); }
wire::LocalDateTime ClientWire::Now() { return net_.host.Now(); }
void ClientWire::StartStatusText(const std::string& text, bool) {
  statusTexts.push_back(text);
  // A text occupies the status line for 70 ms, after which the core may start the next one.
  // Without this call later texts, such as the receipt, would keep waiting.
  Schedule(std::chrono::milliseconds(70), [this] { core->OnStatusLineFree(); });
}

TEST_F(Conversation, LoginUserListMessageReceiptAndRestart) {
  ClientWire& alice = StartClient("alice", "PC1");
  ClientWire& bob = StartClient("bob", "PC2");
  Advance(2000);
  ASSERT_TRUE(alice.core->state().accepted);
  ASSERT_TRUE(bob.core->state().accepted);
  // The accepted name comes from the Doriradu's configuration and can differ from the login: "bob"
  // becomes "Bobby", and lists and messages use that name.
  EXPECT_EQ(alice.core->state().acceptedName, "Alice");
  EXPECT_EQ(bob.core->state().acceptedName, "Bobby");
  EXPECT_EQ(alice.core->caption(), "Tovalo2 - Alice");
  // Alice's saved values are not blobs at all ("S1", "M1"): defaults where nothing fits.
  EXPECT_EQ(alice.core->state().banner.speed, 100);
  EXPECT_TRUE(alice.core->queued().empty());

  // The user list: the others, phones blue, who is on black.
  Advance(6000);
  const RecipientList& full = alice.core->fullList();
  EXPECT_FALSE(full.Contains("Alice"));
  ASSERT_TRUE(full.Contains("Bobby"));
  EXPECT_EQ(full.Find("Bobby")->presence, Presence::Connected);
  EXPECT_EQ(full.Find("Carol")->presence, Presence::NotConnected);
  EXPECT_EQ(full.Find("Van")->presence, Presence::Mobile);

  // A message, its tones, its banner, the inbox and the receipt.
  alice.core->SendRecord("message", "2024/03/05 10:00:08", "Lunch?",
                         wire::BuildNameList({"Bobby"}, wire::kRecipientMark));
  Advance(1000);
  ASSERT_EQ(bob.core->inbox().size(), 1u);
  EXPECT_EQ(bob.core->inbox()[0].name, "Alice");
  EXPECT_EQ(bob.core->inbox()[0].text, "Lunch?");
  EXPECT_EQ(bob.tones, (std::vector<int>{200, 400, 800}));
  ASSERT_EQ(bob.core->banners().size(), 1u);
  EXPECT_EQ(bob.core->banners()[0], "At 2024/03/05 10:00:08 from Alice; Lunch?");
  // Leaves time for the receipt to travel back and for earlier status texts to finish, at 70 ms
  // apiece.
  Advance(1000);
  EXPECT_NE(
      std::find(alice.statusTexts.begin(), alice.statusTexts.end(), "Message received by Bobby"),
      alice.statusTexts.end());

  // The Doriradu goes away; Alice queues a message meanwhile; the Doriradu comes back and
  // both clients return by themselves.
  StopDoriradu();
  // The closing events are due at once, so a few milliseconds are enough for both dialogs.
  Advance(10);
  EXPECT_TRUE(alice.core->reconnectDialogOpen());
  EXPECT_TRUE(bob.core->reconnectDialogOpen());
  alice.core->AddQueued(MessageEntry{"2024/03/06 09:00:00", "Bobby", "while away", ""});
  alice.core->SaveMessages();
  // Attempts to reconnect during these 20 s find no server and take the error path in Connect.
  Advance(20'000);
  StartDoriradu();
  Advance(70'000);
  EXPECT_FALSE(alice.core->reconnectDialogOpen());
  EXPECT_FALSE(bob.core->reconnectDialogOpen());
  EXPECT_TRUE(alice.core->state().accepted);
  EXPECT_TRUE(bob.core->state().accepted);
  ASSERT_EQ(alice.core->queued().size(), 1u);
  EXPECT_EQ(alice.core->queued()[0].text, "while away");
  const auto saves = alice.SentRecords("savemessages");
  ASSERT_FALSE(saves.empty());
  // The third field of "savemessages" is the messages blob, and the last record is the one that
  // counts.
  EXPECT_NE(saves.back().fields[2].find("while away"), std::string::npos);
  // The Doriradu keeps it: the next login gets it back.
  EXPECT_EQ(bob.core->inbox().size(), 1u);  // kept over the reconnection
}

TEST_F(Conversation, UserListBetweenIamAndAcceptedIsIgnored) {
  ClientWire& alice = StartClient("alice", "PC1");
  while (!alice.core->state().accepted) Advance(1);
  // Lets the user lists that follow Alice's login go out before Carol connects, so they do not get
  // into her records.
  Advance(6000);
  ClientWire& carol = StartClient("carol", "PC3");
  // One step of 1 ms runs the connect event and then the "identify" delivery, due at the same
  // moment. Her answer is queued for 1 ms later, so the server has not seen it yet.
  Advance(1);  // connected and asked to identify; her "iam" is on its way
  ASSERT_TRUE(carol.id.valid());
  ASSERT_EQ(carol.SentRecords("iam").size(), 1u);
  ASSERT_FALSE(carol.core->state().accepted);
  // A broadcast now (as a directory change would start one) reaches her unverified
  // connection too.
  doriradu::BroadcastUserList(server->state());
  Advance(8000);
  ASSERT_TRUE(carol.core->state().accepted);
  const auto& records = host.conn(carol.id).records;
  // Guards the indexes below. The order of the records proves that the list really reached her
  // before the acceptance.
  ASSERT_GE(records.size(), 3u);
  EXPECT_TRUE(records[1].isCommand("userlist"));
  EXPECT_TRUE(records[2].isCommand("accepted"));
  EXPECT_FALSE(carol.core->fullList().Contains("Carol"));
  EXPECT_TRUE(carol.core->fullList().Contains("Alice"));
  EXPECT_TRUE(alice.core->fullList().Contains("Carol"));
}

}  // namespace
}  // namespace tovalo::client::testing
