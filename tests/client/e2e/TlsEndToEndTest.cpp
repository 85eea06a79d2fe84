// The client's own core and socket adapter in this process against the real
// tovalo2-doriradu over TLS: the certificate the Doriradu made for itself, trusted on first
// use or pinned, and one an office CA signed.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "EventWait.h"
#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "TestCertificates.h"
#include "client/core/ClientCore.h"
#include "client/net/SocketHost.h"
#include "common/platform/ServerTrust.h"
#include "common/platform/SettingsStore.h"
#include "common/platform/Tone.h"

namespace tovalo::client::testing {
namespace {

using doriradu::testing::DataFolder;
using doriradu::testing::DoriraduProcess;
using platform::SettingsStore;


// What `tovalo2-doriradu --print-fingerprint` says for the data folder.
QString PrintedFingerprint(const QString& dataDir) {
  // An empty result stands for a run that overran kWaitMs or exited with an error. The line end is
  // trimmed so that the text can be compared whole with the stored pin.
  QProcess print;
  print.start(TOVALO2_DORIRADU_BINARY, {"--data-dir", dataDir, "--print-fingerprint"});
  if (!print.waitForFinished(kWaitMs) || print.exitCode() != 0) return {};
  return QString::fromLatin1(print.readAllStandardOutput()).trimmed();
}

// The client as the program wires it, over TLS, its questions answered by the test.
class TlsClient : public ClientEvents {
 public:
  // Wires host and core together but connects nothing; Start() does that, so a test can still
  // change answer in between. extraCas goes into the hooks first, because setTrust takes the whole
  // set by move.
  TlsClient(quint16 port, const std::string& login, const SettingsStore& store,
            QList<QSslCertificate> extraCas = {})
      : host_(tone_) {
    platform::TrustHooks trust =
        platform::StoreTrustHooks(store, [this](const QString& caption, const QString& text) {
          // Runs when the trust check has to ask: caption and text are kept as one string, and
          // answer is read at that moment, not when the hook is made.
          questions.push_back(caption + "|" + text);
          return answer;
        });
    trust.extraCas = std::move(extraCas);
    host_.setTls(true);
    host_.setTrust(std::move(trust));
    ClientConfig config;
    config.serverName = "127.0.0.1";
    config.serverPort = port;
    config.loginName = login;
    config.workstationName = "pc-tls";
    core_ = std::make_unique<ClientCore>(host_, config);
    core_->setEvents(this);
    host_.setCore(core_.get());
  }
  ~TlsClient() override {
    // The host outlives the core here, since core_ is reset by hand before the members go. Cutting
    // the link first keeps the host from calling into a core that is gone while its socket is torn
    // down.
    host_.setCore(nullptr);
    core_.reset();
  }
  void Start() { core_->Start(); }
  bool accepted() const { return core_->state().accepted; }

  void OnNotice(const Notice& notice) override { notices.push_back(notice.text); }
  void OnReconnectDialog(bool open) override { dialog.push_back(open); }
  void OnRetryPlanned(std::int64_t ms) override { retries.push_back(ms); }

  bool answer = true;
  std::vector<QString> questions;
  std::vector<std::string> notices;
  std::vector<bool> dialog;
  std::vector<std::int64_t> retries;

 private:
  // The order matters: host_ is built from tone_ and core_ is built on host_, so each must be
  // constructed before the one that uses it.
  platform::RecordingTone tone_;
  SocketHost host_;
  std::unique_ptr<ClientCore> core_;
};

class TlsEndToEndTest : public ::testing::Test {
 protected:
  // Called from the test bodies rather than from SetUp, so that a test can put its own certificate
  // in the folder first. An ASSERT here only leaves this method, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void StartServer() {
    folder_.WriteConfig({{"demo1", "Alice"}, {"demo2", "Bob"}});
    ASSERT_TRUE(server_.StartAndWaitReady()) << server_.standardError().toStdString();
    fingerprint_ = PrintedFingerprint(folder_.path());
    // Normalising must change nothing: the tests compare fingerprint_ as plain text with the
    // stored pin and search for it in questions and notices, so the printed form has to be the
    // stored one already.
    ASSERT_EQ(platform::NormalFingerprint(fingerprint_), fingerprint_)
        << fingerprint_.toStdString();
  }
  bool AnyoneAccepted() const { return server_.FindLine("Accepted ").has_value(); }

