// Whole client starts against a listener on 127.0.0.1: one client per user, the caption,
// the hidden main window and parked banner, the splash's life, and the connection to the
// stored address.
#include <QApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "ScriptedStartupUi.h"
#include "client/app/Startup.h"
#include "common/platform/SettingsStore.h"
#include "common/platform/SingleInstance.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::app {
namespace {

using testing::ScriptedStartupUi;
using Log = std::vector<std::string>;

// The store and the single-instance lock live in folders of this test run.
class TemporaryUserFolders : public ::testing::Environment {
 public:
  // GoogleTest runs this before the first test, so both variables are set before a test opens the
  // default store or takes the lock.
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
  }

 private:
  QTemporaryDir config_;
  QTemporaryDir runtime_;
};
// The registration runs during static initialisation. GoogleTest owns the environment from then on
// and deletes it, so nothing here may.
[[maybe_unused]] auto* const kFolders =
    ::testing::AddGlobalTestEnvironment(new TemporaryUserFolders);

// Gives nullptr when no live top-level widget has the name, which also lets a test check that a
// window was never made or is gone.
QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

// What the running client looked like once the listener saw it connect.
struct Seen {
  bool connected = false;
  QString caption;
  // Both visibility defaults are the opposite of what the tests expect, so a window that was not
  // found fails the check instead of passing it.
  bool mainVisible = true;
  bool bannerVisible = false;
  Log startupLog;
};

class RunClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The client's port is at most 32767, below the system's ephemeral range.
    std::uint32_t port = 10000 + QRandomGenerator::global()->bounded(20000);
    // A taken port moves the try on by 97 and wraps within 10000 to 32766: after 32700, (22700 +
    // 97) % 22767 = 30 gives 10030.
    for (int tries = 0; tries < 200 && !listener.listen(QHostAddress::LocalHost, port); ++tries)
      port = 10000 + (port - 10000 + 97) % 22767;
    ASSERT_TRUE(listener.isListening());
    platform::SettingsStore store;
    store.Write("Server", "ServerName", "127.0.0.1");
    store.WriteNumber("Server", "ServerPort", listener.serverPort());
    // The stored name has a space; the caption expected for it is "alicesmith", without one.
    store.Write("Client", "LoginName", "alice smith");
  }

  // Runs the client until it has connected (or a generous bound passed), then ends it.
  Seen Run(const QStringList& arguments) {
    Seen seen;
    // Runs inside the client's own event loop when the connection arrives, so the widgets are
    // looked at while the client is still alive.
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&] {
      seen.connected = true;
      if (QWidget* main = TopLevel("frmMain")) {
        seen.caption = main->windowTitle();
        seen.mainVisible = main->isVisible();
      }
      if (QWidget* banner = TopLevel("frmMessage")) seen.bannerVisible = banner->isVisible();
      // A copy taken at this moment: what the user interface logs later, while the client closes,
      // does not count.
      seen.startupLog = ui.log;
      // Leaves through a zero timer, so this handler has returned before the loop is told to end.
      QTimer::singleShot(0, qApp, [] { qApp->exit(0); });
    });
    QTimer bound;
    bound.setSingleShot(true);
    // Ends the loop after 15 seconds without a connection, so the test fails on its checks instead
    // of hanging. The timer is local and goes away with a run that returns early.
    QObject::connect(&bound, &QTimer::timeout, qApp, [] { qApp->exit(3); });
    bound.start(15'000);
    status = RunClient(*qApp, arguments, ui, names);
    // The handler holds seen by reference, so it must be taken off before this call ends; a later
    // connection would write to a dead variable.
    listener.disconnect();
    return seen;
  }

  QTcpServer listener;
  ScriptedStartupUi ui;
  // Fixed answers in place of the machine's own names, so the expected captions are the same
  // everywhere.
  SystemNames names{[] { return QStringLiteral("Bob Jones"); },
                    [] { return QStringLiteral("desk-7"); }};
  // Starts at a value other than 0, so a test cannot pass on a status that was never set.
  int status = -1;
};

// "-LOG" in capitals still selects the stored name and asks nothing; a splash or a login dialog
// would have left an entry in startupLog.
TEST_F(RunClientTest, StoredNameConnectsWithoutSplash) {
  const Seen seen = Run({"-LOG", "-nosplash"});
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(seen.connected);
  EXPECT_EQ(seen.caption, "Tovalo2 - alicesmith");
  EXPECT_FALSE(seen.mainVisible) << "the main window waits for the Doriradu's acceptance";
  EXPECT_TRUE(seen.bannerVisible) << "the banner strip is parked, shown beyond the screen's edge";
  EXPECT_TRUE(seen.startupLog.empty());
}

// Without "-log" the stored "alice smith" is passed over for the system's "Bob Jones". Since the
// log is copied as the connection arrives, "splash closed" must have come before that.
TEST_F(RunClientTest, SystemNameAndTheSplashUntilConnecting) {
  const Seen seen = Run({});
  ASSERT_TRUE(seen.connected);
  EXPECT_EQ(seen.caption, "Tovalo2 - BobJones");
  EXPECT_EQ(seen.startupLog, (Log{"splash", "splash closed"}));
}

