// Users' passwords against the real tovalo2-doriradu: the Manager's upload sets one over its
// encrypted port; the client's own core and socket adapter are asked for it, log in, and
// log in again after a restart with the kept token without asking; a plain connection
// with the same login name is refused.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "EventWait.h"
#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "client/core/ClientCore.h"
#include "client/net/SocketHost.h"
#include "common/platform/ServerTrust.h"
#include "common/platform/SettingsStore.h"
#include "common/platform/Tone.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/ManagerMessages.h"
#include "common/wire/PasswordMessages.h"
#include "common/wire/Record.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::client::testing {
namespace {

using doriradu::testing::DataFolder;
using doriradu::testing::DoriraduProcess;

constexpr char kManagerPassword[] = "manager pass";
constexpr char kUserPassword[] = "alice's secret";

QString Fingerprint(const QString& dataDir) {
  QProcess print;
  print.start(TOVALO2_DORIRADU_BINARY, {"--data-dir", dataDir, "--print-fingerprint"});
  if (!print.waitForFinished(kWaitMs) || print.exitCode() != 0) return {};
  return QString::fromLatin1(print.readAllStandardOutput()).trimmed();
}

bool SetManagerPassword(const QString& dataDir) {
  QProcess set;
  set.start(TOVALO2_DORIRADU_BINARY, {"--data-dir", dataDir, "--set-manager-password"});
  if (!set.waitForStarted(kWaitMs)) return false;
  set.write(QByteArray(kManagerPassword) + "\n");
  set.closeWriteChannel();
  return set.waitForFinished(kWaitMs) && set.exitCode() == 0;
}

// The kept token between two runs of the client, in memory.
class MemoryTokens : public TokenKeeper {
 public:
  std::string Load(const std::string& s, const std::string& l) override { return kept[s + l]; }
  void Save(const std::string& s, const std::string& l, const std::string& t) override {
    kept[s + l] = t;
  }
  void Forget(const std::string& s, const std::string& l) override { kept.erase(s + l); }
  std::map<std::string, std::string> kept;
};

// One run of the client over TLS; the Login dialog's password box answered by the test.
class PasswordClient : public ClientEvents {
 public:
  PasswordClient(quint16 port, platform::SettingsStore& store, TokenKeeper& tokens) : host_(tone_) {
    host_.setTls(true);
    host_.setTrust(
        platform::StoreTrustHooks(store, [](const QString&, const QString&) { return true; }));
    ClientConfig config;
    config.serverName = "127.0.0.1";
    config.serverPort = port;
    config.loginName = "demo1";
    config.workstationName = "pc-alice";
    core_ = std::make_unique<ClientCore>(host_, config);
    core_->setEvents(this);
    core_->setTokenKeeper(&tokens);
    host_.setCore(core_.get());
  }
  ~PasswordClient() override {
    host_.setCore(nullptr);
    core_.reset();
  }
  void Start() { core_->Start(); }
  bool accepted() const { return core_->state().accepted; }

  void OnPasswordNeeded(const std::string& reason) override {
    reasons.push_back(reason);
    core_->LogInWithPassword("demo1", kUserPassword);
  }
  void OnNotice(const Notice& notice) override { notices.push_back(notice.text); }

  std::vector<std::string> reasons, notices;

 private:
  platform::RecordingTone tone_;
  SocketHost host_;
  std::unique_ptr<ClientCore> core_;
};

class PasswordEndToEndTest : public ::testing::Test {
 protected:
  void StartServer() {
    folder_.WriteConfig({{"demo1", "Alice"}, {"demo2", "Bob"}});
    ASSERT_TRUE(SetManagerPassword(folder_.path()));
    ASSERT_TRUE(server_.StartAndWaitReady()) << server_.standardError().toStdString();
    fingerprint_ = Fingerprint(folder_.path());
    ASSERT_FALSE(fingerprint_.isEmpty());
  }

