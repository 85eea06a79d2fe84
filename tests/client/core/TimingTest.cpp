#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientCoreFixture.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::testing {
namespace {

using KeepAliveTest = ClientCoreTest;
using TonesTest = ClientCoreTest;
using StatusQueueTest = ClientCoreTest;
using ReconnectTest = ClientCoreTest;

TEST_F(KeepAliveTest, StillHereEveryFiveHundredSeconds) {
  LogIn();
  host.AdvanceSeconds(499);
  EXPECT_TRUE(host.Sent("stillhere").empty());
  EXPECT_EQ(core->keepAliveSeconds(), 490);
  host.AdvanceSeconds(1);
  ASSERT_EQ(host.Sent("stillhere").size(), 1u);
  EXPECT_EQ(host.Sent("stillhere")[0].fields, (std::vector<std::string>{"stillhere", "", "", ""}));
  EXPECT_EQ(core->keepAliveSeconds(), 0);
  host.AdvanceSeconds(1000);
  EXPECT_EQ(host.Sent("stillhere").size(), 3u);
}

TEST_F(KeepAliveTest, RunsWhileNotConnectedWithTheWarning) {
  StartCore();  // never connects
  host.AdvanceSeconds(500);
  EXPECT_TRUE(host.Sent("stillhere").empty());
  ASSERT_FALSE(host.statusTexts.empty());
  EXPECT_EQ(host.statusTexts.back().first, "Warning! Socket not connected, state=6");
}

struct BeepCase {
  bool own, global, tones;
};

TEST_F(TonesTest, ThreeRisingTonesOnlyWhenBothSwitchesAllow) {
  const BeepCase cases[] = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const BeepCase& c : cases) {
    host.tones.clear();
    core.reset();
    const std::string settings = std::string(
                                     "\x86"
                                     "1\x86"
                                     "2\x86") +
                                 (c.own ? "True" : "False") +
                                 "\x86"
                                 "100\x86";
    StartCore();
    LogIn(settings, "", c.global);
    const std::int64_t t0 = host.nowMs();
    host.sent.clear();
    Bytes(Rec("message", "Bob", "hi", "2026/12/16 09:00:00"));
    if (!c.tones) {
      EXPECT_TRUE(host.tones.empty());
      EXPECT_EQ(core->inbox().size(), 1u);
      continue;
    }
    // The banner, the inbox entry and the receipt come after the tones.
    EXPECT_TRUE(core->inbox().empty());
    host.AdvanceBy(std::chrono::milliseconds(239));
    EXPECT_TRUE(core->inbox().empty());
    host.AdvanceBy(std::chrono::milliseconds(1));
    const std::vector<FakeClientHost::ToneCall> expected = {
        {t0, 200, 50}, {t0 + 80, 400, 50}, {t0 + 160, 800, 50}};
    EXPECT_EQ(host.tones, expected);
    EXPECT_EQ(core->inbox().size(), 1u);
    EXPECT_EQ(host.Sent("received").size(), 1u);
  }
}

TEST_F(TonesTest, MessagesDuringTheTonesWaitTheirTurnInOrder) {
  LogIn();
  Bytes(Rec("message", "Bob", "one", "t1") + Rec("message", "Carol", "two", "t2"));
  EXPECT_EQ(core->waitingMessages(), 2u);
  host.AdvanceBy(std::chrono::milliseconds(1000));
  ASSERT_EQ(core->inbox().size(), 2u);
  EXPECT_EQ(core->inbox()[0].text, "one");
  EXPECT_EQ(core->inbox()[1].text, "two");
  EXPECT_EQ(host.tones.size(), 6u);
}

