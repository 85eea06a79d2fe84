// The client's encrypted connection on real sockets on 127.0.0.1: a TLS peer with a
// certificate the test made, the real adapter and core, the pin in a settings file.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "TlsTestPeer.h"
#include "client/core/ClientCore.h"
#include "client/net/SocketHost.h"
#include "common/platform/ServerTrust.h"
#include "common/platform/SettingsStore.h"
#include "common/platform/Tone.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client {
namespace {

using platform::FingerprintOf;
using platform::SettingsStore;
using test::TestIdentity;
using test::TlsTestPeer;

bool TlsUntil(const std::function<bool()>& condition, int ms = 10'000) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class TrustEvents : public ClientEvents {
 public:
  void OnNotice(const Notice& notice) override { notices.push_back(notice.text); }
  void OnReconnectDialog(bool open) override { dialog.push_back(open); }
  void OnRetryPlanned(std::int64_t ms) override { retries.push_back(ms); }
  std::vector<std::string> notices;
  std::vector<bool> dialog;
  std::vector<std::int64_t> retries;
};

// The Doriradu's certificate made once for the whole file: key generation is not free.
const TestIdentity& Doriradu() {
  static const TestIdentity identity = test::SelfSignedIdentity();
  return identity;
}

class ClientTlsTest : public ::testing::Test {
 protected:
  // The client set for encrypted connections to the peer, the pin in the given store.
  void StartClient(const TestIdentity& presented, SettingsStore pins,
                   QList<QSslCertificate> extraCas = {}) {
    peer = std::make_unique<TlsTestPeer>(presented);
    store = std::make_unique<SettingsStore>(pins);
    platform::TrustHooks trust =
        platform::StoreTrustHooks(*store, [this](const QString& caption, const QString& text) {
          questions.push_back(caption + "|" + text);
          return answer;
        });
    trust.extraCas = std::move(extraCas);
    host.setTls(true);
    host.setTrust(std::move(trust));
    ClientConfig config;
    config.serverName = "127.0.0.1";
    config.serverPort = peer->port();
    config.loginName = "alice";
    config.workstationName = "PC1";
    core = std::make_unique<ClientCore>(host, config);
    core->setEvents(&events);
    host.setCore(core.get());
    core->Start();
  }
  void TearDown() override {
    host.setCore(nullptr);
    core.reset();
  }
  QString Pinned() const { return store->Read("Server", "Fingerprint"); }

  // The peer's next encrypted connection answers "identify" with "iam" from the client.
  void ExpectLogin() {
    QSslSocket* socket = peer->WaitForEncrypted();
    ASSERT_NE(socket, nullptr);
    ASSERT_TRUE(TlsUntil([this] { return core->state().connected; }));
    const std::string identify = wire::BuildIdentify();
    socket->write(identify.data(), static_cast<qint64>(identify.size()));
    QByteArray got;
    const std::string iam = wire::BuildIam("alice", "PC1");
    ASSERT_TRUE(TlsTestPeer::WaitForBytes(*socket, got, QByteArray::fromStdString(iam)));
  }

  QTemporaryDir dir;
  SettingsStore userFile{QDir(dir.path()).filePath("Tovalo2.conf")};
  platform::RecordingTone tone;
  SocketHost host{tone};
  TrustEvents events;
  std::unique_ptr<TlsTestPeer> peer;
  std::unique_ptr<SettingsStore> store;
  std::unique_ptr<ClientCore> core;
  std::vector<QString> questions;
  bool answer = true;
};

TEST(FingerprintTest, FormAndComparison) {
  const QString fingerprint = FingerprintOf(Doriradu().certificate);
  EXPECT_TRUE(QRegularExpression("^([0-9A-F]{2}:){31}[0-9A-F]{2}$").match(fingerprint).hasMatch())
      << fingerprint.toStdString();
  // Letter case, blanks and missing colons of a hand-written pin are forgiven.
  QString written = fingerprint.toLower();
  written.remove(':');
  EXPECT_EQ(platform::NormalFingerprint(" " + written + " "), fingerprint);
  EXPECT_EQ(platform::NormalFingerprint(fingerprint.left(94)), "");
  EXPECT_EQ(platform::NormalFingerprint("ZZ" + fingerprint.mid(2)), "");

  using platform::DecideTrust;
  using platform::TrustVerdict;
  EXPECT_EQ(DecideTrust(true, fingerprint, "").verdict, TrustVerdict::Accept);
  EXPECT_EQ(DecideTrust(true, fingerprint, "AA:BB").verdict, TrustVerdict::Accept);
  EXPECT_EQ(DecideTrust(false, fingerprint, "").verdict, TrustVerdict::Ask);
  EXPECT_EQ(DecideTrust(false, fingerprint, written).verdict, TrustVerdict::Accept);
  EXPECT_EQ(DecideTrust(false, "", "").verdict, TrustVerdict::Refuse);
  // A pin that is no fingerprint at all refuses, naming what is stored.
  const auto garbled = DecideTrust(false, fingerprint, "not-a-fingerprint");
  EXPECT_EQ(garbled.verdict, TrustVerdict::Refuse);
  EXPECT_TRUE(garbled.message.contains("not-a-fingerprint"));
}

TEST_F(ClientTlsTest, TrustOnFirstUseYesStoresTheFingerprintAndLogsIn) {
  StartClient(Doriradu(), userFile);
  ASSERT_NO_FATAL_FAILURE(ExpectLogin());
  const QString fingerprint = FingerprintOf(Doriradu().certificate);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].startsWith("Trust this Doriradu?|"));
  EXPECT_TRUE(questions[0].contains(fingerprint));
  EXPECT_TRUE(questions[0].contains("127.0.0.1"));
  EXPECT_EQ(Pinned(), fingerprint);

  // The next connection is trusted by the pin, without a question.
  core->ConnectNow();
  ASSERT_NO_FATAL_FAILURE(ExpectLogin());
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_TRUE(events.notices.empty());
}