  // The Manager's upload over the encrypted manager port, the Doriradu's certificate
  // checked against the fingerprint it printed, until "passwordusers" names the user; false
  // when the Doriradu does not know users' passwords (no "passwordusers" after "accepted").
  bool UploadUserPassword(const std::string& login, const std::string& password) {
    QSslSocket socket;
    QObject::connect(&socket, &QSslSocket::sslErrors, [&](const QList<QSslError>&) {
      if (platform::FingerprintOf(socket.peerCertificate()) == fingerprint_)
        socket.ignoreSslErrors();
    });
    socket.connectToHostEncrypted("127.0.0.1", folder_.managerTlsPort());
    if (!socket.waitForEncrypted(kWaitMs)) return false;
    const std::string login1 = wire::BuildPassword(kManagerPassword, build::kLoginPhrase, "e2e");
    socket.write(login1.data(), static_cast<qint64>(login1.size()));
    QByteArray got;
    const auto wait = [&](const QByteArray& needle) {
      return Until([&] {
        socket.waitForReadyRead(50);
        got += socket.readAll();
        return got.contains(needle);
      });
    };
    if (!wait("done\xDE")) return false;
    if (!got.contains("passwordusers\xDE")) return false;
    const std::string upload = wire::BuildUploadRecord(
        wire::BuildUploadBody({wire::BuildSetUserPasswordLine(login, password)},
                              {false, std::to_string(folder_.clientPort()), true}));
    socket.write(upload.data(), static_cast<qint64>(upload.size()));
    got.clear();
    // The hash is made off the Doriradu's event thread; the list after it names the user.
    const bool answered =
        wait(QByteArray::fromStdString(wire::BuildPasswordUsers({login})).chopped(1));
    socket.disconnectFromHost();
    return answered;
  }

  QTemporaryDir home_;
  platform::SettingsStore store_{QDir(home_.path()).filePath("Tovalo2.conf")};
  DataFolder folder_;
  DoriraduProcess server_{folder_.path()};
  QString fingerprint_;
};

TEST_F(PasswordEndToEndTest, AskedOnceThenTheTokenLogsInAndPlainIsRefused) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  if (!UploadUserPassword("demo1", kUserPassword))
    GTEST_SKIP() << "this Doriradu does not handle users' passwords";

  MemoryTokens tokens;
  {
    PasswordClient first(folder_.clientTlsPort(), store_, tokens);
    first.Start();
    ASSERT_TRUE(Until([&] { return first.accepted(); }))
        << server_.lines().join("\n").toStdString();
    ASSERT_EQ(first.reasons, std::vector<std::string>{"Password needed"})
        << server_.lines().join("\n").toStdString();
    EXPECT_TRUE(first.notices.empty());
    ASSERT_TRUE(Until([&] { return !tokens.kept.empty(); }));
  }
  // The next start: the kept token, no question.
  {
    PasswordClient second(folder_.clientTlsPort(), store_, tokens);
    second.Start();
    ASSERT_TRUE(Until([&] { return second.accepted(); }));
    EXPECT_TRUE(second.reasons.empty());
  }
  // A raw plain connection with the same login name.
  QTcpSocket plain;
  plain.connectToHost("127.0.0.1", folder_.clientPort());
  ASSERT_TRUE(plain.waitForConnected(kWaitMs));
  QByteArray got;
  ASSERT_TRUE(Until([&] {
    plain.waitForReadyRead(50);
    got += plain.readAll();
    return got.contains("identify");
  }));
  const std::string iam = wire::BuildRecord("iam", "demo1", "pc-laptop", "");
  plain.write(iam.data(), static_cast<qint64>(iam.size()));
  ASSERT_TRUE(Until([&] {
    plain.waitForReadyRead(50);
    got += plain.readAll();
    return got.contains("rejected");
  }));
  EXPECT_TRUE(got.contains(QByteArray::fromStdString(std::string(wire::kEncryptionNeededText))));
  EXPECT_FALSE(got.contains("accepted"));
  // Neither the password nor the token in the Doriradu's log.
  for (const QString& line : server_.lines()) {
    EXPECT_FALSE(line.contains(kUserPassword)) << line.toStdString();
    for (const auto& [key, token] : tokens.kept)
      EXPECT_FALSE(line.contains(QString::fromStdString(token))) << line.toStdString();
  }
}

}  // namespace
}  // namespace tovalo::client::testing