// Exit (tray Exit, "reload", "rejected") while the tones play: the waiting messages reach
// the inbox, are answered, and go into the closing save.
TEST_F(TonesTest, ExitWhileTheTonesPlayKeepsTheWaitingMessages) {
  const std::vector<std::string> triggers = {"exit", "reload", "rejected"};
  for (const std::string& trigger : triggers) {
    SCOPED_TRACE(trigger);
    core.reset();
    host = FakeClientHost{};
    config.switches.inKeep = true;
    LogIn();
    Bytes(Rec("message", "Bob", "one", "t1") + Rec("message", "Carol", "two", "t2"));
    ASSERT_EQ(core->waitingMessages(), 2u);
    if (trigger == "exit")
      core->ExitClient();
    else
      Bytes(Rec(trigger));
    EXPECT_TRUE(core->exiting());
    EXPECT_EQ(core->waitingMessages(), 0u);
    ASSERT_EQ(core->inbox().size(), 2u);
    EXPECT_EQ(host.Sent("received").size(), 2u);
    const auto saves = host.Sent("savemessages");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].fields[2].find("one"), std::string::npos);
    EXPECT_NE(saves[0].fields[2].find("two"), std::string::npos);
  }
}

TEST_F(StatusQueueTest, TextsShownOneAfterAnother) {
  LogIn();
  // The connection text is running; the next ones wait, in order.
  Bytes(Rec("received", "Bob") + Rec("received", "Carol"));
  ASSERT_EQ(host.statusTexts.size(), 1u);
  EXPECT_EQ(core->statusLine().waiting().size(), 2u);
  StatusDone();
  EXPECT_EQ(host.statusTexts.back().first, "Message received by Bob");
  StatusDone();
  EXPECT_EQ(host.statusTexts.back().first, "Message received by Carol");
  StatusDone();
  EXPECT_FALSE(core->statusLine().busy());
  core->ShowStatus("now");
  EXPECT_EQ(host.statusTexts.back().first, "now");
}

TEST_F(StatusQueueTest, FloodKeepsTheNewestTexts) {
  LogIn();
  for (int i = 0; i < 1000; ++i) Bytes(Rec("received", "U" + std::to_string(i)));
  EXPECT_EQ(core->statusLine().waiting().size(), StatusLine::kMaxWaiting);
  EXPECT_EQ(core->statusLine().waiting().back().text, "Message received by U999");
}

// Send to 100 absent people: every notice is shown, none dropped.
TEST_F(StatusQueueTest, EveryNoticeOfASendToManyAbsentPeopleIsShown) {
  LogIn();
  std::vector<std::string> users;
  for (int i = 0; i < 100; ++i) users.push_back("User" + std::to_string(100 + i));
  Bytes(wire::BuildUserList({}, users, {}));
  core->PressAll();
  core->PressAll();  // every listed person
  core->Send("meeting at ten");
  ASSERT_EQ(host.Sent("message").size(), 1u);
  while (core->statusLine().busy()) StatusDone();
  std::size_t notices = 0;
  for (const auto& [text, colour] : host.statusTexts)
    if (text.find("will be delivered when he/she is connected") != std::string::npos) ++notices;
  EXPECT_EQ(notices, 100u);
}

// A flood beyond the bound: the line says how many texts it left out, then the newest.
TEST_F(StatusQueueTest, FloodSaysHowManyWereLeftOut) {
  LogIn();
  const std::size_t before = host.statusTexts.size();
  for (int i = 0; i < 1000; ++i) Bytes(Rec("received", "U" + std::to_string(i)));
  std::size_t waitingBytes = 0;
  for (const StatusLine::Text& t : core->statusLine().waiting()) waitingBytes += t.text.size();
  EXPECT_LE(waitingBytes, StatusLine::kMaxWaitingBytes);
  StatusDone();
  ASSERT_EQ(host.statusTexts.size(), before + 1);
  const std::size_t leftOut = 1000 - StatusLine::kMaxWaiting;
  EXPECT_EQ(host.statusTexts.back().first,
            std::to_string(leftOut) + " earlier status texts were left out");
  StatusDone();
  EXPECT_EQ(host.statusTexts.back().first,
            "Message received by U" + std::to_string(1000 - StatusLine::kMaxWaiting));
}

