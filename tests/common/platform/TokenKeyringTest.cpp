// The client's token store against a real Secret Service: gnome-keyring-daemon on a session
// bus of this test's own. The bus, the daemon and the store live in temporary folders
// (HOME, XDG_*), so the user's own session bus and keyring are never touched.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/prctl.h>

#include <csignal>
#include <functional>
#include <memory>

#include "common/platform/TokenStore.h"

namespace tovalo::platform {
namespace {

constexpr char kSecretsName[] = "org.freedesktop.secrets";
constexpr int kWaitMs = 10'000;

bool Until(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(kWaitMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(10);
  }
  return true;
}

// The daemons end with this process, even when it dies: a bus that closes under a running
// GLib client would end the process, so the test never stops the bus itself.
void EndWithParent() { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }

// dbus-daemon without service activation (a keyring that has gone stays gone) and
// gnome-keyring-daemon unlocked with an empty password, for this process only.
class PrivateSecretService {
 public:
  static PrivateSecretService& Instance() {
    static PrivateSecretService service;  // its end removes the folder only
    return service;
  }

  // Empty when the bus runs; else why not.
  const QString& problem() const { return problem_; }
  // libsecret keeps its session with the first keyring for the life of the process: one
  // started after it would not be used.
  bool stopped() const { return stopped_; }
  QString folder() const { return dir_.path(); }
  QString address() const { return address_; }

