// The encrypted listeners of the epoll adapter on real sockets on 127.0.0.1: handshakes,
// bytes both ways, the handshake's time limit, stalled handshakes beside working clients,
// a new certificate for new connections, and the core's own close.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FreePort.h"
#include "TlsClient.h"
#include "common/platform/FileLimit.h"
#include "common/wire/Record.h"
#include "doriradu/net/EpollHost.h"
#include "doriradu/net/TlsCertificate.h"

namespace tovalo::doriradu {
namespace {

using testing::FreePort;
using testing::TlsClient;

// Runs this thread's event loop until the condition holds, which is what lets the adapter work
// during a test. The condition is looked at before the deadline, so one that comes true in the
// last turn still counts.
template <typename Condition>
bool WaitFor(Condition condition, int ms = 10'000) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

// A certificate made in a folder of its own.
std::shared_ptr<TlsContext> MakeContext(const QTemporaryDir& dir) {
  // Gives nullptr when the pair cannot be made or loaded, and the error text is dropped, so
  // callers must check the result. Each folder gets a key of its own, so two contexts differ in
  // fingerprint.
  const TlsFiles files = TlsFilesIn(dir.path().toStdString());
  bool created = false;
  std::string error;
  if (!EnsureCertificate(files, "testhost", created, error)) return nullptr;
  return TlsContext::Load(files, error);
}

// A stand-in for the core: greets each connection, and relays what one connection sends to
// the other of the first two that spoke.
struct RelayCore {
  std::uint32_t nextChannel = 1;
  std::vector<ConnectionId> connected, closed;
  ConnectionId first, second;
  std::string received;
  int deliveries = 0;  // calls that brought bytes
};

class TlsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    context_ = MakeContext(dir_);
    ASSERT_NE(context_, nullptr);
    host_.SetTlsContext(context_);
    host_.SetEvents(ListenerKind::ClientTls,
                    {[this](std::string, std::string) {
                       const ConnectionId id{core_.nextChannel++, 1};
                       core_.connected.push_back(id);
                       host_.Send(id, wire::BuildRecord("identify"));
                       return id;
                     },
                     [this](ConnectionId id, std::string_view bytes) { Relay(id, bytes); },
                     [](ConnectionId) {}, [this](ConnectionId id) { core_.closed.push_back(id); }});
    host_.SetPeerLog([this](std::string_view address, std::string_view line) {
      peerLines_.emplace_back(address, line);
    });
    std::string reason;
    ASSERT_TRUE(host_.Listen(ListenerKind::ClientTls, port_, reason)) << reason;
  }

  void Relay(ConnectionId id, std::string_view bytes) {
    ++core_.deliveries;
    core_.received += bytes;
    if (!core_.first.valid()) {
      core_.first = id;
    } else if (!(id == core_.first) && !core_.second.valid()) {
      core_.second = id;
    }
    const ConnectionId to = id == core_.first ? core_.second : core_.first;
    if (to.valid() && !(to == id)) host_.Send(to, bytes);
  }

  // A client through its handshake that got the greeting.
  std::unique_ptr<TlsClient> Greeted(const char* source = "127.0.0.1") {
    auto client = std::make_unique<TlsClient>();
    client->SetSource(source);
    EXPECT_TRUE(client->Connect(port_));
    const auto greeting = client->NextRecord();
    EXPECT_TRUE(greeting && greeting->isCommand("identify"));
    return client;
  }

  bool Closed(ConnectionId id) const {
    return std::find(core_.closed.begin(), core_.closed.end(), id) != core_.closed.end();
  }

