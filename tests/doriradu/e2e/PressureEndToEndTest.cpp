// The real server under a peer that pushes its memory, and queued messages across restarts.
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "RawClient.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/Record.h"

namespace tovalo::doriradu::testing {
namespace {

constexpr std::string_view kWritten = "2026/12/16 10:00:00";

class PressureEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteConfig({{"alice", "Alice"}, {"bob", "Bob"}});
    ASSERT_TRUE(server_->StartAndWaitReady()) << server_->standardError().toStdString();
  }

  // The workstation is derived from the login, so a user who logs in again comes from the same one
  // and is not refused for changing workstations.
  void LogIn(RawClient& client, const std::string& login) {
    ASSERT_TRUE(client.Connect(folder_.clientPort()));
    ASSERT_TRUE(client.NextRecord().has_value());  // identify
    client.Send(wire::BuildRecord("iam", login, "PC-" + login, ""));
    const auto accepted = client.NextAnswer();
    ASSERT_TRUE(accepted.has_value());
    ASSERT_EQ(accepted->command(), "accepted") << Describe(*accepted);
  }
  // The texts of the next count "message" records.
  std::vector<std::string> Messages(RawClient& client, std::size_t count) {
    std::vector<std::string> texts;
    while (texts.size() < count) {
      const auto record = client.NextRecord();
      // Gives up when no record comes, so the result can be shorter than asked for. Callers
      // compare its size or its whole content.
      if (!record) break;
      if (record->command() == "message") texts.emplace_back(record->field(2));
    }
    return texts;
  }
  // Keeps the folder, and with it the queue. The old process must have ended before this call,
  // since a second server on the same folder ends at once.
  void Restart() {
    server_ = std::make_unique<DoriraduProcess>(folder_.path());
    ASSERT_TRUE(server_->StartAndWaitReady()) << server_->standardError().toStdString();
  }
  // Looks up to 200 times with 50 ms between, about 10 s in all. Waiting for a line that never
  // comes serves as the pause. The file is opened anew each time, so a version written in the
  // meantime is seen.
  bool QueueFileHolds(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      QFile file(folder_.File("QueuedMessages.dat"));
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.c_str())) return true;
      server_->WaitForLine("never written", 50);
    }
    return false;
  }

  DataFolder folder_;
  // Declared after folder_, whose path it needs when it is built.
  std::unique_ptr<DoriraduProcess> server_ = std::make_unique<DoriraduProcess>(folder_.path());
};

// One record of about 1 MiB: an 800 KB text for 30,000 names nobody has.
TEST_F(PressureEndToEndTest, LargeFanOutToAbsentNamesLeavesTheServerRunning) {
  RawClient alice;
  LogIn(alice, "alice");
  std::vector<std::string> names;
  for (int i = 0; i < 30000; ++i) names.push_back("n" + std::to_string(i));
  alice.Send(wire::BuildMessage(kWritten, std::string(800000, 't'), names));
  // The last name of the list, so by this line the whole fan-out has been worked through.
  ASSERT_TRUE(server_->WaitForLine("Forwarding message from Alice to n29999", 60'000));
  // A new login shows that the server still answers, which a running process alone would not
  // prove.
  RawClient bob;
  LogIn(bob, "bob");
  EXPECT_TRUE(server_->running());
}

// A well-formed burst of 4 MiB right after "iam", inside the login pause.
TEST_F(PressureEndToEndTest, BurstAfterAcceptanceIsForwardedInFullAndInOrder) {
  RawClient bob;
  LogIn(bob, "bob");
  RawClient alice;
  ASSERT_TRUE(alice.Connect(folder_.clientPort()));
  // The login and the messages form one stream, and Alice sends it without waiting for "accepted".
  // The server has to keep what arrives before the login is finished.
  std::string burst = wire::BuildRecord("iam", "alice", "PC-alice", "");
  std::vector<std::string> texts;
  // At a little over 4,000 bytes each, this makes about a thousand messages. The number in front
  // makes each text unique, so a swapped or repeated message shows.
  for (int i = 0; burst.size() < 4 * 1024 * 1024; ++i) {
    texts.push_back(std::to_string(i) + std::string(4000, 'z'));
    burst += wire::BuildMessage(kWritten, texts.back(), {"Bob"});
  }
  // Sends pieces of 256 KiB and flushes each before the next. The cuts ignore where records end,
  // and substr shortens the last piece to what is left.
  for (std::size_t at = 0; at < burst.size(); at += 256 * 1024) {
    alice.Send(std::string_view(burst).substr(at, 256 * 1024));
    ASSERT_TRUE(alice.Flush());
  }
  const std::vector<std::string> got = Messages(bob, texts.size());
  ASSERT_EQ(got.size(), texts.size());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of text on a failure.
  EXPECT_TRUE(got == texts) << "in order";
  EXPECT_FALSE(server_->FindLine("hacker attack").has_value());
}

// A client that stops reading is dropped past 8 MiB unsent; what it never got waits for its
// next login.
TEST_F(PressureEndToEndTest, ClientThatStopsReadingIsDroppedAndGetsItsMessagesLater) {
  RawClient bob;
  LogIn(bob, "bob");
  RawClient alice;
  LogIn(alice, "alice");
  // Forty texts of 500,000 bytes make 20 MB, well past the 8 MiB limit even after the system's
  // socket buffers have taken their share. Bob's client reads nothing meanwhile.
  for (int i = 0; i < 40; ++i)
    alice.Send(wire::BuildMessage(kWritten, std::to_string(i) + std::string(500000, 'x'), {"Bob"}));
  ASSERT_TRUE(server_->WaitForLine("Bob has been removed from the list because ", 60'000));
  RawClient again;
  LogIn(again, "bob");
  // One message is enough to show that the queue reached the new login. Which one comes first is
  // not checked.
  const auto later = Messages(again, 1);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_TRUE(server_->running());
}

TEST_F(PressureEndToEndTest, QueuedMessagesSurviveAnOrderlyStop) {
  {
    RawClient alice;
    LogIn(alice, "alice");
    alice.Send(wire::BuildMessage(kWritten, "kept over a stop", {"Bob"}));
    // The block may end, and Alice's connection with it, only after this line shows that the
    // server has taken the message.
    ASSERT_TRUE(server_->WaitForLine("Forwarding message from Alice to Bob"));
  }
  ASSERT_TRUE(server_->SendSignal(SIGTERM));
  ASSERT_TRUE(server_->WaitForExit());
  Restart();
  RawClient bob;
  LogIn(bob, "bob");
  EXPECT_EQ(Messages(bob, 1), (std::vector<std::string>{"kept over a stop"}));
}

TEST_F(PressureEndToEndTest, QueuedMessagesSurviveAKillOnceSaved) {
  RawClient alice;
  LogIn(alice, "alice");
  alice.Send(wire::BuildMessage(kWritten, "kept over a kill", {"Bob"}));
  // SIGKILL gives the process no chance to save, so the kill has to wait until the text is really
  // in the file.
  ASSERT_TRUE(QueueFileHolds("kept over a kill"));
  ASSERT_TRUE(server_->SendSignal(SIGKILL));
  ASSERT_TRUE(server_->WaitForExit());
  Restart();
  RawClient bob;
  LogIn(bob, "bob");
  EXPECT_EQ(Messages(bob, 1), (std::vector<std::string>{"kept over a kill"}));
}

}  // namespace
}  // namespace tovalo::doriradu::testing