TEST_F(ReconnectTest, PeerCloseOpensDialogAndRetriesWithGrowingDelay) {
  randomValue = 0.999;  // the largest spread: at most a quarter added
  LogIn();
  PeerCloses();
  ASSERT_EQ(dialog, std::vector<bool>{true});
  EXPECT_TRUE(core->reconnectDialogOpen());
  const std::size_t before = host.connects.size();
  std::vector<std::int64_t> tries;
  std::int64_t last = host.nowMs();
  for (int i = 0; i < 8; ++i) {
    while (host.connects.size() == before + tries.size())
      host.AdvanceBy(std::chrono::milliseconds(1));
    tries.push_back(host.nowMs() - last);
    last = host.nowMs();
    core->OnSocketError(10061);  // refused again
  }
  const std::int64_t bases[] = {2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000};
  for (int i = 0; i < 8; ++i) {
    EXPECT_GE(tries[i], bases[i]) << i;
    EXPECT_LE(tries[i], bases[i] + bases[i] / 4) << i;
  }
  EXPECT_EQ(dialog.size(), 1u);  // still the one dialog
  // A try that connects closes it.
  Connects();
  EXPECT_EQ(dialog, (std::vector<bool>{true, false}));
  EXPECT_FALSE(core->reconnectDialogOpen());
  const std::size_t after = host.connects.size();
  host.AdvanceSeconds(120);
  EXPECT_EQ(host.connects.size(), after);  // no more tries
}

TEST_F(ReconnectTest, EveryErrorOpensTheDialog) {
  for (int error : {10061, 11001, 10060, 10054, -1}) {
    dialog.clear();
    core.reset();
    StartCore();
    core->OnSocketError(error);
    EXPECT_EQ(dialog, std::vector<bool>{true}) << error;
  }
}

// A refused certificate is lost like an error: the tries go on, each refused again, and its
// message box comes once until a connection works again.
TEST_F(ReconnectTest, ARefusedCertificateKeepsTryingWithOneBox) {
  StartCore();
  const std::size_t before = host.connects.size();
  core->OnTrustRefused("changed: A and B");
  EXPECT_EQ(dialog, std::vector<bool>{true});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "changed: A and B");
  EXPECT_FALSE(notices[0].exitAfter);
  for (int i = 1; i <= 3; ++i) {
    host.AdvanceSeconds(80);
    EXPECT_EQ(host.connects.size(), before + i);
    core->OnTrustRefused("changed: A and B");
  }
  EXPECT_EQ(notices.size(), 1u);
  core->OnTrustRefused("changed: A and C");  // another certificate: told again
  EXPECT_EQ(notices.size(), 2u);
  Connects();
  core->OnTrustRefused("changed: A and C");  // after a connection that worked
  EXPECT_EQ(notices.size(), 3u);
}

// The user did not trust the Doriradu: no automatic try asks again; Connect does.
TEST_F(ReconnectTest, ADeclinedDoriraduIsNotTriedByItself) {
  StartCore();
  const std::size_t before = host.connects.size();
  core->OnTrustDeclined();
  EXPECT_EQ(dialog, std::vector<bool>{true});
  host.AdvanceSeconds(600);
  EXPECT_EQ(host.connects.size(), before);
  EXPECT_TRUE(notices.empty());
  core->ConnectNow();
  EXPECT_EQ(host.connects.size(), before + 1);
}

TEST_F(ReconnectTest, ConnectButtonTriesAtOnceAndCancelsThePlannedTry) {
  LogIn();
  PeerCloses();
  const std::size_t before = host.connects.size();
  const int closes = host.closes;
  core->ConnectNow();
  EXPECT_EQ(host.closes, closes + 1);  // our own close
  EXPECT_EQ(host.connects.size(), before + 1);
  EXPECT_EQ(dialog, (std::vector<bool>{true, false}));
  host.AdvanceSeconds(10);
  EXPECT_EQ(host.connects.size(), before + 1);
  // It fails: the dialog comes back with its retries.
  core->OnSocketError(10061);
  EXPECT_EQ(dialog, (std::vector<bool>{true, false, true}));
  host.AdvanceSeconds(3);
  EXPECT_EQ(host.connects.size(), before + 2);
}

TEST_F(ReconnectTest, OwnCloseOpensNoDialog) {
  LogIn();
  core->ConnectNow();
  EXPECT_TRUE(dialog.empty());
  core->ExitClient();
  EXPECT_TRUE(dialog.empty());
  core->OnPeerClosed();  // a late event after the exit
  EXPECT_TRUE(dialog.empty());
}