  // Starts the keyring unless it runs; true once it owns the Secret Service's name.
  bool StartKeyring() {
    if (keyring_ != nullptr && keyring_->state() == QProcess::Running) return true;
    if (stopped_) return false;
    keyring_ = new QProcess;  // like the bus, never deleted while it runs
    keyring_->setProcessEnvironment(DaemonEnvironment());
    keyring_->setChildProcessModifier(EndWithParent);
    keyring_->start(gnomeKeyring_, {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring_->waitForStarted(kWaitMs)) return false;
    keyring_->write("\n");  // the empty password; without its line end no login keyring is made
    keyring_->closeWriteChannel();
    return Until([this] { return NameOwned(); });
  }
  // Kills the keyring; true once its name is gone from the bus.
  bool StopKeyring() {
    if (keyring_ == nullptr) return true;
    keyring_->kill();
    keyring_->waitForFinished(kWaitMs);
    delete keyring_;
    keyring_ = nullptr;
    stopped_ = true;
    return Until([this] { return !NameOwned(); });
  }

 private:
  PrivateSecretService() {
    const QString busDaemon = QStandardPaths::findExecutable("dbus-daemon");
    gnomeKeyring_ = QStandardPaths::findExecutable("gnome-keyring-daemon");
    if (gnomeKeyring_.isEmpty()) {
      problem_ = "gnome-keyring-daemon is not installed (Debian package gnome-keyring)";
      return;
    }
    if (busDaemon.isEmpty()) {
      problem_ = "dbus-daemon is not installed";
      return;
    }
    for (const char* sub : {"home", "data", "config", "cache", "runtime"})
      QDir(dir_.path()).mkpath(sub);
    QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(Path("bus.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
      problem_ = "cannot write the bus's configuration";
      return;
    }
    config.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:path=" +
        QFile::encodeName(Path("bus")) +
        "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    bus_ = new QProcess;  // never deleted, which would stop it: see EndWithParent
    bus_->setProcessEnvironment(DaemonEnvironment());
    bus_->setChildProcessModifier(EndWithParent);
    bus_->start(busDaemon, {"--config-file=" + Path("bus.conf"), "--nofork", "--nosyslog",
                            "--print-address=1"});
    if (!bus_->waitForStarted(kWaitMs) || !bus_->waitForReadyRead(kWaitMs)) {
      problem_ =
          "dbus-daemon did not start: " + QString::fromLocal8Bit(bus_->readAllStandardError());
      return;
    }
    address_ = QString::fromLatin1(bus_->readLine()).trimmed();
    probe_ = new QDBusConnection(QDBusConnection::connectToBus(address_, "tovalo-keyring-probe"));
    if (!probe_->isConnected()) problem_ = "the private bus does not answer at " + address_;
  }

  QString Path(const char* name) const { return QDir(dir_.path()).filePath(name); }
  bool NameOwned() const { return probe_->interface()->isServiceRegistered(kSecretsName).value(); }

  // Nothing of the user's session: only our folders and our bus.
  QProcessEnvironment DaemonEnvironment() const {
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", Path("home"));
    env.insert("XDG_DATA_HOME", Path("data"));
    env.insert("XDG_CONFIG_HOME", Path("config"));
    env.insert("XDG_CACHE_HOME", Path("cache"));
    env.insert("XDG_RUNTIME_DIR", Path("runtime"));
    if (!address_.isEmpty()) env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    return env;
  }

  QTemporaryDir dir_;
  QString gnomeKeyring_;
  QString problem_;
  QString address_;
  QProcess* bus_ = nullptr;
  QDBusConnection* probe_ = nullptr;
  QProcess* keyring_ = nullptr;
  bool stopped_ = false;
};

// This process's D-Bus clients find the private bus; HOME and XDG_* point at its folders.
class TokenKeyringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const PrivateSecretService& service = PrivateSecretService::Instance();
    if (!service.problem().isEmpty()) return;
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      saved_.emplace_back(name, qgetenv(name));
    const QDir folder(service.folder());
    qputenv("DBUS_SESSION_BUS_ADDRESS", service.address().toLocal8Bit());
    qputenv("HOME", QFile::encodeName(folder.filePath("home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.filePath("cache")));
  }
  static void TearDownTestSuite() {
    for (const auto& [name, value] : saved_) qputenv(name, value);
    saved_.clear();
  }

  void SetUp() override {
    PrivateSecretService& service = PrivateSecretService::Instance();
    if (!service.problem().isEmpty()) GTEST_SKIP() << service.problem().toStdString();
    if (service.stopped())
      GTEST_SKIP() << "the keyring was stopped earlier in this process (each test runs alone "
                      "under ctest)";
    ASSERT_TRUE(service.StartKeyring()) << "gnome-keyring-daemon did not take the Secret Service";
  }

  // The file alone, as a store that never asks the keyring reads it.
  std::string InFile(const std::string& login) {
    return TokenStore(TokenStore::Keyring::Never, store_.path()).Load("doriradu1", login);
  }
  // What a fresh store (the next start) reads, the keyring first.
  std::string Fresh(const std::string& login) {
    return TokenStore(TokenStore::Keyring::Try, store_.path()).Load("doriradu1", login);
  }

  QTemporaryDir store_;
  static inline std::vector<std::pair<const char*, QByteArray>> saved_;
};

const std::string kToken(64, 'k');
const std::string kOther(64, 'm');

TEST_F(TokenKeyringTest, TokenLandsInTheKeyringIsReadBackAndDeleted) {
  TokenStore store(TokenStore::Keyring::Try, store_.path());
  EXPECT_EQ(store.Load("doriradu1", "alice"), "");
  store.Save("doriradu1", "alice", kToken);
  ASSERT_TRUE(Until([&] { return Fresh("alice") == kToken; }));
  EXPECT_EQ(InFile("alice"), "");
  EXPECT_FALSE(QFile::exists(store.FilePath()));
  // Another login beside it; a fresh token replaces the kept one.
  store.Save("doriradu1", "bob", kOther);
  store.Save("doriradu1", "alice", kOther);
  ASSERT_TRUE(Until([&] { return Fresh("alice") == kOther && Fresh("bob") == kOther; }));

  store.Forget("doriradu1", "alice");
  ASSERT_TRUE(Until([&] { return Fresh("alice").empty(); }));
  EXPECT_EQ(Fresh("bob"), kOther);
  EXPECT_FALSE(QFile::exists(store.FilePath()));
  store.Forget("doriradu1", "bob");
  ASSERT_TRUE(Until([&] { return Fresh("bob").empty(); }));
}

// The keyring goes away while the client runs: the next token goes to the file, and the
// next start reads it from there.
TEST_F(TokenKeyringTest, AKeyringThatStopsAnsweringFallsBackToTheFileKeepingTheToken) {
  TokenStore store(TokenStore::Keyring::Try, store_.path());
  EXPECT_EQ(store.Load("doriradu1", "carol"), "");
  store.Save("doriradu1", "carol", kToken);
  ASSERT_TRUE(Until([&] { return Fresh("carol") == kToken; }));
  EXPECT_EQ(InFile("carol"), "");

  ASSERT_TRUE(PrivateSecretService::Instance().StopKeyring());
  store.Save("doriradu1", "carol", kOther);
  ASSERT_TRUE(Until([&] { return InFile("carol") == kOther; }));
  EXPECT_EQ(Fresh("carol"), kOther);
  // A store that found no keyring at its start writes the file at once.
  TokenStore next(TokenStore::Keyring::Try, store_.path());
  EXPECT_EQ(next.Load("doriradu1", "carol"), kOther);
  next.Save("doriradu1", "carol", kToken);
  EXPECT_EQ(InFile("carol"), kToken);
}

}  // namespace
}  // namespace tovalo::platform