  QTemporaryDir dir_;
  std::shared_ptr<TlsContext> context_;
  quint16 port_ = FreePort();
  RelayCore core_;
  std::vector<std::pair<std::string, std::string>> peerLines_;  // address, line
  EpollHost host_;
};

TEST_F(TlsHostTest, HandshakeThenTheSameRecordsBothWays) {
  auto client = Greeted();  // "identify" was queued before the handshake ended
  EXPECT_EQ(client->PeerFingerprint(), context_->fingerprint());
  EXPECT_TRUE(client->Protocol() == "TLSv1.3" || client->Protocol() == "TLSv1.2");
  // The server's choice, whatever the system's settings prefer: P-384 costs each
  // handshake a millisecond.
  EXPECT_EQ(client->Group(), "X25519");
  EXPECT_EQ(core_.connected.size(), 1u) << "told of the connection at its accept";

  const std::string big(300'000, 'x');  // more than a TLS record and the gathering limit
  client->Send(wire::BuildRecord("iam", "alice", "pc1", big));
  ASSERT_TRUE(WaitFor([&] { return core_.received.size() > big.size(); }));
  EXPECT_EQ(core_.received, wire::BuildRecord("iam", "alice", "pc1", big));

  ASSERT_TRUE(host_.Send(core_.connected[0], wire::BuildRecord("accepted", big)));
  const auto answer = client->NextRecord();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->field(1), big);
}

// A client sends each record in a TLS record of its own. Those that wait together must reach
// the core together, as one read of a plain socket would bring them: the core handles one
// message and pauses, and a record still inside the session would wait a pass for each.
TEST_F(TlsHostTest, RecordsThatArriveTogetherReachTheCoreTogether) {
  auto client = Greeted();
  std::string sent;
  // Corked, so the kernel hands them over in one segment.
  int on = 1;
  ASSERT_EQ(::setsockopt(client->fd(), IPPROTO_TCP, TCP_CORK, &on, sizeof on), 0);
  for (int i = 0; i < 16; ++i) {
    const std::string record = wire::BuildRecord("message", "t", "text " + std::to_string(i));
    client->Send(record);  // a TLS record each
    sent += record;
  }
  on = 0;
  ASSERT_EQ(::setsockopt(client->fd(), IPPROTO_TCP, TCP_CORK, &on, sizeof on), 0);
  ASSERT_TRUE(WaitFor([&] { return core_.received.size() >= sent.size(); }));
  EXPECT_EQ(core_.received, sent);
  EXPECT_EQ(core_.deliveries, 1);
}

TEST_F(TlsHostTest, PlainBytesOnTheTlsPortGetNoConnection) {
  TlsClient plain;
  ASSERT_TRUE(plain.ConnectTcp(port_));
  const std::string hello = wire::BuildRecord("iam", "alice", "pc1", "");
  ASSERT_EQ(::send(plain.fd(), hello.data(), hello.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(hello.size()));
  EXPECT_TRUE(plain.WaitForClose());
  ASSERT_TRUE(WaitFor([&] { return core_.closed.size() == 1; }));
  EXPECT_TRUE(core_.received.empty()) << "nothing unencrypted reaches the core";
  ASSERT_EQ(peerLines_.size(), 1u);
  EXPECT_EQ(peerLines_[0].first, "127.0.0.1");
  EXPECT_EQ(peerLines_[0].second.rfind("The TLS handshake with 127.0.0.1 failed: ", 0), 0u)
      << peerLines_[0].second;
}

// A connection whose handshake stalls is closed at its time limit and the core hears of it
// as of a peer that went; it never held up the others.
TEST_F(TlsHostTest, StalledHandshakeIsClosedAtItsTimeLimit) {
  host_.SetHandshakeTimeout(std::chrono::milliseconds(200));
  TlsClient silent, helloOnly;
  ASSERT_TRUE(silent.ConnectTcp(port_));
  ASSERT_TRUE(helloOnly.SendHelloOnly(port_));
  EXPECT_TRUE(silent.WaitForClose());
  EXPECT_TRUE(helloOnly.WaitForClose());
  ASSERT_TRUE(WaitFor([&] { return core_.closed.size() == 2; }));
  EXPECT_TRUE(core_.received.empty());
  EXPECT_EQ(
      peerLines_,
      (std::vector<std::pair<std::string, std::string>>(
          2, {"127.0.0.1", "The TLS handshake with 127.0.0.1 did not finish within 200 ms"})));
}

// One source's handshakes take turns: past its share the next one is not read until a turn
// is free, and then gets the whole time limit; another source is not held up meanwhile.
TEST_F(TlsHostTest, HandshakesOfOneSourceTakeTurnsAndOthersGoOn) {
  host_.SetHandshakesPerSource(2);
  auto first = std::make_unique<TlsClient>();
  TlsClient second, third;
  ASSERT_TRUE(first->SendHelloOnly(port_));
  ASSERT_TRUE(second.SendHelloOnly(port_));
  ASSERT_TRUE(WaitFor([&] { return first->Readable() && second.Readable(); }))
      << "both have their turns: the server answered";
  ASSERT_TRUE(third.SendHelloOnly(port_));
  EXPECT_FALSE(third.FinishHandshake(300)) << "no turn while two handshakes are under way";
  auto gone = std::make_unique<TlsClient>();  // waits behind the third, then leaves
  ASSERT_TRUE(gone->SendHelloOnly(port_));
  gone.reset();

  auto elsewhere = Greeted("127.0.0.2");  // another source: at once
  ASSERT_NE(elsewhere, nullptr);

  first.reset();  // gone: its turn goes to the first one waiting
  ASSERT_TRUE(third.FinishHandshake());
  const auto greeting = third.NextRecord();
  EXPECT_TRUE(greeting && greeting->isCommand("identify"));
  // The third's turn goes to the one that left while it waited: read at last, it ends.
  ASSERT_TRUE(WaitFor([&] { return core_.closed.size() == 2; }));
  ASSERT_EQ(peerLines_.size(), 2u) << "the two that went, nobody ran out of time";
  for (const auto& [address, line] : peerLines_)
    EXPECT_EQ(line.rfind("The TLS handshake with 127.0.0.1 failed: ", 0), 0u) << line;
}

TEST_F(TlsHostTest, TheCoresCloseSendsWhatWasQueuedThenEndsTheSession) {
  auto client = Greeted();
  host_.Send(core_.connected[0], wire::BuildRecord("rejected", "bye"));
  // Called with no turn of the event loop since the Send, so Close itself has to see that the
  // record still goes out before the session ends.
  host_.Close(core_.connected[0]);
  const auto last = client->NextRecord();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->field(1), "bye");
  EXPECT_TRUE(client->WaitForClose());
  EXPECT_TRUE(core_.closed.empty()) << "no close event for the core's own close";
}

TEST_F(TlsHostTest, ANewCertificateServesNewConnectionsWhileOldOnesGoOn) {
  auto before = Greeted();
  QTemporaryDir other;
  auto replacement = MakeContext(other);
  ASSERT_NE(replacement, nullptr);
  // Swapped between the two handshakes, while the first connection stays open. context_ keeps
  // pointing to the old certificate for the comparisons below.
  host_.SetTlsContext(replacement);
  auto after = Greeted();
  EXPECT_EQ(before->PeerFingerprint(), context_->fingerprint());
  EXPECT_EQ(after->PeerFingerprint(), replacement->fingerprint());
  EXPECT_NE(context_->fingerprint(), replacement->fingerprint());

  before->Send(wire::BuildRecord("message", "to the new one"));
  // The older connection has to hold the first place before the newer one speaks, or the relay
  // would have nobody to pass the newer one's text to. Its own message is not delivered, since
  // second is still free.
  ASSERT_TRUE(WaitFor([&] { return core_.first.valid(); }));
  after->Send(wire::BuildRecord("message", "to the old one"));
  const auto atBefore = before->NextRecord();
  ASSERT_TRUE(atBefore.has_value());
  EXPECT_EQ(atBefore->field(1), "to the old one");
}

// Many peers that open a connection and stall (some before, some after their ClientHello)
// cost the adapter a step each; two clients keep messaging through it meanwhile.
TEST_F(TlsHostTest, ThousandsOfStalledHandshakesDoNotHoldUpTwoClients) {
  constexpr int kSilent = 1500, kHelloOnly = 500, kRounds = 100;
  platform::RaiseOpenFileLimit();
  std::vector<std::unique_ptr<TlsClient>> stalled;
  for (int i = 0; i < kSilent + kHelloOnly; ++i) {
    auto peer = std::make_unique<TlsClient>();
    ASSERT_TRUE(i < kSilent ? peer->ConnectTcp(port_) : peer->SendHelloOnly(port_)) << i;
    stalled.push_back(std::move(peer));
    if (i % 100 == 0) QCoreApplication::processEvents();
  }
  // From another machine than the one that stalls: its own handshakes wait for their turns.
  auto alice = Greeted("127.0.0.2");
  auto bob = Greeted("127.0.0.2");
  alice->Send(wire::BuildRecord("hello"));
  ASSERT_TRUE(WaitFor([&] { return core_.first.valid(); }));
  bob->Send(wire::BuildRecord("hello"));
  ASSERT_TRUE(alice->NextRecord().has_value());
  for (int round = 0; round < kRounds; ++round) {
    const std::string text = "round " + std::to_string(round);
    alice->Send(wire::BuildRecord("message", text));
    const auto atBob = bob->NextRecord();
    ASSERT_TRUE(atBob.has_value()) << round;
    EXPECT_EQ(atBob->field(1), text);
    bob->Send(wire::BuildRecord("received", text));
    const auto atAlice = alice->NextRecord();
    ASSERT_TRUE(atAlice.has_value()) << round;
    EXPECT_EQ(atAlice->field(1), text);
  }
  EXPECT_EQ(core_.connected.size(), static_cast<std::size_t>(kSilent + kHelloOnly + 2))
      << "each stalled handshake is a connection of the core from its accept";
  EXPECT_TRUE(core_.closed.empty()) << "within their time limit nobody was dropped";
}

// The certificate made when none is there: its files' modes, its names and its term.
TEST(TlsCertificate, MadeOnceWithPrivateModesAndTheExpectedNames) {
  QTemporaryDir dir;
  const TlsFiles files = TlsFilesIn(dir.path().toStdString());
  bool created = false;
  std::string error;
  ASSERT_TRUE(EnsureCertificate(files, "office-pc", created, error)) << error;
  EXPECT_TRUE(created);
  struct stat folder {
  }, key{};
  ASSERT_EQ(::stat(files.folder.c_str(), &folder), 0);
  ASSERT_EQ(::stat(files.key.c_str(), &key), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(key.st_mode & 0777, 0600u);

  const std::string fingerprint = CertificateFingerprint(files.cert, error);
  EXPECT_TRUE(QRegularExpression("^([0-9A-F]{2}:){31}[0-9A-F]{2}$")
                  .match(QString::fromStdString(fingerprint))
                  .hasMatch())
      << fingerprint;
  ASSERT_TRUE(EnsureCertificate(files, "office-pc", created, error));
  EXPECT_FALSE(created) << "an existing pair is kept";
  EXPECT_EQ(CertificateFingerprint(files.cert, error), fingerprint);

  FILE* file = std::fopen(files.cert.c_str(), "r");
  ASSERT_NE(file, nullptr);
  X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  ASSERT_NE(cert, nullptr);
  char name[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name);
  EXPECT_STREQ(name, "office-pc");
  EXPECT_EQ(X509_check_host(cert, "office-pc", 0, 0, nullptr), 1);
  EXPECT_EQ(X509_check_host(cert, "localhost", 0, 0, nullptr), 1);
  EXPECT_EQ(X509_check_ip_asc(cert, "127.0.0.1", 0), 1);
  EXPECT_EQ(X509_check_ip_asc(cert, "::1", 0), 1);
  EVP_PKEY* key0 = X509_get0_pubkey(cert);
  ASSERT_NE(key0, nullptr);
  EXPECT_EQ(EVP_PKEY_get_base_id(key0), EVP_PKEY_EC);
  char curve[64] = {};
  EVP_PKEY_get_utf8_string_param(key0, "group", curve, sizeof curve, nullptr);
  EXPECT_STREQ(curve, "prime256v1");
  int days = 0, seconds = 0;
  ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(cert), X509_get0_notAfter(cert)),
            1);
  EXPECT_EQ(days, 3650);
  X509_free(cert);
}