TEST_F(ReconnectTest, OptionsCloseTheSocketOnlyInItsErrorState) {
  StartCore();
  const int closes = host.closes;
  host.state = SocketState::Connecting;
  core->CloseIfInError();
  EXPECT_EQ(host.closes, closes);
  host.state = SocketState::Error;
  core->CloseIfInError();
  EXPECT_EQ(host.closes, closes + 1);
}

TEST_F(ReconnectTest, NewAddressTakenByTheNextConnection) {
  StartCore();
  core->OnSocketError(11001);
  core->SetServer("other", 6000);
  core->ConnectNow();
  EXPECT_EQ(host.connects.back(), (std::pair<std::string, std::uint16_t>{"other", 6000}));
}

// Two clients of one login on one computer: the Doriradu gives the connection to the newer
// one and tells the older why. The older must not take it back by itself.
TEST_F(ReconnectTest, ReplacedClosesAndStopsRetryingUntilTheUserConnects) {
  LogIn();
  const std::size_t before = host.connects.size();
  const int closes = host.closes;
  Bytes(Rec("replaced", "PC1"));
  EXPECT_EQ(host.closes, closes + 1) << "the client lets the connection go itself";
  EXPECT_FALSE(core->state().connected);
  EXPECT_EQ(dialog, std::vector<bool>{true});
  EXPECT_TRUE(core->replacedElsewhere());
  core->OnPeerClosed();  // the Doriradu's close, should it still come
  host.AdvanceSeconds(30 * 60);
  EXPECT_EQ(host.connects.size(), before) << "no automatic try takes the connection back";
  EXPECT_EQ(dialog, std::vector<bool>{true});

  // The user decides for this computer: one try, and the retries come back with it.
  core->ConnectNow();
  EXPECT_FALSE(core->replacedElsewhere());
  EXPECT_EQ(host.connects.size(), before + 1);
  core->OnSocketError(10061);
  host.AdvanceSeconds(3);
  EXPECT_EQ(host.connects.size(), before + 2);
}

// The default first delay is 2 s; a site (or a test) may set another.
TEST_F(ReconnectTest, FirstRetryDelayIsASetting) {
  config.retryDelay = std::chrono::milliseconds(100);
  StartCore();
  core->OnSocketError(10061);
  const std::size_t before = host.connects.size();
  host.AdvanceBy(std::chrono::milliseconds(99));
  EXPECT_EQ(host.connects.size(), before);
  host.AdvanceBy(std::chrono::milliseconds(1));
  EXPECT_EQ(host.connects.size(), before + 1);
  core->OnSocketError(10061);
  host.AdvanceBy(std::chrono::milliseconds(199));
  EXPECT_EQ(host.connects.size(), before + 1);
  host.AdvanceBy(std::chrono::milliseconds(1));
  EXPECT_EQ(host.connects.size(), before + 2);
}

// The dialog takes the keyboard once, when a connection in use is lost; its returns while
// the Doriradu stays away (a try that connects and drops, a failed Connect) do not.
TEST_F(ReconnectTest, DialogComesToTheFrontOnlyForTheFirstLoss) {
  LogIn();
  PeerCloses();
  ASSERT_EQ(dialog, std::vector<bool>{true});
  EXPECT_TRUE(core->reconnectDialogToFront());
  host.AdvanceSeconds(3);
  Connects();  // a try connects: the dialog closes
  PeerCloses();  // and the Doriradu drops it before "accepted"
  ASSERT_EQ(dialog, (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(core->reconnectDialogToFront());
  core->ConnectNow();
  core->OnSocketError(10061);
  ASSERT_EQ(dialog.size(), 5u);
  EXPECT_FALSE(core->reconnectDialogToFront());
  // Back in use, then lost again: to the front once more.
  LogIn();
  PeerCloses();
  EXPECT_TRUE(dialog.back());
  EXPECT_TRUE(core->reconnectDialogToFront());
}

TEST_F(ReconnectTest, ExitSavesClosesAndStopsTimers) {
  LogIn();
  core->ExitClient();
  EXPECT_EQ(host.Sent("savemessages").size(), 1u);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(host.scheduledCount(), 0u);
  core->ExitClient();
  EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace tovalo::client::testing