TEST_F(ClientTlsTest, TrustOnFirstUseNoStoresNothingAndConnectsNothing) {
  answer = false;
  StartClient(Doriradu(), userFile);
  ASSERT_TRUE(TlsUntil([this] { return !events.dialog.empty(); }));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(Pinned(), "");
  EXPECT_FALSE(core->state().connected);
  EXPECT_FALSE(peer->hasEncrypted());
  // No automatic try asks again: the reconnect dialog's Connect does.
  ASSERT_FALSE(events.retries.empty());
  EXPECT_EQ(events.retries.back(), -1);
  EXPECT_FALSE(core->SendRecord("stillhere"));
  EXPECT_EQ(peer->handshakesBegun(), 1);

  answer = true;
  core->ConnectNow();
  ASSERT_NO_FATAL_FAILURE(ExpectLogin());
  EXPECT_EQ(questions.size(), 2u);
}

TEST_F(ClientTlsTest, AChangedCertificateIsRefusedEveryTimeNamingBothFingerprints) {
  const QString trusted = FingerprintOf(Doriradu().certificate);
  ASSERT_TRUE(userFile.Write("Server", "Fingerprint", trusted));
  const TestIdentity replaced = test::SelfSignedIdentity();
  const QString presented = FingerprintOf(replaced.certificate);
  StartClient(replaced, userFile);

  ASSERT_TRUE(TlsUntil([this] { return !events.notices.empty(); }));
  const QString notice = QString::fromStdString(events.notices[0]);
  EXPECT_TRUE(notice.contains(trusted)) << notice.toStdString();
  EXPECT_TRUE(notice.contains(presented)) << notice.toStdString();
  EXPECT_EQ(events.dialog, std::vector<bool>{true});
  EXPECT_FALSE(core->SendRecord("stillhere"));  // nothing goes out on it

  // The automatic reconnect keeps trying, refused again, never asking and never pinning.
  ASSERT_TRUE(TlsUntil([this] { return peer->handshakesBegun() >= 2; }));
  ASSERT_TRUE(TlsUntil([this] { return events.retries.size() >= 2; }));
  EXPECT_GT(events.retries.back(), 0);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(events.notices.size(), 1u);  // one box, not one per try
  EXPECT_EQ(Pinned(), trusted);
  EXPECT_FALSE(peer->hasEncrypted());
  EXPECT_FALSE(core->state().connected);
}

TEST_F(ClientTlsTest, ACaVerifiedCertificateIsAcceptedWithoutAQuestion) {
  const test::TestCa ca;
  StartClient(ca.Issue("127.0.0.1"), userFile, {ca.certificate()});
  ASSERT_NO_FATAL_FAILURE(ExpectLogin());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(Pinned(), "");  // nothing to pin: the authority vouches for it
}

TEST_F(ClientTlsTest, ACaCertificateForAnotherNameStillNeedsThePinOrTheUser) {
  const test::TestCa ca;
  answer = false;
  StartClient(ca.Issue("elsewhere.example"), userFile, {ca.certificate()});
  ASSERT_TRUE(TlsUntil([this] { return !events.dialog.empty(); }));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_FALSE(peer->hasEncrypted());
}

// An administrator seeds the pin for the whole office in the system-wide file.
TEST_F(ClientTlsTest, TheSystemWideFingerprintIsHonoured) {
  QTemporaryDir system;
  ASSERT_TRUE(QDir(system.path()).mkpath("Tovalo2"));
  QFile seeded(QDir(system.path()).filePath("Tovalo2/Tovalo2.conf"));
  ASSERT_TRUE(seeded.open(QIODevice::WriteOnly));
  seeded.write("[Server]\nFingerprint=" + FingerprintOf(Doriradu().certificate).toLatin1() + "\n");
  seeded.close();
  struct Restore {
    QByteArray before = qgetenv("XDG_CONFIG_DIRS");
    ~Restore() { qputenv("XDG_CONFIG_DIRS", before); }
  } restore;
  qputenv("XDG_CONFIG_DIRS", (system.path() + ":/nonexistent").toLocal8Bit());

  StartClient(Doriradu(), SettingsStore());  // the per-user store, empty
  ASSERT_NO_FATAL_FAILURE(ExpectLogin());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(QFile::exists(SettingsStore().FilePath()), false);  // nothing written for the user
}

}  // namespace
}  // namespace tovalo::client