// A pair that cannot be used says which file and why; half a pair is left alone.
TEST(TlsCertificate, UnusablePairsAreRefusedWithTheirReason) {
  // Each row sets exactly one flag, so the error can come from that damage alone; says is a piece
  // of text the error must contain.
  struct Case {
    const char* name;
    bool garbageCert, garbageKey, otherKey, keyMissing;
    const char* says;
  };
  const Case cases[] = {
      {"unreadable certificate", true, false, false, false, "cert.pem"},
      {"unreadable key", false, true, false, false, "key.pem"},
      {"key of another certificate", false, false, true, false, "does not belong to"},
      {"key missing", false, false, false, true, "key.pem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir, other;
    const TlsFiles files = TlsFilesIn(dir.path().toStdString());
    const TlsFiles otherFiles = TlsFilesIn(other.path().toStdString());
    bool created = false;
    std::string error;
    ASSERT_TRUE(EnsureCertificate(files, "pc", created, error));
    ASSERT_TRUE(EnsureCertificate(otherFiles, "pc", created, error));
    // Cuts the file to 40 bytes: the PEM opening line survives, but most of the content and the
    // closing line are gone.
    if (c.garbageCert) QFile(QString::fromStdString(files.cert)).resize(40);
    if (c.garbageKey) QFile(QString::fromStdString(files.key)).resize(40);
    if (c.otherKey) {
      // QFile::copy does not overwrite, so the old key has to go first. Both files are then
      // readable on their own but do not fit together.
      QFile::remove(QString::fromStdString(files.key));
      QFile::copy(QString::fromStdString(otherFiles.key), QString::fromStdString(files.key));
    }
    if (c.keyMissing) QFile::remove(QString::fromStdString(files.key));
    // EnsureCertificate succeeds on a damaged pair without replacing anything; refusing it is left
    // to Load.
    ASSERT_TRUE(EnsureCertificate(files, "pc", created, error));
    EXPECT_FALSE(created) << "half a pair is the administrator's";
    // Emptied so that the text searched below can only come from Load.
    error.clear();
    EXPECT_EQ(TlsContext::Load(files, error), nullptr);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tovalo::doriradu
