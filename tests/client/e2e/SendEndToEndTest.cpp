// One client sends to another through the real tovalo2-doriradu. The sender is the client's
// own core, socket adapter and windows in this process, its Send button clicked; the receiver
// is the real tovalo2, whose "--verbose" lines tell what it showed.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EventWait.h"
#include "ClientProcess.h"
#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "client/core/ClientCore.h"
#include "client/net/SocketHost.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/ComposePanel.h"
#include "client/ui/PeopleListModel.h"
#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog
#include "client/ui/MainWindow.h"
#include "common/platform/SettingsStore.h"
#include "common/platform/Tone.h"

namespace tovalo::client::testing {
namespace {

using doriradu::testing::DataFolder;
using doriradu::testing::DoriraduProcess;

// The sending client, wired as the program wires it.
class InProcessClient {
 public:
  InProcessClient(quint16 port, const std::string& login)
      : store_(QDir(dir_.path()).filePath("Tovalo2.conf")), host_(tone_) {
    ClientConfig config;
    config.serverName = "127.0.0.1";
    config.serverPort = port;
    config.loginName = login;
    config.workstationName = "pc-sender";
    core_ = std::make_unique<ClientCore>(host_, config);
    ui::ClientWindows::Hooks hooks;
    hooks.ask = [](const ui::MessageBoxRequest&) { return ui::kAnswerOk; };
    hooks.warn = [](const QString&, const QString&) {};
    hooks.notify = [](const QString&) {};
    windows_ = std::make_unique<ui::ClientWindows>(*core_, store_, std::move(hooks));
    host_.setCore(core_.get());
    host_.setStatusSink([this](const std::string& text, bool statusColour) {
      statusTexts.push_back(text);
      windows_->StartStatusText(text, statusColour);
    });
    core_->setEvents(windows_.get());
    core_->Start();
  }
  ~InProcessClient() {
    host_.setCore(nullptr);
    core_->setEvents(nullptr);
    windows_.reset();
    core_.reset();
  }

  ClientCore& core() { return *core_; }
  ui::ComposePanel& compose() { return *windows_->mainWindow().compose(); }
  bool StatusShown(const std::string& text) const {
    return std::find(statusTexts.begin(), statusTexts.end(), text) != statusTexts.end();
  }

  std::vector<std::string> statusTexts;

 private:
  QTemporaryDir dir_;
  platform::SettingsStore store_;
  platform::RecordingTone tone_;
  SocketHost host_;
  std::unique_ptr<ClientCore> core_;
  std::unique_ptr<ui::ClientWindows> windows_;
};

TEST(SendEndToEndTest, SentMessageShowsAtTheReceiverAndTheReceiptComesBack) {
  DataFolder folder;
  folder.WriteConfig({{"demo1", "Alice"}, {"demo2", "Bob"}});
  DoriraduProcess server(folder.path());
  ASSERT_TRUE(server.StartAndWaitReady()) << server.standardError().toStdString();

  ClientProcess bob("127.0.0.1", folder.clientPort(), "demo2");
  bob.Start();
  ASSERT_TRUE(Until([&] { return bob.CountLines("record accepted") > 0; }))
      << bob.output().toStdString();

  InProcessClient alice(folder.clientPort(), "demo1");
  // Bob was connected before Alice logged in: her first user list shows him black.
  ASSERT_TRUE(Until([&] {
    const Recipient* r = alice.core().fullList().Find("Bob");
    return r != nullptr && r->presence == Presence::Connected;
  })) << server.lines().join('\n').toStdString();
  ui::ComposePanel& compose = alice.compose();
  ASSERT_FALSE(compose.personalCurrent());
  ASSERT_TRUE(Until([&] { return compose.fullModel()->rowOf("Bob") >= 0; }));

  // Ticked as a click on the box does: through the list's model.
  compose.fullModel()->setData(compose.fullModel()->index(compose.fullModel()->rowOf("Bob")),
                               Qt::Checked, Qt::CheckStateRole);
  QTest::keyClicks(compose.messageEntry(), "Lunch at noon?");
  QTest::mouseClick(compose.findChild<QPushButton*>("Command1"), Qt::LeftButton);
  EXPECT_TRUE(compose.entryText().isEmpty());

  // At Bob: the banner and the inbox entry; at Alice: the receipt in her status line.
  EXPECT_TRUE(Until([&] { return bob.CountLines(" from Alice; Lunch at noon?") > 0; }))
      << bob.output().toStdString();
  EXPECT_EQ(bob.CountLines("banner At "), 1) << bob.output().toStdString();
  EXPECT_TRUE(Until([&] { return bob.CountLines("inbox entry 1") > 0; }))
      << bob.output().toStdString();
  EXPECT_TRUE(Until([&] { return alice.StatusShown("Message received by Bob"); }))
      << ::testing::PrintToString(alice.statusTexts);
  EXPECT_EQ(alice.core().history(), std::vector<std::string>{"Lunch at noon?"});
}

}  // namespace
}  // namespace tovalo::client::testing