TEST_F(RunClientTest, LogShowAsksAndSaves) {
  ui.login = ScriptedStartupUi::TypeLogin("carol", true);
  int traysWhileAsking = 0;
  // ScriptedStartupUi calls this before it plays the login answer, so the icon is looked for while
  // the dialog is still unanswered.
  ui.whileAsking = [&] {
    if (qApp->findChild<QObject*>("frmSysTray") != nullptr) ++traysWhileAsking;
  };
  const Seen seen = Run({"-nosplash", "-logshow"});
  ASSERT_TRUE(seen.connected);
  EXPECT_EQ(seen.caption, "Tovalo2 - carol");
  EXPECT_EQ(platform::SettingsStore().Read("Client", "LoginName"), "carol");
  EXPECT_EQ(traysWhileAsking, 1) << "the tray icon shows while the Login dialog asks";
}

// Something outside the client ends its event loop: the closing sequence still runs, and
// with "-inkeep" the inbox reaches the Doriradu before the connection closes.
TEST_F(RunClientTest, LoopEndedFromOutsideStillSavesTheMessages) {
  QTcpSocket* peer = nullptr;
  QByteArray got;
  bool peerClosed = false, quit = false;
  QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&] {
    peer = listener.nextPendingConnection();
    QObject::connect(peer, &QTcpSocket::readyRead, peer, [&] {
      // TCP may deliver a record in several parts, so the search below runs on everything gathered
      // so far.
      got += peer->readAll();
      // The client's "received" comes after it has taken the forwarded message, so the inbox has
      // something to save when the loop ends. quit keeps further data from posting a second exit.
      if (!quit && got.contains("received")) {
        quit = true;
        QTimer::singleShot(0, qApp, [] { qApp->exit(0); });
      }
    });
    QObject::connect(peer, &QTcpSocket::disconnected, peer, [&] { peerClosed = true; });
    // All three records go out in one write, in the order the client needs them: identify,
    // acceptance, then the message for the inbox.
    const std::string records =
        wire::BuildIdentify() + wire::BuildAccepted("", "", false, "Alice") +
        wire::BuildForwardedMessage("Bob", "keep me", "2026/12/18 09:00:00");
    peer->write(records.data(), static_cast<qint64>(records.size()));
  });
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, qApp, [] { qApp->exit(3); });
  bound.start(15'000);
  status = RunClient(*qApp, {"-log", "-nosplash", "-inkeep"}, ui, names);
  // The loop below still delivers events, so the timer is stopped before it.
  bound.stop();
  // RunClient has returned and no event loop is running, so events are pumped by hand until the
  // peer has read the last bytes and seen the connection close.
  QDeadlineTimer deadline(5000);
  while (!peerClosed && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  listener.disconnect();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(peerClosed);
  // The text is looked for only after the last "savemessages", so an earlier mention in the
  // traffic does not count.
  const int save = got.lastIndexOf("savemessages");
  ASSERT_GE(save, 0) << got.toStdString();
  EXPECT_GT(got.indexOf("keep me", save), save) << "the inbox went with it";
}

TEST_F(RunClientTest, SecondInstanceEndsSilently) {
  platform::SettingsStore store;
  platform::SingleInstance first("tovalo2");
  // Held by first until the test ends, so the client finds the lock taken during its whole start.
  // The folder is that of the settings file.
  ASSERT_TRUE(first.TryLock(QFileInfo(store.FilePath()).absolutePath()));
  const Seen seen = Run({});
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(seen.connected);
  EXPECT_TRUE(ui.log.empty()) << "no splash, no dialog";
}

TEST_F(RunClientTest, FirstRunCancelledEndsTheClient) {
  // Replaces the address written by SetUp: an empty server name makes this a first run.
  platform::SettingsStore().Write("Server", "ServerName", "");
  ui.options = [](ui::OptionsDialog& dialog) { dialog.reject(); };
  // The tray icon is there before the first message, so the program can always be found.
  std::vector<bool> trayWhileAsking;
  // Adds one entry for each call, and RunOptionsDialog does not call the hook, so the expected
  // single true stands for the message box alone.
  ui.whileAsking = [&] {
    trayWhileAsking.push_back(qApp->findChild<QObject*>("frmSysTray") != nullptr);
  };
  const Seen seen = Run({"-nosplash"});
  EXPECT_EQ(trayWhileAsking, std::vector<bool>{true});
  EXPECT_EQ(qApp->findChild<QObject*>("frmSysTray"), nullptr) << "gone with the client";
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(seen.connected);
  EXPECT_EQ(ui.log, (Log{"message box: Tovalo2", "options"}));
  EXPECT_EQ(TopLevel("frmMain"), nullptr);
}

}  // namespace
}  // namespace tovalo::client::app