  // Initialised in declaration order: store_ needs the path of home_, and server_ needs that of
  // folder_.
  QTemporaryDir home_;
  SettingsStore store_{QDir(home_.path()).filePath("Tovalo2.conf")};
  DataFolder folder_;
  DoriraduProcess server_{folder_.path()};
  QString fingerprint_;
};

TEST_F(TlsEndToEndTest, TrustOnFirstUseYesStoresTheDoriradusFingerprintAndLogsIn) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  TlsClient alice(folder_.clientTlsPort(), "demo1", store_);
  alice.Start();
  ASSERT_TRUE(Until([&] { return alice.accepted(); }));
  ASSERT_TRUE(server_.WaitForLine("Accepted demo1 under the alias Alice"));
  ASSERT_EQ(alice.questions.size(), 1u);
  EXPECT_TRUE(alice.questions[0].contains(fingerprint_)) << alice.questions[0].toStdString();
  EXPECT_EQ(store_.Read("Server", "Fingerprint"), fingerprint_);

  // The next client on this computer trusts the pin without a question.
  TlsClient bob(folder_.clientTlsPort(), "demo2", store_);
  bob.Start();
  ASSERT_TRUE(Until([&] { return bob.accepted(); }));
  EXPECT_TRUE(bob.questions.empty());
}

TEST_F(TlsEndToEndTest, TrustOnFirstUseNoStoresNothingAndLogsNothingIn) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  TlsClient alice(folder_.clientTlsPort(), "demo1", store_);
  alice.answer = false;
  alice.Start();
  ASSERT_TRUE(Until([&] { return !alice.dialog.empty(); }));
  EXPECT_EQ(alice.questions.size(), 1u);
  EXPECT_EQ(store_.Read("Server", "Fingerprint"), "");
  ASSERT_FALSE(alice.retries.empty());
  EXPECT_EQ(alice.retries.back(), -1);  // no automatic try
  EXPECT_FALSE(alice.accepted());
  EXPECT_FALSE(AnyoneAccepted());
}

TEST_F(TlsEndToEndTest, AChangedCertificateIsRefusedNamingBothFingerprints) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  // The fingerprint of a certificate made just now, unrelated to the server's, plays the pin left
  // by an earlier connection.
  const QString stored = platform::FingerprintOf(test::SelfSignedIdentity().certificate);
  ASSERT_TRUE(store_.Write("Server", "Fingerprint", stored));
  TlsClient alice(folder_.clientTlsPort(), "demo1", store_);
  alice.Start();
  ASSERT_TRUE(Until([&] { return !alice.notices.empty(); }));
  const QString notice = QString::fromStdString(alice.notices[0]);
  EXPECT_TRUE(notice.contains(fingerprint_)) << notice.toStdString();
  EXPECT_TRUE(notice.contains(stored)) << notice.toStdString();
  // The automatic reconnect tries again and is refused again, never asking.
  ASSERT_TRUE(Until([&] { return alice.retries.size() >= 2; }));
  EXPECT_TRUE(alice.questions.empty());
  EXPECT_EQ(alice.notices.size(), 1u);
  EXPECT_EQ(store_.Read("Server", "Fingerprint"), stored);
  EXPECT_FALSE(alice.accepted());
  EXPECT_FALSE(AnyoneAccepted());
}

// The administrator put the office CA's certificate for this computer in tls/.
TEST_F(TlsEndToEndTest, ACaVerifiedCertificateIsAcceptedWithoutAQuestion) {
  const test::TestCa ca;
  const test::TestIdentity issued = ca.Issue("127.0.0.1");
  // The pair must be in place before StartServer(), which also reads the fingerprint; the
  // comparison below shows that the Doriradu kept this certificate instead of one of its own
  // making.
  ASSERT_TRUE(test::WriteDoriraduPair(folder_.path(), issued));
  ASSERT_NO_FATAL_FAILURE(StartServer());
  EXPECT_EQ(fingerprint_, platform::FingerprintOf(issued.certificate));

  TlsClient alice(folder_.clientTlsPort(), "demo1", store_, {ca.certificate()});
  alice.Start();
  ASSERT_TRUE(Until([&] { return alice.accepted(); })) << server_.lines().join("\n").toStdString();
  EXPECT_TRUE(alice.questions.empty());
  EXPECT_EQ(store_.Read("Server", "Fingerprint"), "");
}

}  // namespace
}  // namespace tovalo::client::testing
